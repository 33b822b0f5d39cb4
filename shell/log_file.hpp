#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string_view>

namespace lumera::shell {

// An append-only log file with a size limit. A line that would take the file past the limit
// first moves the current file aside as "<name>.old" (replacing an older one), so the log keeps
// the latest records and never grows without bound.
class LogFile {
 public:
  LogFile(std::filesystem::path path, std::uint64_t max_bytes);

  // Appends one line (a line feed is added). Failures are ignored: logging never stops the program.
  void append_line(std::string_view line);

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::uint64_t max_bytes_;
  std::mutex mutex_;
};

}  // namespace lumera::shell
