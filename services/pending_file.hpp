#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace lumera::services {

// A file being written in a folder without a name anyone can see yet. It gets its name only
// once it is whole, and never takes the name of a file already there; a pending file that is
// dropped, or whose program ends, leaves nothing behind.
class PendingFile {
 public:
  enum class Naming { named, name_taken, failed };

  // Creates the file in `folder`; empty when that fails (no such folder, no access).
  static std::optional<PendingFile> create(const std::filesystem::path& folder);

  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&&) = delete;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile();

  // Appends bytes; false when they could not all be written (disk full, size limit).
  bool write(std::span<const unsigned char> bytes);
  // Empties the file, to start its content over.
  bool clear();
  // Gives the file the name `name` in its folder, unless something of that name exists.
  Naming give_name(const std::string& name);

 private:
  PendingFile(int descriptor, std::filesystem::path folder, std::filesystem::path temporary_path);

  int descriptor_ = -1;
  std::filesystem::path folder_;
  // Where the file lives until it is named, on file systems without unnamed files; empty when
  // the file has no name at all until then.
  std::filesystem::path temporary_path_;
};

}  // namespace lumera::services
