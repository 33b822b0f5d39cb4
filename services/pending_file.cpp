#include "services/pending_file.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace lumera::services {
namespace {

// A hidden name for the file while it is written, on file systems that cannot hold a file
// without a name.
std::string temporary_name() {
  unsigned char random[8] = {};
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    const auto fallback =
        static_cast<unsigned long>(getpid()) ^ static_cast<unsigned long>(time(nullptr));
    std::memcpy(random, &fallback, std::min(sizeof fallback, sizeof random));
  }
  std::string name = ".lumera-";
  char hex[3];
  for (const unsigned char byte : random) {
    std::snprintf(hex, sizeof hex, "%02x", byte);
    name += hex;
  }
  return name + ".part";
}

}  // namespace

std::optional<PendingFile> PendingFile::create(const std::filesystem::path& folder) {
  const int unnamed = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  if (unnamed >= 0) return PendingFile(unnamed, folder, {});
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return std::nullopt;
  const auto path = folder / temporary_name();
  const int named = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
  if (named < 0) return std::nullopt;
  return PendingFile(named, folder, path);
}

PendingFile::PendingFile(int descriptor, std::filesystem::path folder,
                         std::filesystem::path temporary_path)
    : descriptor_(descriptor),
      folder_(std::move(folder)),
      temporary_path_(std::move(temporary_path)) {}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : descriptor_(other.descriptor_),
      folder_(std::move(other.folder_)),
      temporary_path_(std::move(other.temporary_path_)) {
  other.descriptor_ = -1;
  other.temporary_path_.clear();
}

PendingFile::~PendingFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
  if (!temporary_path_.empty()) ::unlink(temporary_path_.c_str());
}

bool PendingFile::write(std::span<const unsigned char> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

bool PendingFile::clear() {
  return ::ftruncate(descriptor_, 0) == 0 && ::lseek(descriptor_, 0, SEEK_SET) == 0;
}

PendingFile::Naming PendingFile::give_name(const std::string& name) {
  const auto target = folder_ / name;
  // A link fails when the name is taken, so a file already there, even one made a moment
  // ago by another save, is never replaced.
  int linked = -1;
  if (temporary_path_.empty()) {
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor_);
    linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW);
  } else {
    linked = ::link(temporary_path_.c_str(), target.c_str());
  }
  if (linked != 0) return errno == EEXIST ? Naming::name_taken : Naming::failed;
  const bool closed = ::close(descriptor_) == 0;
  descriptor_ = -1;
  if (!closed) {
    // The data may not all have reached the disk: take the name back rather than keep a
    // damaged file under it.
    ::unlink(target.c_str());
    return Naming::failed;
  }
  return Naming::named;
}

}  // namespace lumera::services
