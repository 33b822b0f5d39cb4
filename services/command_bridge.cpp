#include "services/command_bridge.hpp"

#include <functional>
#include <map>
#include <string>

#include "services/link_cleaning.hpp"
#include "services/media_saver.hpp"
#include "services/settings_store.hpp"
#include "web/url.hpp"

namespace lumera::services {
namespace {

using shell::ArgumentType;
using Arguments = nlohmann::json;

SettingsStore settings_store(const CommandTargets& targets, shell::Application& app) {
  return SettingsStore(app.known_folder(shell::KnownFolder::RoamingAppData),
                       targets.program_folder);
}

nlohmann::json open_url(const CommandTargets&, shell::Application& app, const Arguments& args) {
  const auto cleaned = clean_external_url(args.at("url").get<std::string>());
  const auto url = web::Url::parse(cleaned);
  if (url && (url->scheme() == "http" || url->scheme() == "https" || url->scheme() == "mailto")) {
    (void)app.open_with_default_handler(cleaned);
  }
  return nullptr;
}

nlohmann::json get_settings(const CommandTargets& targets, shell::Application& app,
                            const Arguments&) {
  return settings_store(targets, app).read_settings_text();
}

nlohmann::json save_settings(const CommandTargets& targets, shell::Application& app,
                             const Arguments& args) {
  settings_store(targets, app).write_settings_text(args.at("settings").get<std::string>());
  return nullptr;
}

nlohmann::json set_resizable(const CommandTargets& targets, shell::Application& app,
                             const Arguments& args) {
  auto* window = app.find_window(targets.main_window_label);
  if (window == nullptr) return nullptr;
  const bool resizable = args.at("resizable").get<bool>();
  (void)window->set_resizable(resizable);
  (void)window->set_maximizable(resizable);
  // Setting the size it already has makes the window manager apply the new constraints.
  if (const auto size = window->outer_size()) (void)window->set_size(*size);
  return nullptr;
}

nlohmann::json open_devtools(const CommandTargets& targets, shell::Application& app,
                             const Arguments&) {
  if (auto* window = app.find_window(targets.main_window_label)) (void)window->open_devtools();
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

nlohmann::json download_base64(const CommandTargets&, shell::Application& app,
                               const Arguments& args) {
  media_saver(app).save(args.at("base64Data").get_ref<const std::string&>(),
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

nlohmann::json copy_to_clipboard(const CommandTargets&, shell::Application& app,
                                 const Arguments& args) {
  (void)app.write_clipboard_text(args.at("text").get<std::string>());
  return nullptr;
}

}  // namespace

CommandBridge::CommandBridge(std::shared_ptr<ContextMenuState> context_menu, CommandTargets targets)
    : context_menu_(std::move(context_menu)), targets_(std::move(targets)) {}

std::vector<shell::CommandDeclaration> CommandBridge::declarations() {
  return {
      {"open_url", {{"url", ArgumentType::String}}},
      {"get_settings", {}},
      {"save_settings", {{"settings", ArgumentType::String}}},
      {"set_resizable", {{"resizable", ArgumentType::Boolean}}},
      {"open_devtools", {}},
      {"download_base64",
       {{"base64Data", ArgumentType::String}, {"mimeType", ArgumentType::String}}},
      {"show_context_menu",
       {{"text", ArgumentType::StringOrNull}, {"isInput", ArgumentType::Boolean}}},
      {"copy_to_clipboard", {{"text", ArgumentType::String}}},
  };
}

std::unique_ptr<shell::ArgumentStream> CommandBridge::stream(shell::Application& app,
                                                             const shell::CommandCall& call,
                                                             std::string_view streamed_key) const {
  if (call.name == "download_base64" && streamed_key == "base64Data") {
    return std::make_unique<MediaSaveStream>(
        media_saver(app), call.arguments.at("mimeType").get_ref<const std::string&>());
  }
  return nullptr;
}

bool CommandBridge::handle(shell::Application& app, const shell::CommandCall& call,
                           const shell::Responder& respond) const {
  using Command =
      std::function<nlohmann::json(const CommandTargets&, shell::Application&, const Arguments&)>;
  static const std::map<std::string, Command, std::less<>> kCommands = {
      {"open_url", open_url},
      {"get_settings", get_settings},
      {"save_settings", save_settings},
      {"set_resizable", set_resizable},
      {"open_devtools", open_devtools},
      {"download_base64", download_base64},
      {"copy_to_clipboard", copy_to_clipboard},
  };
  if (call.name == "show_context_menu") {
    const auto text = call.arguments.find("text");
    const bool has_text = text != call.arguments.end() && text->is_string();
    // The captured text is kept for the menu's Copy item; the menu itself is the native
    // context menu's to show.
    context_menu_->set_text(has_text ? std::optional(text->get<std::string>()) : std::nullopt);
    respond(nullptr);
    return true;
  }
  const auto command = kCommands.find(call.name);
  if (command == kCommands.end()) return false;
  respond(command->second(targets_, app, call.arguments));
  return true;
}

}  // namespace lumera::services
