// Reading the settings: a file's text comes back as it is when it is UTF-8 (checked against a
// plain decoder written from RFC 3629) and as "{}" otherwise; parsing never fails; and every
// flag is the member's boolean or the default, for the keys the program reads and for a key
// taken from the input.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "fuzz_check.hpp"
#include "services/settings_store.hpp"

namespace {

using lumera::fuzz::require;
namespace services = lumera::services;

bool reference_is_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 0;
    std::uint32_t code_point = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      code_point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      code_point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      code_point = lead & 0x07;
    } else {
      return false;
    }
    if (i + length > bytes.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code_point = (code_point << 6) | (next & 0x3F);
    }
    const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code_point < smallest[length]) return false;
    if (code_point >= 0xD800 && code_point <= 0xDFFF) return false;
    if (code_point > 0x10FFFF) return false;
    i += length;
  }
  return true;
}

// One folder for the whole run, in memory where the system offers it, holding the settings file
// each input is written to; removed when the run ends.
class RunFolder {
 public:
  RunFolder() {
    std::string pattern =
        (std::filesystem::exists("/dev/shm") ? std::string("/dev/shm") : std::string("/tmp")) +
        "/lumera-settings-fuzz-XXXXXX";
    const char* made = ::mkdtemp(pattern.data());
    require(made != nullptr, "a folder for the settings file can be made");
    path_ = made;
  }
  ~RunFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

const std::filesystem::path& roaming_folder() {
  static const RunFolder folder;
  return folder.path();
}

void check_flags(const nlohmann::json& settings, std::string_view key) {
  for (const bool fallback : {false, true}) {
    bool expected = fallback;
    if (settings.is_object()) {
      const auto member = settings.find(std::string(key));
      if (member != settings.end() && member->is_boolean()) expected = member->get<bool>();
    }
    require(services::settings_flag(settings, key, fallback) == expected,
            "a flag is the member's boolean, else the default");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const services::SettingsStore store(roaming_folder(), "com.tavrik.lumera.desktop");
  const auto path = store.settings_path();
  std::filesystem::create_directories(path.parent_path());
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    require(file.good(), "the settings file can be written");
  }

  const std::string read = store.read_settings_text();
  const bool utf8 = reference_is_utf8(text);
  require(read == (utf8 ? std::string(text) : std::string("{}")),
          "the file's text comes back as it is when it is UTF-8, else as {}");

  const nlohmann::json settings = store.read_settings();
  require(!settings.is_discarded(), "reading the settings never fails");
  require(settings == services::parse_settings_text(read), "startup parses the text it reads");

  for (const std::string_view key :
       {"unlock_resize", "adblock", "enable_download_content", "amoled_black", "hide_groups",
        "hide_pymk", "hide_reels", "hide_stories", "hide_suggested", "desktop_layout"}) {
    check_flags(settings, key);
  }
  // A key that the input may name, so that flags are also read for members that exist.
  check_flags(settings, text.size() > 2 ? text.substr(2, text.find('"', 2) - 2) : text);
  return 0;
}
