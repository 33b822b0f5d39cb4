/*
 * Decides which bytes each percent-encode set holds, writes those bytes as escapes, and reverses
 * the encoding. in_percent_encode_set builds most sets by adding their own characters to a smaller
 * set through a recursive call. Because of this, every set holds all bytes outside printable
 * ASCII. append_percent_encoded asks about one byte at a time, while percent_decode works on its
 * own.
 */
#include "web/percent_encoding.hpp"

#include "web/ascii.hpp"

namespace lumera::web {

bool in_percent_encode_set(unsigned char byte, PercentEncodeSet set) {
  // Bytes below 0x20, DEL and every byte from 0x80 up belong to every set, which is why c0_control
  // adds nothing more.
  if (byte < 0x20 || byte > 0x7E) return true;
  const char c = static_cast<char>(byte);
  switch (set) {
    case PercentEncodeSet::c0_control:
      return false;
    case PercentEncodeSet::fragment:
      return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case PercentEncodeSet::query:
      return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
    case PercentEncodeSet::special_query:
      return c == '\'' || in_percent_encode_set(byte, PercentEncodeSet::query);
    case PercentEncodeSet::path:
      return c == '?' || c == '`' || c == '{' || c == '}' ||
             in_percent_encode_set(byte, PercentEncodeSet::query);
    case PercentEncodeSet::userinfo:
      // The range from '[' to '^' covers the left bracket, the backslash, the right bracket and
      // the caret.
      return c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || (c >= '[' && c <= '^') ||
             c == '|' || in_percent_encode_set(byte, PercentEncodeSet::path);
    case PercentEncodeSet::component:
      // The range from '$' to '&' covers the dollar sign, the percent sign and the ampersand.
      return (c >= '$' && c <= '&') || c == '+' || c == ',' ||
             in_percent_encode_set(byte, PercentEncodeSet::userinfo);
    case PercentEncodeSet::form_urlencoded:
      // The range from the apostrophe to ')' covers the apostrophe and both parentheses.
      return c == '!' || (c >= '\'' && c <= ')') || c == '~' ||
             in_percent_encode_set(byte, PercentEncodeSet::component);
  }
  // Reached only for a value outside the enumerators, and such a value encodes every byte.
  return true;
}

void append_percent_encoded(std::string& out, std::string_view bytes, PercentEncodeSet set) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (in_percent_encode_set(byte, set)) {
      append_percent_escape(out, byte);
    } else {
      out.push_back(c);
    }
  }
}

std::string percent_decode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The i + 2 < size test keeps both hex digits inside the input. A trailing "%" or "%4" is
    // therefore copied as it stands, and so is "%zz".
    if (bytes[i] == '%' && i + 2 < bytes.size() && is_ascii_hex_digit(bytes[i + 1]) &&
        is_ascii_hex_digit(bytes[i + 2])) {
      // The two digit values combine as high * 16 + low. For example, %4A gives 4 * 16 + 10 = 74.
      out.push_back(
          static_cast<char>(hex_digit_value(bytes[i + 1]) * 16 + hex_digit_value(bytes[i + 2])));
      i += 2;
    } else {
      out.push_back(bytes[i]);
    }
  }
  return out;
}

}  // namespace lumera::web
