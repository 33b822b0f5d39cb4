#include "shell/gtk/question_dialog.hpp"

#include <memory>
#include <string>
#include <utility>

namespace lumera::gtk {
namespace {

struct PendingReply {
  std::function<void(shell::Reply)> reply;

  // The reply, once: later calls give an empty function.
  std::function<void(shell::Reply)> take() { return std::exchange(reply, nullptr); }
};

// A button label whose first letter is its keyboard mnemonic (Alt+letter), with the label's own
// underscores kept as text.
std::string mnemonic_label(const std::string& label) {
  std::string text = "_";
  for (const char c : label) {
    if (c == '_') text += '_';
    text += c;
  }
  return text;
}

}  // namespace

void ask_in_dialog(GtkWindow* parent, const shell::Question& question,
                   std::function<void(shell::Reply)> reply) {
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", question.heading.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                           question.detail.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), question.heading.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), mnemonic_label(question.decline_label).c_str(),
                        GTK_RESPONSE_REJECT);
  gtk_dialog_add_button(GTK_DIALOG(dialog), mnemonic_label(question.accept_label).c_str(),
                        GTK_RESPONSE_ACCEPT);

  // The dialog owns the pending reply: it is freed with the dialog, answering Dismissed if the
  // dialog goes before the user chose.
  auto* pending = std::make_unique<PendingReply>(PendingReply{std::move(reply)}).release();
  g_signal_connect_data(
      dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
        if (auto once = static_cast<PendingReply*>(data)->take()) once(shell::Reply::Dismissed);
      }),
      pending,
      [](gpointer data, GClosure*) {
        std::unique_ptr<PendingReply> owned(static_cast<PendingReply*>(data));
      },
      GConnectFlags(0));
  g_signal_connect(
      dialog, "response", G_CALLBACK(+[](GtkDialog* self, gint response, gpointer data) {
        const auto answer = response == GTK_RESPONSE_ACCEPT   ? shell::Reply::Accept
                            : response == GTK_RESPONSE_REJECT ? shell::Reply::Decline
                                                              : shell::Reply::Dismissed;
        // Taken before the dialog goes, so that its going is no dismissal.
        auto once = static_cast<PendingReply*>(data)->take();
        gtk_widget_destroy(GTK_WIDGET(self));
        if (once) once(answer);
      }),
      pending);
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace lumera::gtk
