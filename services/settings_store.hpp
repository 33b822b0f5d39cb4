#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace lumera::services {

// The user's settings: one small JSON file kept verbatim as the settings panel sends it.
// Reads fall back to "{}", writes never report failure, and nothing here repairs the file.
class SettingsStore {
 public:
  // `roaming_folder` is the per-user configuration folder, and the file lives in its subfolder
  // `program_folder`; without a roaming folder the file is looked up by its bare name in the
  // current directory.
  SettingsStore(std::optional<std::filesystem::path> roaming_folder, std::string program_folder);

  std::filesystem::path settings_path() const;

  // The whole file, or "{}" when it cannot be opened, read, or is not valid UTF-8.
  std::string read_settings_text() const;

  // The file parsed as JSON; an empty object when it is not JSON.
  nlohmann::json read_settings() const;

  // Replaces the file with `text`. The new text is written beside the file and renamed over it,
  // so a failed write leaves the previous settings whole. Failures are silent.
  void write_settings_text(std::string_view text) const;

 private:
  std::optional<std::filesystem::path> roaming_folder_;
  std::string program_folder_;
};

// One JSON document with optional surrounding whitespace, or an empty object. A byte-order mark
// makes the text invalid, as it does for any strict JSON reader.
nlohmann::json parse_settings_text(std::string_view text);

// The member `key` when `settings` is an object holding a JSON boolean there; else `fallback`.
bool settings_flag(const nlohmann::json& settings, std::string_view key, bool fallback);

}  // namespace lumera::services
