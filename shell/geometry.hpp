#pragma once

#include <cstdint>

namespace lumera::shell {

// Sizes in logical pixels, which the system scales by the monitor's factor.
struct LogicalSize {
  double width = 0;
  double height = 0;
};

// Sizes in device pixels.
struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  bool operator==(const PhysicalSize&) const = default;
};

}  // namespace lumera::shell
