#pragma once

#include <cstdint>
#include <string>

namespace lumera::web {

// A semantic version. Its text form is major.minor.patch, then "-pre" and "+build"
// when those parts are present.
struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;
  std::string build;

  std::string to_string() const;
};

}  // namespace lumera::web
