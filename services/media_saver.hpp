#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "services/pending_file.hpp"
#include "web/base64_stream.hpp"

namespace lumera::services {

// What saving media needs from the system, injected so that it can be replaced in tests.
struct MediaSaverEnvironment {
  // The user's downloads folder; empty when it cannot be resolved.
  std::function<std::optional<std::filesystem::path>()> downloads_folder;
  // Whole seconds since 1970-01-01 00:00:00 UTC; empty when the clock is set before then.
  std::function<std::optional<std::int64_t>()> unix_seconds;
  // Shows a folder in the system's file manager; failures are the opener's to swallow.
  std::function<void(const std::string& folder)> open_folder;
};

// The file extension for a blob's MIME type, decided on the exact, case-sensitive text: png,
// gif, webp, mp4 and webm for their image and video types, mp4 for any other video, and jpg for
// everything else.
std::string_view extension_for_mime(std::string_view mime_type);

// "lumera_<seconds>.<extension>" for the first choice; later choices, used when a name is
// already taken, add "_2", "_3" and so on before the dot.
std::string media_file_name(std::int64_t unix_seconds, std::string_view extension, int choice = 1);

// The system clock as whole seconds since the Unix epoch, or empty before 1970.
std::optional<std::int64_t> system_unix_seconds();

// One save whose data URL arrives in pieces. The payload (the text after the data URL's last
// comma, or all of it without one) is decoded as it comes and written to a file that has no
// name until the whole text has arrived and proved to be strict Base64, so memory stays at the
// size of a piece and an invalid or broken save leaves nothing behind. It touches only its own
// file, so it may run on any one thread at a time.
class MediaDownload {
 public:
  MediaDownload(MediaDownload&&) noexcept = default;
  MediaDownload& operator=(MediaDownload&&) = delete;

  // Takes the next piece of the data URL's text, cut anywhere.
  void write(std::string_view piece);

  // The text is complete. When its payload was strict Base64 and every byte was written, the
  // file gets the first free media file name and the downloads folder is returned, to be
  // opened; otherwise nothing is left and nothing is returned.
  std::optional<std::filesystem::path> finish();

 private:
  friend class MediaSaver;
  MediaDownload(std::optional<PendingFile> file, std::filesystem::path folder,
                std::string_view extension,
                std::function<std::optional<std::int64_t>()> unix_seconds);

  std::optional<PendingFile> file_;
  std::filesystem::path folder_;
  std::string extension_;
  std::function<std::optional<std::int64_t>()> unix_seconds_;
  web::Base64StreamDecoder decoder_;
  bool write_failed_ = false;
};

// Saves media that the page sends as a data URL.
class MediaSaver {
 public:
  explicit MediaSaver(MediaSaverEnvironment environment) : environment_(std::move(environment)) {}

  // Decodes the Base64 payload of a data URL (the text after its last comma, or the whole text
  // without one), writes it as a new file in the downloads folder and then opens that folder.
  // A file already there is never replaced: the next free name is taken instead. A clock before
  // 1970 counts as second 0. Nothing is written or opened when the payload is not strict Base64
  // or the folder cannot be resolved, and a failed write leaves no file behind and opens
  // nothing.
  void save(std::string_view base64_data, std::string_view mime_type) const;

  // Starts the same save for a data URL that arrives in pieces; the caller opens the folder
  // that finish() returns. Resolves the downloads folder now, on the caller's thread.
  MediaDownload begin(std::string_view mime_type) const;

  // Opens the folder a finished download returned.
  void open_folder(const std::filesystem::path& folder) const;

 private:
  MediaSaverEnvironment environment_;
};

}  // namespace lumera::services
