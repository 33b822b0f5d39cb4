#include "services/settings_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>
#include <system_error>

#include "app/identity.hpp"
#include "web/utf8.hpp"

namespace lumera::services {
namespace {

constexpr std::string_view kSettingsFileName = ".lumera_settings.json";
constexpr std::string_view kEmptySettings = "{}";

// Writes all of `bytes` to `fd`, retrying short and interrupted writes.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::filesystem::path temporary_sibling(const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  std::random_device entropy;
  auto name = target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
              std::to_string(counter++) + "-" + std::to_string(entropy());
  return target.parent_path() / name;
}

}  // namespace

SettingsStore::SettingsStore(std::optional<std::filesystem::path> roaming_folder)
    : roaming_folder_(std::move(roaming_folder)) {}

std::filesystem::path SettingsStore::settings_path() const {
  if (!roaming_folder_) return std::filesystem::path(kSettingsFileName);
  return *roaming_folder_ / std::string(app::kIdentifier) / std::string(kSettingsFileName);
}

std::string SettingsStore::read_settings_text() const {
  const int fd = ::open(settings_path().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::string(kEmptySettings);
  std::string text;
  struct stat info {};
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
  if (!readable || !web::is_valid_utf8(text)) return std::string(kEmptySettings);
  return text;
}

nlohmann::json SettingsStore::read_settings() const {
  return parse_settings_text(read_settings_text());
}

void SettingsStore::write_settings_text(std::string_view text) const {
  const auto target = settings_path();
  std::error_code ignored;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ignored);

  const auto temporary = temporary_sibling(target);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return;
  const bool written = write_all(fd, text) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
  }
}

nlohmann::json parse_settings_text(std::string_view text) {
  // nlohmann's reader silently skips a leading byte-order mark; the settings format does not
  // allow one, so such a file counts as not JSON.
  if (text.starts_with("\xEF\xBB\xBF")) return nlohmann::json::object();
  auto parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return nlohmann::json::object();
  return parsed;
}

bool settings_flag(const nlohmann::json& settings, std::string_view key, bool fallback) {
  if (!settings.is_object()) return fallback;
  const auto member = settings.find(key);
  if (member == settings.end() || !member->is_boolean()) return fallback;
  return member->get<bool>();
}

}  // namespace lumera::services
