#pragma once

#include <cstdio>
#include <cstdlib>

namespace lumera::fuzz {

// Stops the run when a property of the code under test does not hold. Aborting is what the
// fuzzer records as a finding, and what makes the replay of a stored input fail.
inline void require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

}  // namespace lumera::fuzz
