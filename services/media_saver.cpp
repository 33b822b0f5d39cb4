/*
 * Saves media that a page sends as a data URL, either whole or in pieces. MediaSaver::begin
 * resolves the downloads folder, creates an unnamed pending file there and wraps both in a
 * MediaDownload. MediaDownload::write restarts at each comma and feeds the Base64 text to the
 * streaming decoder, which passes the decoded bytes to the file. finish checks that the decoder
 * ended cleanly and then names the file, trying numbered names when one is taken. save runs begin,
 * one write and finish, then opens the folder; a streamed caller opens it itself. A failed write
 * sets write_failed_, and every later piece is ignored.
 */
#include "services/media_saver.hpp"

#include <chrono>

namespace lumera::services {
namespace {

// Enough to get past any burst of saves within one second; beyond it the save is dropped.
constexpr int max_name_choices = 1000;

}  // namespace

std::string_view extension_for_mime(std::string_view mime_type) {
  if (mime_type == "image/png") return "png";
  if (mime_type == "image/gif") return "gif";
  if (mime_type == "image/webp") return "webp";
  if (mime_type == "video/mp4") return "mp4";
  if (mime_type == "video/webm") return "webm";
  // This check comes after the exact video types, so video/webm keeps webm, while any other video
  // subtype, such as video/quicktime, falls back to mp4.
  if (mime_type.starts_with("video/")) return "mp4";
  return "jpg";
}

std::string media_file_name(std::int64_t unix_seconds, std::string_view extension, int choice) {
  std::string name = "lumera_" + std::to_string(unix_seconds);
  // Choice 1 has no suffix: seconds 1700000000 with png give lumera_1700000000.png, and choice 2
  // gives lumera_1700000000_2.png.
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

MediaDownload::MediaDownload(std::optional<PendingFile> file, std::filesystem::path folder,
                             std::string_view extension,
                             std::function<std::optional<std::int64_t>()> unix_seconds)
    : file_(std::move(file)),
      folder_(std::move(folder)),
      extension_(extension),
      unix_seconds_(std::move(unix_seconds)) {}

void MediaDownload::write(std::string_view piece) {
  if (!file_ || write_failed_) return;
  // Only the text after the last comma is the payload: a comma starts it over, and whatever
  // came before (the data URL's header, or text that was not Base64) no longer counts.
  if (const std::size_t comma = piece.rfind(','); comma != std::string_view::npos) {
    decoder_.reset();
    if (!file_->clear()) write_failed_ = true;
    piece.remove_prefix(comma + 1);
  }
  if (write_failed_) return;
  decoder_.feed(piece, [this](std::span<const unsigned char> bytes) {
    if (file_->write(bytes)) return true;
    write_failed_ = true;
    return false;
  });
}

std::optional<std::filesystem::path> MediaDownload::finish() {
  // Moving the file out and resetting file_ makes any later write or second finish do nothing.
  auto file = std::move(file_);
  file_.reset();
  if (!file || write_failed_ || !decoder_.complete()) return std::nullopt;
  const std::int64_t seconds = unix_seconds_().value_or(0);
  for (int choice = 1; choice <= max_name_choices; ++choice) {
    switch (file->give_name(media_file_name(seconds, extension_, choice))) {
      case PendingFile::Naming::named:
        return folder_;
      case PendingFile::Naming::name_taken:
        continue;
      case PendingFile::Naming::failed:
        return std::nullopt;
    }
  }
  // Every name choice was taken, so the save is dropped.
  return std::nullopt;
}

MediaDownload MediaSaver::begin(std::string_view mime_type) const {
  const auto folder = environment_.downloads_folder();
  return MediaDownload(folder ? PendingFile::create(*folder) : std::nullopt,
                       folder.value_or(std::filesystem::path()), extension_for_mime(mime_type),
                       environment_.unix_seconds);
}

void MediaSaver::open_folder(const std::filesystem::path& folder) const {
  environment_.open_folder(folder.string());
}

void MediaSaver::save(std::string_view base64_data, std::string_view mime_type) const {
  auto download = begin(mime_type);
  download.write(base64_data);
  if (const auto folder = download.finish()) open_folder(*folder);
}

}  // namespace lumera::services
