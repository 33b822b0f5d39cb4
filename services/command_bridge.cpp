#include "services/command_bridge.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "services/link_cleaning.hpp"
#include "services/media_saver.hpp"
#include "services/native_context_menu.hpp"
#include "services/settings_store.hpp"
#include "web/url.hpp"

namespace lumera::services {
namespace {

using shell::ArgumentType;
using Arguments = nlohmann::json;

// What a running command may act on.
struct CommandScope {
  shell::Application& app;
  const CommandTargets& targets;
  ContextMenuState& context_menu;
};

using Handler = nlohmann::json (*)(const CommandScope& scope, const Arguments& args);
using StreamStarter = std::unique_ptr<shell::ArgumentStream> (*)(const CommandScope& scope,
                                                                 const Arguments& args);

// One row per command: its name, its arguments' types, the permission that grants it, and the
// code that runs it. The declarations the shell checks, the permissions the capability grants and
// the handler's dispatch are all read from this table, so that a command cannot be declared
// without a handler or run without a permission naming it.
struct Command {
  std::string_view name = {};
  std::vector<shell::ArgumentDeclaration> arguments = {};
  std::string_view permission = {};
  // A permission that refuses the command, defined for capabilities to use; none grants it.
  std::string_view deny_permission = {};
  Handler handler = nullptr;
  // The argument that may arrive as a stream, and what takes it; empty for most commands.
  std::string_view streamed_argument = {};
  StreamStarter start_stream = nullptr;
};

SettingsStore settings_store(const CommandScope& scope) {
  return SettingsStore(scope.app.known_folder(shell::KnownFolder::RoamingAppData),
                       scope.targets.program_folder);
}

nlohmann::json open_url(const CommandScope& scope, const Arguments& args) {
  const auto cleaned = clean_external_url(args.at("url").get<std::string>());
  const auto url = web::Url::parse(cleaned);
  if (url && (url->scheme() == "http" || url->scheme() == "https" || url->scheme() == "mailto")) {
    (void)scope.app.open_with_default_handler(cleaned);
  }
  return nullptr;
}

nlohmann::json get_settings(const CommandScope& scope, const Arguments&) {
  return settings_store(scope).read_settings_text();
}

nlohmann::json save_settings(const CommandScope& scope, const Arguments& args) {
  settings_store(scope).write_settings_text(args.at("settings").get<std::string>());
  return nullptr;
}

nlohmann::json set_resizable(const CommandScope& scope, const Arguments& args) {
  auto* window = scope.app.find_window(scope.targets.main_window_label);
  if (window == nullptr) return nullptr;
  const bool resizable = args.at("resizable").get<bool>();
  (void)window->set_resizable(resizable);
  (void)window->set_maximizable(resizable);
  // Setting the size it already has makes the window manager apply the new constraints.
  if (const auto size = window->outer_size()) (void)window->set_size(*size);
  return nullptr;
}

nlohmann::json open_devtools(const CommandScope& scope, const Arguments&) {
  if (auto* window = scope.app.find_window(scope.targets.main_window_label)) {
    (void)window->open_devtools();
  }
  return nullptr;
}

MediaSaver media_saver(shell::Application& app) {
  MediaSaverEnvironment environment;
  environment.downloads_folder = [&app] { return app.known_folder(shell::KnownFolder::Downloads); };
  environment.unix_seconds = system_unix_seconds;
  environment.open_folder = [&app](const std::string& folder) {
    (void)app.open_with_default_handler(folder);
  };
  return MediaSaver(std::move(environment));
}

nlohmann::json download_base64(const CommandScope& scope, const Arguments& args) {
  media_saver(scope.app).save(args.at("base64Data").get_ref<const std::string&>(),
                              args.at("mimeType").get_ref<const std::string&>());
  return nullptr;
}

// `download_base64` with its data URL arriving in pieces: decoded and written as it comes, off
// the main thread, and the folder opened on the main thread once the file is whole.
class MediaSaveStream final : public shell::ArgumentStream {
 public:
  MediaSaveStream(MediaSaver saver, std::string_view mime_type)
      : saver_(std::move(saver)), download_(saver_.begin(mime_type)) {}

  void write(std::string_view piece) override { download_.write(piece); }
  void finish() override { saved_in_ = download_.finish(); }
  nlohmann::json complete() override {
    if (saved_in_) saver_.open_folder(*saved_in_);
    return nullptr;
  }

 private:
  MediaSaver saver_;
  MediaDownload download_;
  std::optional<std::filesystem::path> saved_in_;
};

std::unique_ptr<shell::ArgumentStream> stream_download_base64(const CommandScope& scope,
                                                              const Arguments& args) {
  return std::make_unique<MediaSaveStream>(media_saver(scope.app),
                                           args.at("mimeType").get_ref<const std::string&>());
}

// Keeps the text for the menu's Copy item and pops the native context menu up on the main
// window.
nlohmann::json show_context_menu(const CommandScope& scope, const Arguments& args) {
  // The text may be left out as well as null.
  const auto text = args.find("text");
  const bool has_text = text != args.end() && text->is_string();
  services::show_context_menu(scope.context_menu,
                              scope.app.find_window(scope.targets.main_window_label),
                              has_text ? std::optional(text->get<std::string>()) : std::nullopt,
                              args.at("isInput").get<bool>());
  return nullptr;
}

nlohmann::json copy_to_clipboard(const CommandScope& scope, const Arguments& args) {
  (void)scope.app.write_clipboard_text(args.at("text").get<std::string>());
  return nullptr;
}

const std::vector<Command>& commands() {
  static const std::vector<Command> kCommands = {
      {.name = "open_url",
       .arguments = {{"url", ArgumentType::String}},
       .permission = "allow-open-url",
       .handler = open_url},
      {.name = "get_settings",
       .permission = "allow-get-settings",
       .deny_permission = "deny-get-settings",
       .handler = get_settings},
      {.name = "save_settings",
       .arguments = {{"settings", ArgumentType::String}},
       .permission = "allow-save-settings",
       .deny_permission = "deny-save-settings",
       .handler = save_settings},
      {.name = "set_resizable",
       .arguments = {{"resizable", ArgumentType::Boolean}},
       .permission = "allow-set-resizable",
       .handler = set_resizable},
      {.name = "open_devtools", .permission = "allow-open-devtools", .handler = open_devtools},
      {.name = "download_base64",
       .arguments = {{"base64Data", ArgumentType::String}, {"mimeType", ArgumentType::String}},
       .permission = "allow-download-base64",
       .handler = download_base64,
       .streamed_argument = "base64Data",
       .start_stream = stream_download_base64},
      {.name = "show_context_menu",
       .arguments = {{"text", ArgumentType::StringOrNull}, {"isInput", ArgumentType::Boolean}},
       .permission = "allow-show-context-menu",
       .handler = show_context_menu},
      {.name = "copy_to_clipboard",
       .arguments = {{"text", ArgumentType::String}},
       .permission = "allow-copy-to-clipboard",
       .handler = copy_to_clipboard},
  };
  return kCommands;
}

const Command* find_command(std::string_view name) {
  const auto& table = commands();
  const auto found = std::ranges::find(table, name, &Command::name);
  return found == table.end() ? nullptr : &*found;
}

}  // namespace

CommandBridge::CommandBridge(std::shared_ptr<ContextMenuState> context_menu, CommandTargets targets)
    : context_menu_(std::move(context_menu)), targets_(std::move(targets)) {}

std::vector<shell::CommandDeclaration> CommandBridge::declarations() {
  std::vector<shell::CommandDeclaration> declarations;
  for (const auto& command : commands()) {
    declarations.push_back({std::string(command.name), command.arguments});
  }
  return declarations;
}

std::vector<shell::Permission> CommandBridge::permissions() {
  std::vector<shell::Permission> permissions;
  for (const auto& command : commands()) {
    permissions.push_back({std::string(command.permission), shell::PermissionEffect::Allow,
                           std::string(command.name)});
    if (!command.deny_permission.empty()) {
      permissions.push_back({std::string(command.deny_permission), shell::PermissionEffect::Deny,
                             std::string(command.name)});
    }
  }
  return permissions;
}

std::unique_ptr<shell::ArgumentStream> CommandBridge::stream(shell::Application& app,
                                                             const shell::CommandCall& call,
                                                             std::string_view streamed_key) const {
  const auto* command = find_command(call.name);
  if (command == nullptr || command->start_stream == nullptr ||
      command->streamed_argument != streamed_key) {
    return nullptr;
  }
  return command->start_stream({app, targets_, *context_menu_}, call.arguments);
}

bool CommandBridge::handle(shell::Application& app, const shell::CommandCall& call,
                           const shell::Responder& respond) const {
  const auto* command = find_command(call.name);
  if (command == nullptr) return false;
  respond(command->handler({app, targets_, *context_menu_}, call.arguments));
  return true;
}

}  // namespace lumera::services
