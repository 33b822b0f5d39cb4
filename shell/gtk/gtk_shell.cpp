#include "shell/gtk/gtk_shell.hpp"

#include <gio/gio.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <keybinder.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <map>
#include <string>
#include <variant>

#include "shell/autostart_entry.hpp"
#include "shell/command_dispatcher.hpp"
#include "shell/gtk/log_writer.hpp"
#include "shell/gtk/main_loop_task.hpp"
#include "shell/gtk/web_window.hpp"
#include "shell/gtk/x11_display.hpp"
#include "shell/log_file.hpp"
#include "shell/shortcut_text.hpp"
#include "shell/window_state.hpp"

namespace lumera::gtk {
namespace {

constexpr std::chrono::milliseconds kPlacementSaveDelay{400};

template <typename... Visitors>
struct Overloaded : Visitors... {
  using Visitors::operator()...;
};

void fatal(const std::string& message) { std::fprintf(stderr, "Lumera: %s\n", message.c_str()); }

std::filesystem::path folder_or(const std::optional<std::filesystem::path>& chosen,
                                const char* fallback) {
  return chosen ? *chosen : std::filesystem::path(fallback);
}

class GtkShell final : public shell::WindowShell, public shell::Application {
 public:
  explicit GtkShell(GtkShellOptions options) : options_(std::move(options)) {}

  int run(shell::ApplicationDefinition definition) override;

  shell::Window* find_window(std::string_view label) override;
  shell::Window* create_window(const shell::WindowOptions& options, std::string& error) override;
  shell::Status write_clipboard_text(std::string_view text) override;
  std::optional<std::string> read_clipboard_text() override;
  shell::Status open_with_default_handler(std::string_view target) override;
  shell::Status enable_autostart() override;
  shell::Status disable_autostart() override;
  std::optional<bool> is_autostart_enabled() override;
  std::optional<std::filesystem::path> known_folder(shell::KnownFolder folder) override;
  std::uint64_t now_unix_millis() override;
  void run_after(std::chrono::milliseconds delay, std::function<void()> task) override;
  void exit(int code) override;
  void restart() override;

 private:
  bool create_application(GApplicationFlags flags, GErrorPtr& error);
  void on_startup();
  int on_command_line(GApplicationCommandLine* command_line);
  void on_shutdown();
  shell::Status start_facilities();
  shell::Status start_global_shortcut(const shell::GlobalShortcutFacility& facility);
  void install_default_icon();
  WebKitWebContext* web_context();
  std::filesystem::path app_folder(const std::filesystem::path& base) const;
  void schedule_placement_save();
  void save_placements();
  void forget_window(WebWindow& window);
  void quit(int code);
  int exec_again();

  GtkShellOptions options_;
  shell::ApplicationDefinition definition_;
  std::optional<shell::CommandDispatcher> dispatcher_;
  GObjectPtr<GtkApplication> application_;
  std::vector<SignalConnection> application_signals_;
  GObjectPtr<WebKitWebContext> web_context_;
  std::map<std::string, std::unique_ptr<WebWindow>, std::less<>> windows_;
  std::vector<std::unique_ptr<WebWindow>> closed_windows_;

  std::function<void(shell::Application&, const std::vector<std::string>&,
                     const std::filesystem::path&)>
      on_second_launch_;
  std::function<void(shell::Application&, const std::string&, shell::ShortcutState)> on_shortcut_;
  std::string shortcut_;
  std::optional<shell::AutostartEntry> autostart_;
  std::optional<shell::WindowStateFile> window_state_;
  bool placement_save_pending_ = false;

  bool setup_done_ = false;
  int exit_code_ = 0;
  bool restart_requested_ = false;
};

std::filesystem::path GtkShell::app_folder(const std::filesystem::path& base) const {
  return base / definition_.identity.identifier;
}

int GtkShell::run(shell::ApplicationDefinition definition) {
  definition_ = std::move(definition);
  dispatcher_.emplace(definition_.capability, definition_.commands, definition_.command_handler);

  // A shortcut the shell cannot read stops the start before anything else happens.
  for (const auto& facility : definition_.facilities) {
    if (const auto* shortcut = std::get_if<shell::GlobalShortcutFacility>(&facility)) {
      const auto normalized = shell::normalize_shortcut(shortcut->shortcut);
      if (!normalized) {
        fatal("running the application failed: the shortcut \"" + shortcut->shortcut +
              "\" cannot be read");
        return 1;
      }
    }
  }

  g_set_prgname(definition_.identity.identifier.c_str());
  g_set_application_name(definition_.identity.product_name.c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    fatal(
        "running the application failed: no graphical display could be opened "
        "(is DISPLAY or WAYLAND_DISPLAY set?)");
    return 1;
  }

  GErrorPtr error;
  if (!create_application(G_APPLICATION_HANDLES_COMMAND_LINE, error)) {
    // Without a session bus there is no way to find a running instance; run on alone.
    g_warning("single instance unavailable: %s", error ? error->message : "unknown error");
    error.reset();
    if (!create_application(static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_COMMAND_LINE |
                                                           G_APPLICATION_NON_UNIQUE),
                            error)) {
      fatal(std::string("running the application failed: ") +
            (error ? error->message : "the application could not be registered"));
      return 1;
    }
  }

  std::vector<char*> argv;
  argv.reserve(options_.arguments.size() + 1);
  for (auto& argument : options_.arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int status = g_application_run(G_APPLICATION(application_.get()),
                                       static_cast<int>(argv.size() - 1), argv.data());

  windows_.clear();
  closed_windows_.clear();
  application_signals_.clear();
  application_ = {};
  if (restart_requested_) return exec_again();
  return status != 0 ? status : exit_code_;
}

bool GtkShell::create_application(GApplicationFlags flags, GErrorPtr& error) {
  application_signals_.clear();
  application_ = GObjectPtr<GtkApplication>::adopt(
      gtk_application_new(definition_.identity.identifier.c_str(), flags));
  application_signals_.push_back(Signal<void(GApplication*)>::connect(
      application_.get(), "startup", [this](GApplication*) { on_startup(); }));
  application_signals_.push_back(Signal<int(GApplication*, GApplicationCommandLine*)>::connect(
      application_.get(), "command-line",
      [this](GApplication*, GApplicationCommandLine* line) { return on_command_line(line); }));
  application_signals_.push_back(Signal<void(GApplication*)>::connect(
      application_.get(), "shutdown", [this](GApplication*) { on_shutdown(); }));
  GError* raw = nullptr;
  const bool registered = g_application_register(G_APPLICATION(application_.get()), nullptr, &raw);
  error.reset(raw);
  return registered;
}

void GtkShell::on_startup() {
  // Runs in the primary instance only: a second launch never gets here.
  if (auto status = start_facilities(); !status) {
    fatal("running the application failed: " + status.message());
    quit(1);
    return;
  }
  install_default_icon();
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    g_unix_signal_add(
        signal_number,
        [](gpointer data) -> gboolean {
          static_cast<GtkShell*>(data)->quit(0);
          return G_SOURCE_REMOVE;
        },
        this);
  }
  // The application stays up while the setup step runs, whatever windows exist.
  g_application_hold(G_APPLICATION(application_.get()));
  if (definition_.setup) {
    if (auto status = definition_.setup(*this); !status) {
      fatal(status.message());
      quit(1);
    }
  }
  g_application_release(G_APPLICATION(application_.get()));
  setup_done_ = true;
}

int GtkShell::on_command_line(GApplicationCommandLine* command_line) {
  if (!g_application_command_line_get_is_remote(command_line)) return 0;
  int argc = 0;
  gchar** argv = g_application_command_line_get_arguments(command_line, &argc);
  std::vector<std::string> arguments(argv, argv + argc);
  g_strfreev(argv);
  const gchar* cwd = g_application_command_line_get_cwd(command_line);
  g_message("the program was launched again; revealing the running instance");
  if (on_second_launch_) {
    on_second_launch_(*this, arguments,
                      cwd != nullptr ? std::filesystem::path(cwd) : std::filesystem::path());
  }
  return 0;
}

void GtkShell::on_shutdown() { save_placements(); }

shell::Status GtkShell::start_facilities() {
  const auto config = folder_or(options_.config_folder, g_get_user_config_dir());
  const auto data = folder_or(options_.data_folder, g_get_user_data_dir());
  for (const auto& facility : definition_.facilities) {
    shell::Status status = shell::Status::ok();
    std::visit(
        Overloaded{
            [&](const shell::SingleInstanceFacility& f) { on_second_launch_ = f.on_second_launch; },
            [&](const shell::LoggingFacility& f) {
              auto file = std::make_shared<shell::LogFile>(
                  app_folder(data) / "logs" / (definition_.identity.identifier + ".log"),
                  f.max_file_bytes);
              install_log_writer(std::move(file));
            },
            [&](const shell::ClipboardFacility&) {},
            [&](const shell::AutostartFacility& f) {
              std::error_code ignored;
              auto executable = std::filesystem::read_symlink("/proc/self/exe", ignored);
              autostart_.emplace(
                  options_.autostart_folder ? *options_.autostart_folder : config / "autostart",
                  definition_.identity.identifier, definition_.identity.product_name, executable,
                  f.arguments);
            },
            [&](const shell::WindowStateFacility& f) {
              window_state_.emplace(app_folder(config) / f.file_name);
            },
            [&](const shell::OpenerFacility&) {},
            [&](const shell::GlobalShortcutFacility& f) { status = start_global_shortcut(f); },
        },
        facility);
    if (!status) return status;
  }
  return shell::Status::ok();
}

shell::Status GtkShell::start_global_shortcut(const shell::GlobalShortcutFacility& facility) {
  const auto normalized = shell::normalize_shortcut(facility.shortcut);
  if (!normalized) return shell::Status::failure("the shortcut cannot be read");
  on_shortcut_ = facility.handler;
  shortcut_ = *normalized;
  if (is_x11_display()) {
    keybinder_init();
    std::string keybinder_text = shortcut_;
    for (const auto& [from, to] : {std::pair{"Ctrl+", "<Ctrl>"}, std::pair{"Shift+", "<Shift>"},
                                   std::pair{"Alt+", "<Alt>"}, std::pair{"Super+", "<Super>"}}) {
      for (auto at = keybinder_text.find(from); at != std::string::npos;
           at = keybinder_text.find(from)) {
        keybinder_text.replace(at, std::string_view(from).size(), to);
      }
    }
    const bool bound = keybinder_bind(
        keybinder_text.c_str(),
        [](const char*, void* data) {
          auto* self = static_cast<GtkShell*>(data);
          if (self->on_shortcut_) {
            self->on_shortcut_(*self, self->shortcut_, shell::ShortcutState::Pressed);
          }
        },
        this);
    if (!bound) g_warning("the global shortcut %s could not be registered", shortcut_.c_str());
    return shell::Status::ok();
  }
  g_warning("global shortcuts need an X11 session; %s is not available", shortcut_.c_str());
  return shell::Status::ok();
}

void GtkShell::install_default_icon() {
  const auto& rgba = definition_.identity.default_window_icon_rgba;
  constexpr int kSide = 32;
  if (rgba.size() != static_cast<std::size_t>(kSide * kSide * 4)) return;
  GBytes* bytes = g_bytes_new_static(rgba.data(), rgba.size());
  auto icon = GObjectPtr<GdkPixbuf>::adopt(
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, kSide, kSide, kSide * 4));
  g_bytes_unref(bytes);
  gtk_window_set_default_icon(icon.get());
}

WebKitWebContext* GtkShell::web_context() {
  if (web_context_) return web_context_.get();
  const auto data = app_folder(folder_or(options_.data_folder, g_get_user_data_dir()));
  const auto cache = app_folder(folder_or(options_.cache_folder, g_get_user_cache_dir()));
  auto manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  if (!options_.proxy_url.empty()) {
    WebKitNetworkProxySettings* proxy =
        webkit_network_proxy_settings_new(options_.proxy_url.c_str(), nullptr);
    webkit_website_data_manager_set_network_proxy_settings(manager.get(),
                                                           WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
    webkit_network_proxy_settings_free(proxy);
  }
  web_context_ = GObjectPtr<WebKitWebContext>::adopt(
      webkit_web_context_new_with_website_data_manager(manager.get()));
  webkit_web_context_set_cache_model(web_context_.get(), WEBKIT_CACHE_MODEL_WEB_BROWSER);

  // Signed-in sessions live in the cookie jar; keep it on disk so they survive a restart.
  std::error_code ignored;
  std::filesystem::create_directories(data, ignored);
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(manager.get()),
      (data / "cookies.sqlite").c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);

  if (!options_.trusted_certificate.empty()) {
    GError* raw = nullptr;
    auto certificate = GObjectPtr<GTlsCertificate>::adopt(
        g_tls_certificate_new_from_file(options_.trusted_certificate.c_str(), &raw));
    GErrorPtr error(raw);
    if (certificate) {
      for (const auto& host : options_.trusted_certificate_hosts) {
        webkit_web_context_allow_tls_certificate_for_host(web_context_.get(), certificate.get(),
                                                          host.c_str());
      }
    } else {
      g_warning("the trusted certificate could not be read: %s", error ? error->message : "");
    }
  }
  return web_context_.get();
}

shell::Window* GtkShell::find_window(std::string_view label) {
  const auto found = windows_.find(label);
  if (found == windows_.end() || !found->second->alive()) return nullptr;
  return found->second.get();
}

shell::Window* GtkShell::create_window(const shell::WindowOptions& options, std::string& error) {
  if (!application_) {
    error = "the application is not running";
    return nullptr;
  }
  if (windows_.contains(options.label)) {
    error = "a window labelled \"" + options.label + "\" already exists";
    return nullptr;
  }
  auto* context = web_context();
  if (context == nullptr) {
    error = "the web view could not be created";
    return nullptr;
  }
  std::optional<shell::WindowPlacement> placement;
  if (window_state_) placement = window_state_->load(options.label);

  WebWindow::Hooks hooks;
  hooks.placement_changed = [this](WebWindow&) { schedule_placement_save(); };
  hooks.closing = [this](WebWindow&) { save_placements(); };
  hooks.destroyed = [this](WebWindow& window) { forget_window(window); };
  hooks.bridge_call = [this, label = options.label](const std::string& page_url,
                                                    const std::string& command,
                                                    nlohmann::json arguments) {
    return dispatcher_->dispatch(*this, {label, page_url, command, std::move(arguments)});
  };
  auto window = std::make_unique<WebWindow>(application_.get(), context, options, placement,
                                            std::move(hooks));
  auto* created = window.get();
  windows_.emplace(options.label, std::move(window));
  // Windows always come up shown, also when the last session ended with the window hidden:
  // a start of the program should show it.
  (void)created->show();
  g_message("window \"%s\" created, loading %s", options.label.c_str(), options.url.c_str());
  return created;
}

void GtkShell::forget_window(WebWindow& window) {
  const auto found = windows_.find(window.label());
  if (found == windows_.end() || found->second.get() != &window) return;
  // The window's own signal handler is still running: release the object from the main loop.
  closed_windows_.push_back(std::move(found->second));
  windows_.erase(found);
  run_on_main_loop_after(std::chrono::milliseconds(0), [this] { closed_windows_.clear(); });
}

void GtkShell::schedule_placement_save() {
  if (placement_save_pending_) return;
  placement_save_pending_ = true;
  run_on_main_loop_after(kPlacementSaveDelay, [this] {
    placement_save_pending_ = false;
    save_placements();
  });
}

void GtkShell::save_placements() {
  if (!window_state_) return;
  for (const auto& [label, window] : windows_) {
    if (!window->alive()) continue;
    if (!window_state_->save(label, window->placement())) {
      g_warning("the window state could not be saved to %s", window_state_->path().c_str());
    }
  }
}

shell::Status GtkShell::write_clipboard_text(std::string_view text) {
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (clipboard == nullptr) return shell::Status::failure("no clipboard");
  gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
  return shell::Status::ok();
}

std::optional<std::string> GtkShell::read_clipboard_text() {
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (clipboard == nullptr) return std::nullopt;
  GCharPtr text(gtk_clipboard_wait_for_text(clipboard));
  if (!text) return std::nullopt;
  return std::string(text.get());
}

shell::Status GtkShell::open_with_default_handler(std::string_view target) {
  const std::string text(target);
  if (options_.opener) {
    return options_.opener(text) ? shell::Status::ok() : shell::Status::failure("not opened");
  }
  std::string uri = text;
  if (!text.empty() && text.front() == '/') {
    GCharPtr file_uri(g_filename_to_uri(text.c_str(), nullptr, nullptr));
    if (!file_uri) return shell::Status::failure("not a usable path");
    uri = file_uri.get();
  }
  GError* raw = nullptr;
  const bool launched = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw);
  GErrorPtr error(raw);
  if (!launched) {
    g_warning("opening %s failed: %s", uri.c_str(), error ? error->message : "");
    return shell::Status::failure(error ? error->message : "not opened");
  }
  return shell::Status::ok();
}

shell::Status GtkShell::enable_autostart() {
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
  if (!autostart_) return std::nullopt;
  return autostart_->is_enabled();
}

std::optional<std::filesystem::path> GtkShell::known_folder(shell::KnownFolder folder) {
  switch (folder) {
    case shell::KnownFolder::RoamingAppData:
      return folder_or(options_.config_folder, g_get_user_config_dir());
    case shell::KnownFolder::Downloads: {
      if (options_.downloads_folder) return options_.downloads_folder;
      if (const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) {
        return std::filesystem::path(downloads);
      }
      if (const char* home = g_get_home_dir()) return std::filesystem::path(home) / "Downloads";
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::uint64_t GtkShell::now_unix_millis() {
  return static_cast<std::uint64_t>(g_get_real_time() / 1000);
}

void GtkShell::run_after(std::chrono::milliseconds delay, std::function<void()> task) {
  run_on_main_loop_after(delay, std::move(task));
}

void GtkShell::quit(int code) {
  exit_code_ = code;
  save_placements();
  if (application_) g_application_quit(G_APPLICATION(application_.get()));
}

void GtkShell::exit(int code) { quit(code); }

void GtkShell::restart() {
  restart_requested_ = true;
  quit(0);
}

int GtkShell::exec_again() {
  std::vector<std::string> arguments = options_.arguments;
  if (arguments.empty()) arguments.push_back(definition_.identity.identifier);
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ::execv("/proc/self/exe", argv.data());
  fatal("restarting failed: the program could not be started again");
  return 1;
}

}  // namespace

std::unique_ptr<shell::WindowShell> make_gtk_shell(GtkShellOptions options) {
  return std::make_unique<GtkShell>(std::move(options));
}

}  // namespace lumera::gtk
