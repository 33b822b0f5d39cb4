/*
 * Checks UTF-8 well-formedness by walking the text one sequence at a time. Each lead byte sets the
 * sequence length and the range allowed for its second byte. All later bytes must be ordinary
 * continuation bytes from 0x80 to 0xBF.
 */
#include "web/utf8.hpp"

#include <cstddef>
#include <cstdint>

namespace lumera::web {

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    const auto lead = static_cast<std::uint8_t>(bytes[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead == 0xE0) {
      length = 3;
      low = 0xA0;  // below would be an overlong form
    } else if (lead == 0xED) {
      length = 3;
      high = 0x9F;  // above would be a surrogate
    } else if (lead >= 0xE1 && lead <= 0xEF) {
      length = 3;
    } else if (lead == 0xF0) {
      length = 4;
      low = 0x90;
    } else if (lead >= 0xF1 && lead <= 0xF3) {
      length = 4;
    } else if (lead == 0xF4) {
      length = 4;
      high = 0x8F;  // above would pass U+10FFFF
    } else {
      return false;
    }
    // A truncated sequence fails before any byte past the end is read.
    if (n - i < length) return false;
    const auto second = static_cast<std::uint8_t>(bytes[i + 1]);
    if (second < low || second > high) return false;
    for (std::size_t k = 2; k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(bytes[i + k]);
      if (next < 0x80 || next > 0xBF) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace lumera::web
