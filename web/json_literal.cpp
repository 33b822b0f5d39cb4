#include "web/json_literal.hpp"

#include "web/utf8_replacement.hpp"

namespace lumera::web {
namespace {

void append_unicode_escape(std::string& out, unsigned code) {
  constexpr char digits[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(digits[(code >> shift) & 0xF]);
}

}  // namespace

std::string json_string_literal(std::string_view utf8_text) {
  const std::string text = replace_invalid_utf8(utf8_text);
  std::string out;
  // Room for the unchanged case, the text plus two quotes; escapes grow the string past this.
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    switch (byte) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\b':
        out += "\\b";
        continue;
      case '\f':
        out += "\\f";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      default:
        break;
    }
    if (byte < 0x20) {
      append_unicode_escape(out, byte);
    } else if (byte == 0xE2 && i + 2 < text.size() && text[i + 1] == '\x80' &&
               (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
      // U+2028 and U+2029 are E2 80 A8 and E2 80 A9 in UTF-8.
      append_unicode_escape(out, text[i + 2] == '\xA8' ? 0x2028 : 0x2029);
      // Skips the two continuation bytes that the escape already stands for.
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace lumera::web
