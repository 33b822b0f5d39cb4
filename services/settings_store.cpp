/*
 * Reads and writes the user's settings file and parses its text as JSON. The path is derived from
 * the optional roaming folder and the program subfolder. Reading opens the file directly, and
 * every failure is turned into the text "{}". Writing creates the folder and hands the text to
 * shell::replace_file_contents, whose result is dropped. parse_settings_text and settings_flag
 * turn that text into values, and any malformed input falls back to an empty object or the
 * caller's default.
 */
#include "services/settings_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "shell/replace_file.hpp"
#include "web/utf8.hpp"

namespace lumera::services {
namespace {

constexpr std::string_view kSettingsFileName = ".lumera_settings.json";
constexpr std::string_view kEmptySettings = "{}";

}  // namespace

SettingsStore::SettingsStore(std::optional<std::filesystem::path> roaming_folder,
                             std::string program_folder)
    : roaming_folder_(std::move(roaming_folder)), program_folder_(std::move(program_folder)) {}

std::filesystem::path SettingsStore::settings_path() const {
  // Without a roaming folder the path is relative, so it resolves against the current directory at
  // each call.
  if (!roaming_folder_) return std::filesystem::path(kSettingsFileName);
  return *roaming_folder_ / program_folder_ / std::string(kSettingsFileName);
}

std::string SettingsStore::read_settings_text() const {
  const int fd = ::open(settings_path().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::string(kEmptySettings);
  std::string text;
  struct stat info {};
  // A directory or other non-regular file counts as unreadable and yields "{}".
  bool readable = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  char buffer[16384];
  while (readable) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      readable = false;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(fd);
  // A read error part-way through discards what was read, so partial text is never returned.
  if (!readable || !web::is_valid_utf8(text)) return std::string(kEmptySettings);
  return text;
}

nlohmann::json SettingsStore::read_settings() const {
  return parse_settings_text(read_settings_text());
}

void SettingsStore::write_settings_text(std::string_view text) const {
  const auto target = settings_path();
  std::error_code ignored;
  // Failure to create the folder is ignored; the write below then fails silently as well.
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ignored);

  (void)shell::replace_file_contents(target, text);
}

nlohmann::json parse_settings_text(std::string_view text) {
  // nlohmann's reader silently skips a leading byte-order mark; the settings format does not
  // allow one, so such a file counts as not JSON.
  if (text.starts_with("\xEF\xBB\xBF")) return nlohmann::json::object();
  auto parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return nlohmann::json::object();
  return parsed;
}

// Only a JSON true or false counts. A string "true" or the number 1 gives `fallback`.
bool settings_flag(const nlohmann::json& settings, std::string_view key, bool fallback) {
  if (!settings.is_object()) return fallback;
  const auto member = settings.find(key);
  if (member == settings.end() || !member->is_boolean()) return fallback;
  return member->get<bool>();
}

}  // namespace lumera::services
