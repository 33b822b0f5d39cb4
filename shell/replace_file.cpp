#include "shell/replace_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <random>
#include <string>
#include <system_error>

namespace lumera::shell {
namespace {

// As many links as the kernel itself follows before it reports a loop (ELOOP).
constexpr int kMaxLinkHops = 40;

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

// The file that writing through `path` would reach: `path` itself unless it is a symbolic
// link, else the end of its chain of links, whether or not that exists. A relative link is
// read against the folder of the link. Nothing for a loop or an unreadable link.
std::optional<std::filesystem::path> final_target(std::filesystem::path path) {
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    if (error && error != std::errc::no_such_file_or_directory) return std::nullopt;
    if (!std::filesystem::is_symlink(status)) return path;
    auto target = std::filesystem::read_symlink(path, error);
    if (error) return std::nullopt;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return std::nullopt;
}

std::filesystem::path temporary_sibling(const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  std::random_device entropy;
  auto name = target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
              std::to_string(counter++) + "-" + std::to_string(entropy());
  return target.parent_path() / name;
}

}  // namespace

bool replace_file_contents(const std::filesystem::path& path, std::string_view bytes) {
  const auto target = final_target(path);
  if (!target) return false;
  // The new file is made beside the file it replaces, so that the rename stays on one file
  // system and the link, if any, keeps pointing at it.
  const auto temporary = temporary_sibling(*target);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  struct stat existing {};
  bool ok = true;
  if (::stat(target->c_str(), &existing) == 0) {
    // fchmod is not narrowed by the umask, so the old bits come back exactly.
    ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
  }
  ok = ok && write_all(fd, bytes) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!ok || !closed || ::rename(temporary.c_str(), target->c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace lumera::shell
