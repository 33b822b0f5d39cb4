/*
 * Wraps a GtkApplication. register_instance creates it and registers it on the session bus, run
 * drives its main loop, and reset drops it afterwards. create connects the startup, command-line
 * and shutdown signals to the hooks and keeps the connections in signals_. Termination signals are
 * caught only once startup has run in the primary instance, and their GLib sources are removed in
 * reset. The calls are expected in the order register_instance, run, reset.
 */
#include "shell/gtk/application_host.hpp"

#include <glib-unix.h>

#include <csignal>

namespace lumera::gtk {

ApplicationHost::ApplicationHost(Hooks hooks) : hooks_(std::move(hooks)) {}

// Tries a unique registration first. If that fails, for instance without a session bus, it retries
// with G_APPLICATION_NON_UNIQUE so the program still runs, just without second-launch detection.
// Only when both attempts fail is a failing Status returned, carrying the second error's text.
shell::Status ApplicationHost::register_instance(const std::string& identifier) {
  GErrorPtr error;
  if (create(identifier, G_APPLICATION_HANDLES_COMMAND_LINE, error)) return shell::Status::ok();
  g_warning("single instance unavailable: %s", error ? error->message : "unknown error");
  // Frees the first attempt's error before the second attempt fills the same holder.
  error.reset();
  if (create(identifier,
             static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_COMMAND_LINE |
                                            G_APPLICATION_NON_UNIQUE),
             error)) {
    return shell::Status::ok();
  }
  return shell::Status::failure(error ? error->message : "the application could not be registered");
}

bool ApplicationHost::create(const std::string& identifier, GApplicationFlags flags,
                             GErrorPtr& error) {
  // create can run twice. Clearing signals_ first disconnects the handlers of an application from
  // an earlier failed attempt before that application is replaced.
  signals_.clear();
  application_ = GObjectPtr<GtkApplication>::adopt(gtk_application_new(identifier.c_str(), flags));
  signals_.push_back(
      Signal<void(GApplication*)>::connect(application_.get(), "startup", [this](GApplication*) {
        // Runs in the primary instance only: a second launch never gets here.
        catch_termination_signals();
        if (hooks_.startup) hooks_.startup();
      }));
  signals_.push_back(Signal<int(GApplication*, GApplicationCommandLine*)>::connect(
      application_.get(), "command-line",
      [this](GApplication*, GApplicationCommandLine* line) { return on_command_line(line); }));
  signals_.push_back(
      Signal<void(GApplication*)>::connect(application_.get(), "shutdown", [this](GApplication*) {
        if (hooks_.shutdown) hooks_.shutdown();
      }));
  GError* raw = nullptr;
  const bool registered = g_application_register(G_APPLICATION(application_.get()), nullptr, &raw);
  error.reset(raw);
  return registered;
}

// Each of the three signals gets its own GLib source, whose callback runs on the main loop rather
// than inside the signal handler. Returning G_SOURCE_CONTINUE keeps the source, so repeated
// signals keep reaching the hook. The source ids are kept for reset.
void ApplicationHost::catch_termination_signals() {
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    signal_sources_.push_back(g_unix_signal_add(
        signal_number,
        [](gpointer data) -> gboolean {
          auto* self = static_cast<ApplicationHost*>(data);
          if (self->hooks_.termination_requested) self->hooks_.termination_requested();
          return G_SOURCE_CONTINUE;
        },
        this));
  }
}

// Only remote invocations, meaning second launches forwarded to this primary instance, reach the
// hook. The primary's own command line returns 0 with no action. The arguments are copied before
// g_strfreev frees them, and a missing working directory becomes an empty path.
int ApplicationHost::on_command_line(GApplicationCommandLine* command_line) {
  if (!g_application_command_line_get_is_remote(command_line)) return 0;
  int argc = 0;
  gchar** argv = g_application_command_line_get_arguments(command_line, &argc);
  std::vector<std::string> arguments(argv, argv + argc);
  g_strfreev(argv);
  const gchar* cwd = g_application_command_line_get_cwd(command_line);
  g_message("the program was launched again; revealing the running instance");
  if (hooks_.launched_again) {
    hooks_.launched_again(arguments,
                          cwd != nullptr ? std::filesystem::path(cwd) : std::filesystem::path());
  }
  return 0;
}

// GApplication needs a mutable, null-terminated argv. Its pointers point into arguments, which
// lives until g_application_run returns. argc excludes the trailing null.
int ApplicationHost::run(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return g_application_run(G_APPLICATION(application_.get()), static_cast<int>(argv.size() - 1),
                           argv.data());
}

void ApplicationHost::quit() {
  if (application_) g_application_quit(G_APPLICATION(application_.get()));
}

void ApplicationHost::hold() { g_application_hold(G_APPLICATION(application_.get())); }

void ApplicationHost::release() { g_application_release(G_APPLICATION(application_.get())); }

// Signal sources are removed first, because their callbacks use this. The signal connections go
// next, and only then is the application reference dropped.
void ApplicationHost::reset() {
  for (const guint source : signal_sources_) g_source_remove(source);
  signal_sources_.clear();
  signals_.clear();
  application_ = {};
}

}  // namespace lumera::gtk
