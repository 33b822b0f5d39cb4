/*
 * Returns valid text unchanged in one pass. Otherwise it rebuilds the text, copying each
 * well-formed sequence and writing U+FFFD once in place of each maximal ill-formed subpart.
 */
#include "web/utf8_replacement.hpp"

#include "web/utf8.hpp"

namespace lumera::web {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// The length of the well-formed sequence that starts at `index`, or 0 with `consumed` set to the
// length of the maximal ill-formed subpart there.
std::size_t well_formed_length(std::string_view bytes, std::size_t index, std::size_t& consumed) {
  const auto lead = static_cast<unsigned char>(bytes[index]);
  std::size_t needed = 0;
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
  } else {
    // A byte that cannot start a sequence is replaced on its own.
    consumed = 1;
    return 0;
  }
  std::size_t seen = 0;
  while (seen < needed) {
    const std::size_t at = index + 1 + seen;
    if (at >= bytes.size()) break;
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte < lower || byte > upper) break;
    // Only the byte right after the lead has a narrowed range.
    lower = 0x80;
    upper = 0xBF;
    ++seen;
  }
  if (seen == needed) return needed + 1;
  // For bytes E0 A0 41, the 41 stops the loop with one byte seen, so two bytes become one U+FFFD
  // and 'A' is kept.
  consumed = seen + 1;
  return 0;
}

}  // namespace

std::string replace_invalid_utf8(std::string_view bytes) {
  // Well-formed text skips the byte-by-byte rebuild.
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  // The slack allows for replacements, which are longer than the bytes they stand in for.
  out.reserve(bytes.size() + 8);
  std::size_t index = 0;
  while (index < bytes.size()) {
    std::size_t consumed = 0;
    const std::size_t length = well_formed_length(bytes, index, consumed);
    if (length > 0) {
      out.append(bytes.substr(index, length));
      index += length;
    } else {
      out.append(replacement_character);
      index += consumed;
    }
  }
  return out;
}

}  // namespace lumera::web
