/*
 * Appends lines to a log file under a mutex, keeping it near max_bytes by renaming it to the same
 * path plus ".old" before an append would pass the limit.
 */
#include "shell/log_file.hpp"

#include <fstream>
#include <string>
#include <system_error>

namespace lumera::shell {

LogFile::LogFile(std::filesystem::path path, std::uint64_t max_bytes)
    : path_(std::move(path)), max_bytes_(max_bytes) {}

void LogFile::append_line(std::string_view line) {
  std::lock_guard lock(mutex_);
  // A line is cut to max_bytes minus one so that it fits with its newline: with a limit of 100, a
  // 150-byte line keeps 99 bytes. A limit of 0 leaves only the newline.
  std::string record(line.substr(0, max_bytes_ > 0 ? max_bytes_ - 1 : 0));
  record.push_back('\n');

  std::error_code error;
  if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), error);
  const auto current = std::filesystem::file_size(path_, error);
  // When the file does not exist yet, its size cannot be read and no rename happens. With 950
  // bytes already written, a 100-byte record and a limit of 1000, the file is moved aside first.
  if (!error && current + record.size() > max_bytes_) {
    auto old = path_;
    old += ".old";
    std::filesystem::rename(path_, old, error);
  }
  std::ofstream file(path_, std::ios::binary | std::ios::app);
  file.write(record.data(), static_cast<std::streamsize>(record.size()));
}

}  // namespace lumera::shell
