/*
 * Runs the application on GTK and serves as its backend. run builds the command dispatcher, the
 * folders and the window registry, and checks any global shortcut. It then opens GTK, registers
 * the instance and hands control to the application host. The host calls on_startup, which starts
 * the facilities, installs the window icon and menu bar, and runs the setup step. When the host
 * returns, run tears everything down and restarts the program if restart() asked for it. quit
 * records the exit code that run returns when the host itself reports 0.
 */
#include "shell/gtk/gtk_shell.hpp"

#include <gtk/gtk.h>

#include <cstdio>
#include <optional>
#include <string>
#include <variant>

#include "shell/autostart_entry.hpp"
#include "shell/command_dispatcher.hpp"
#include "shell/gtk/application_host.hpp"
#include "shell/gtk/clipboard.hpp"
#include "shell/gtk/default_handler.hpp"
#include "shell/gtk/default_window_icon.hpp"
#include "shell/gtk/global_shortcut.hpp"
#include "shell/gtk/launcher_entry.hpp"
#include "shell/gtk/log_writer.hpp"
#include "shell/gtk/main_loop_task.hpp"
#include "shell/gtk/process_restart.hpp"
#include "shell/gtk/rendering_setup.hpp"
#include "shell/gtk/shell_folders.hpp"
#include "shell/gtk/tray_icon.hpp"
#include "shell/gtk/window_registry.hpp"
#include "shell/log_file.hpp"
#include "shell/shortcut_text.hpp"

namespace lumera::gtk {
namespace {

// Merges several lambdas into one callable, so std::visit picks the lambda whose parameter matches
// the active facility alternative.
template <typename... Visitors>
struct Overloaded : Visitors... {
  using Visitors::operator()...;
};

// Only prints to stderr and does not stop anything; each caller returns or calls quit itself.
void fatal(const std::string& message) { std::fprintf(stderr, "Lumera: %s\n", message.c_str()); }

// The backend as the program sees it: the window shell that runs the application, and the
// application its handlers talk to. Each concern lives in a part of its own; this class wires
// the parts together from the application definition.
class GtkShell final : public shell::WindowShell, public shell::Application {
 public:
  explicit GtkShell(GtkShellOptions options);

  int run(shell::ApplicationDefinition definition) override;

  void add_menu_event_handler(shell::MenuEventHandler handler) override {
    menu_handlers_.add(std::move(handler));
  }
  shell::TrayIcon* create_tray_icon(shell::TrayIconOptions options, std::string& error) override;
  shell::TrayIcon* tray_icon() override { return tray_icon_.get(); }
  std::optional<shell::IconImage> default_window_icon() override;

  shell::Window* find_window(std::string_view label) override { return windows_->find(label); }
  shell::Window* create_window(const shell::WindowOptions& options, std::string& error) override {
    return windows_->create(host_.get(), options, error);
  }
  shell::Status write_clipboard_text(std::string_view text) override {
    return gtk::write_clipboard_text(text);
  }
  std::optional<std::string> read_clipboard_text() override { return gtk::read_clipboard_text(); }
  shell::Status open_with_default_handler(std::string_view target) override;
  shell::Status enable_autostart() override;
  shell::Status disable_autostart() override;
  std::optional<bool> is_autostart_enabled() override;
  std::optional<std::filesystem::path> known_folder(shell::KnownFolder folder) override {
    return folders_->known_folder(folder);
  }
  std::uint64_t now_unix_millis() override {
    return static_cast<std::uint64_t>(g_get_real_time() / 1000);
  }
  void run_after(std::chrono::milliseconds delay, std::function<void()> task) override {
    run_on_main_loop_after(delay, std::move(task));
  }
  void exit(int code) override { quit(code); }
  void restart() override;
  void show_unread_count(shell::UnreadCount unread) override;

 private:
  void on_startup();
  void on_launched_again(const std::vector<std::string>& arguments,
                         const std::filesystem::path& working_directory);
  shell::Status start_facilities();
  void quit(int code);

  GtkShellOptions options_;
  shell::ApplicationDefinition definition_;
  std::optional<shell::CommandDispatcher> dispatcher_;
  std::optional<shell::Shortcut> shortcut_;
  std::optional<ShellFolders> folders_;
  std::optional<WindowRegistry> windows_;
  ApplicationHost host_;

  std::function<void(shell::Application&, const std::vector<std::string>&,
                     const std::filesystem::path&)>
      on_second_launch_;
  std::optional<GlobalShortcut> global_shortcut_;
  shell::MenuEventHandlers menu_handlers_;
  std::unique_ptr<GtkTrayIcon> tray_icon_;
  std::optional<shell::AutostartEntry> autostart_;
  std::string rendering_note_;

  int exit_code_ = 0;
  bool restart_requested_ = false;
  std::optional<LauncherEntry> launcher_entry_;
};

// The host callbacks capture this. shutdown reaches into windows_, which exists only once run has
// emplaced it, and run does that before host_.run starts the host.
GtkShell::GtkShell(GtkShellOptions options)
    : options_(std::move(options)),
      host_({
          .startup = [this] { on_startup(); },
          .launched_again = [this](
                                const auto& arguments,
                                const auto& directory) { on_launched_again(arguments, directory); },
          .shutdown = [this] { windows_->save_placements(); },
          .termination_requested = [this] { quit(0); },
      }) {}

int GtkShell::run(shell::ApplicationDefinition definition) {
  definition_ = std::move(definition);
  // Built first because the window registry's command and stream callbacks dispatch through it.
  dispatcher_.emplace(definition_.capability, definition_.commands, definition_.command_handler,
                      definition_.stream_handler);
  folders_.emplace(options_, definition_.identity.identifier);
  windows_.emplace(
      WebContextOptions{folders_->app_data(), folders_->app_cache(), options_.proxy_url,
                        options_.trusted_certificate, options_.trusted_certificate_hosts},
      [this](const std::string& label, const std::string& page_url, const std::string& command,
             nlohmann::json arguments) {
        return dispatcher_->dispatch(*this, {label, page_url, command, std::move(arguments)});
      },
      [this](const std::string& label, const std::string& page_url, std::string command,
             nlohmann::json arguments, const std::string& streamed_key) {
        return dispatcher_->open_stream(
            *this, {label, page_url, std::move(command), std::move(arguments)}, streamed_key);
      },
      [this](const std::string& id) { menu_handlers_.dispatch(*this, id); });
  const auto& identity = definition_.identity;
  // The product name becomes the notification sender's app name, and the identifier serves as both
  // its icon name and its desktop entry name.
  windows_->send_notifications_as(
      {identity.product_name, identity.identifier, identity.identifier});

  // A shortcut the shell cannot read stops the start before anything else happens.
  for (const auto& facility : definition_.facilities) {
    // Each shortcut facility is parsed here and stored in shortcut_, which start_facilities later
    // binds. With several such facilities the last one is kept, and the first that fails to parse
    // ends the run with 1.
    if (const auto* shortcut = std::get_if<shell::GlobalShortcutFacility>(&facility)) {
      shortcut_ = shell::parse_shortcut(shortcut->shortcut);
      if (!shortcut_) {
        fatal("running the application failed: the shortcut \"" + shortcut->shortcut +
              "\" cannot be read");
        return 1;
      }
    }
  }

  // Set before gtk_init_check so GTK starts with this name and title already in place.
  g_set_prgname(definition_.identity.identifier.c_str());
  g_set_application_name(definition_.identity.product_name.c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    fatal(
        "running the application failed: no graphical display could be opened "
        "(is DISPLAY or WAYLAND_DISPLAY set?)");
    return 1;
  }
  // Computed right after GTK opens but logged only in on_startup, after start_facilities has run.
  rendering_note_ = settle_rendering_path();
  if (auto status = host_.register_instance(definition_.identity.identifier); !status) {
    fatal("running the application failed: " + status.message());
    return 1;
  }

  // Passing the command-line arguments lets the host hand them on; on_launched_again receives
  // those of later launches.
  const int status = host_.run(options_.arguments);

  // The windows, tray icon, global shortcut and host are released before any restart is attempted.
  // Resetting global_shortcut_ unbinds the key.
  windows_->close_all();
  tray_icon_.reset();
  global_shortcut_.reset();
  host_.reset();
  if (restart_requested_) {
    // Any return from start_program_again counts as a failure, so run reports it and exits with 1.
    start_program_again(options_.arguments, definition_.identity.identifier);
    fatal("restarting failed: the program could not be started again");
    return 1;
  }
  // The host's own nonzero status wins. For example, a host status of 0 after quit(3) gives 3,
  // while a host status of 2 gives 2 whatever quit recorded.
  return status != 0 ? status : exit_code_;
}

void GtkShell::on_startup() {
  // A failure here calls quit(1) and skips the icon, the menu bar and the setup step.
  if (auto status = start_facilities(); !status) {
    fatal("running the application failed: " + status.message());
    quit(1);
    return;
  }
  g_message("%s", rendering_note_.c_str());
  install_default_window_icon(definition_.identity.default_window_icon_rgba);
  // The menu is built by the application's callback, which receives this shell.
  if (definition_.app_menu) windows_->use_menu_bar(definition_.app_menu(*this));
  // The application stays up while the setup step runs, whatever windows exist.
  host_.hold();
  // A failing setup quits with 1, but the hold is still released below.
  if (definition_.setup) {
    if (auto status = definition_.setup(*this); !status) {
      fatal(status.message());
      quit(1);
    }
  }
  host_.release();
}

void GtkShell::on_launched_again(const std::vector<std::string>& arguments,
                                 const std::filesystem::path& working_directory) {
  if (on_second_launch_) on_second_launch_(*this, arguments, working_directory);
}

// The only status returned is ok. Each branch records a callback or builds a part from the
// definition.
shell::Status GtkShell::start_facilities() {
  for (const auto& facility : definition_.facilities) {
    std::visit(
        Overloaded{
            [&](const shell::SingleInstanceFacility& f) { on_second_launch_ = f.on_second_launch; },
            [&](const shell::LoggingFacility& f) {
              // For an identifier such as "app.id", this writes to <app_data>/logs/app.id.log,
              // capped by max_file_bytes.
              install_log_writer(std::make_shared<shell::LogFile>(
                  folders_->app_data() / "logs" / (definition_.identity.identifier + ".log"),
                  f.max_file_bytes));
            },
            [&](const shell::ClipboardFacility&) {},
            [&](const shell::AutostartFacility& f) {
              std::error_code ignored;
              // Reads this executable's own path. If reading fails, the error is ignored and an
              // empty path is passed on.
              auto executable = std::filesystem::read_symlink("/proc/self/exe", ignored);
              autostart_.emplace(folders_->autostart(), definition_.identity.identifier,
                                 definition_.identity.product_name, executable, f.arguments);
            },
            [&](const shell::WindowStateFacility& f) {
              windows_->remember_placements_in(folders_->app_config() / f.file_name);
            },
            [&](const shell::OpenerFacility&) {},
            [&](const shell::GlobalShortcutFacility& f) {
              // shortcut_ is set, because run has already parsed every shortcut facility. The
              // handler is copied into the lambda and only ever receives the Pressed state.
              global_shortcut_.emplace(*shortcut_, [this, handler = f.handler] {
                if (handler) handler(*this, shortcut_->text(), shell::ShortcutState::Pressed);
              });
            },
        },
        facility);
  }
  return shell::Status::ok();
}

shell::TrayIcon* GtkShell::create_tray_icon(shell::TrayIconOptions options, std::string& error) {
  // Only one tray icon can exist, so a second call fails with this message.
  if (tray_icon_) {
    error = "the tray icon already exists";
    return nullptr;
  }
  // The tray's menu handler is one of the application-wide handlers: it hears the items of
  // every menu, also while no tray shows the icon.
  if (options.menu_handler) menu_handlers_.add(options.menu_handler);
  // Tray menu items go through the shared handler list, and tray events reach the application's
  // event handler if one was given.
  tray_icon_ = GtkTrayIcon::create(
      definition_.identity.identifier, std::move(options.icon), options.menu,
      [this](const std::string& id) { menu_handlers_.dispatch(*this, id); },
      [this, on_event = options.event_handler](const shell::TrayEvent& event) {
        if (on_event) on_event(*this, event);
      },
      error);
  // A failure only warns, and the application goes on without a tray icon. The caller gets nullptr
  // along with the error that create filled in.
  if (!tray_icon_) g_warning("running without a tray icon: %s", error.c_str());
  return tray_icon_.get();
}

std::optional<shell::IconImage> GtkShell::default_window_icon() {
  const auto& rgba = definition_.identity.default_window_icon_rgba;
  constexpr auto kSide = kDefaultWindowIconSide;
  // The bytes must form exactly a square RGBA image. For instance, a side of 32 would need 32*32*4
  // = 4096 bytes; any other size gives no icon.
  if (rgba.size() != static_cast<std::size_t>(kSide * kSide * 4)) return std::nullopt;
  return shell::IconImage{kSide, kSide, {rgba.begin(), rgba.end()}};
}

shell::Status GtkShell::open_with_default_handler(std::string_view target) {
  // An opener from the options replaces the desktop default handler, and its false result becomes
  // a failure.
  if (options_.opener) {
    return options_.opener(std::string(target)) ? shell::Status::ok()
                                                : shell::Status::failure("not opened");
  }
  return launch_default_handler(target);
}

shell::Status GtkShell::enable_autostart() {
  // autostart_ exists only when an AutostartFacility was started.
  if (!autostart_) return shell::Status::failure("start at sign-in is not set up");
  return autostart_->enable() ? shell::Status::ok()
                              : shell::Status::failure("the sign-in entry could not be written");
}

shell::Status GtkShell::disable_autostart() {
  if (!autostart_) return shell::Status::failure("start at sign-in is not set up");
  return autostart_->disable() ? shell::Status::ok()
                               : shell::Status::failure("the sign-in entry could not be removed");
}

std::optional<bool> GtkShell::is_autostart_enabled() {
  // nullopt means autostart was never set up, which is different from false, meaning set up but
  // not enabled.
  if (!autostart_) return std::nullopt;
  return autostart_->is_enabled();
}

// The placements are saved here as well as in the host's shutdown callback, so they are saved even
// if quit is reached without that callback running.
void GtkShell::quit(int code) {
  exit_code_ = code;
  windows_->save_placements();
  host_.quit();
}

void GtkShell::show_unread_count(shell::UnreadCount unread) {
  // Created on the first count, for the desktop entry named after the identifier, and kept for
  // later counts.
  if (!launcher_entry_) launcher_entry_.emplace(definition_.identity.identifier + ".desktop");
  launcher_entry_->show(unread);
  // The tray keeps no title or tooltip, so the count is drawn on its icon.
  if (tray_icon_) tray_icon_->show_badge(shell::badge_text(unread));
}

void GtkShell::restart() {
  // The flag only takes effect after the host returns, when run sees it and starts the program
  // again.
  restart_requested_ = true;
  quit(0);
}

}  // namespace

// The only way to create the shell from outside this file, since GtkShell lives in an unnamed
// namespace.
std::unique_ptr<shell::WindowShell> make_gtk_shell(GtkShellOptions options) {
  return std::make_unique<GtkShell>(std::move(options));
}

}  // namespace lumera::gtk
