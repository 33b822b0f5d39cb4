#include "services/media_saver.hpp"

#include <chrono>
#include <cstdio>
#include <memory>
#include <system_error>
#include <vector>

#include "web/base64.hpp"

namespace lumera::services {
namespace {

// Enough to get past any burst of saves within one second; beyond it the save is dropped.
constexpr int max_name_choices = 1000;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

enum class WriteOutcome { written, name_taken, failed };

bool path_exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// Creates the file only when no file of that name exists ("x" mode), so nothing already in the
// folder can be overwritten, even by a save racing this one.
WriteOutcome write_new_file(const std::filesystem::path& path,
                            const std::vector<unsigned char>& bytes) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wbx"));
  if (!file) return path_exists(path) ? WriteOutcome::name_taken : WriteOutcome::failed;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  ok = std::fclose(file.release()) == 0 && ok;
  if (ok) return WriteOutcome::written;
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return WriteOutcome::failed;
}

std::string_view payload_of(std::string_view base64_data) {
  const std::size_t comma = base64_data.rfind(',');
  return comma == std::string_view::npos ? base64_data : base64_data.substr(comma + 1);
}

}  // namespace

std::string_view extension_for_mime(std::string_view mime_type) {
  if (mime_type == "image/png") return "png";
  if (mime_type == "image/gif") return "gif";
  if (mime_type == "image/webp") return "webp";
  if (mime_type == "video/mp4") return "mp4";
  if (mime_type == "video/webm") return "webm";
  if (mime_type.starts_with("video/")) return "mp4";
  return "jpg";
}

std::string media_file_name(std::int64_t unix_seconds, std::string_view extension, int choice) {
  std::string name = "lumera_" + std::to_string(unix_seconds);
  if (choice > 1) name += "_" + std::to_string(choice);
  name += ".";
  name += extension;
  return name;
}

std::optional<std::int64_t> system_unix_seconds() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  if (since_epoch.count() < 0) return std::nullopt;
  return std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
}

void MediaSaver::save(std::string_view base64_data, std::string_view mime_type) const {
  const auto& environment = environment_;
  const auto bytes = web::decode_base64(payload_of(base64_data));
  if (!bytes) return;
  const auto folder = environment.downloads_folder();
  if (!folder) return;
  const std::string_view extension = extension_for_mime(mime_type);
  const std::int64_t seconds = environment.unix_seconds().value_or(0);

  for (int choice = 1; choice <= max_name_choices; ++choice) {
    const auto path = *folder / media_file_name(seconds, extension, choice);
    switch (write_new_file(path, *bytes)) {
      case WriteOutcome::written:
        environment.open_folder(folder->string());
        return;
      case WriteOutcome::name_taken:
        continue;
      case WriteOutcome::failed:
        return;
    }
  }
}

}  // namespace lumera::services
