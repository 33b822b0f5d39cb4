#pragma once

#include <filesystem>

namespace lumera::testing {

// A new, empty folder of one test's own, removed with everything in it when the test ends,
// also when the test left parts of it without write permission.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace lumera::testing
