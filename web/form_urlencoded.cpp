/*
 * Parses and writes application/x-www-form-urlencoded text. Parsing cuts the input into pieces at
 * ampersands, then cuts each piece at its first equals sign, and decodes both halves through
 * decode_component. Writing encodes each name and value through append_encoded_component and joins
 * the pairs with ampersands.
 */
#include "web/form_urlencoded.hpp"

#include "web/percent_encoding.hpp"
#include "web/utf8_replacement.hpp"

namespace lumera::web {
namespace {

// Plus signs become spaces before percent-decoding, so an encoded %2B still decodes to a literal
// plus. The decoded bytes then go through UTF-8 repair.
std::string decode_component(std::string_view text) {
  std::string with_spaces(text);
  for (char& c : with_spaces) {
    if (c == '+') c = ' ';
  }
  return replace_invalid_utf8(percent_decode(with_spaces));
}

void append_encoded_component(std::string& out, std::string_view text) {
  for (const char c : text) {
    if (c == ' ') {
      out.push_back('+');
    } else {
      // Each byte is encoded on its own. Spaces are handled above because the form set holds the
      // space and would otherwise write it as %20.
      append_percent_encoded(out, std::string_view(&c, 1), PercentEncodeSet::form_urlencoded);
    }
  }
}

}  // namespace

std::vector<FormPair> parse_form_urlencoded(std::string_view input) {
  std::vector<FormPair> pairs;
  while (!input.empty()) {
    const std::size_t ampersand = input.find('&');
    const std::string_view piece = input.substr(0, ampersand);
    // With no ampersand left, the piece is the rest of the input and the loop ends after it.
    input = ampersand == std::string_view::npos ? std::string_view{} : input.substr(ampersand + 1);
    // Empty pieces, as in a&&b or a trailing ampersand, give no pair.
    if (piece.empty()) continue;
    const std::size_t equals = piece.find('=');
    const std::string_view name = piece.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view{} : piece.substr(equals + 1);
    // Example: a+b=1%202 gives the name "a b" and the value "1 2".
    pairs.emplace_back(decode_component(name), decode_component(value));
  }
  return pairs;
}

std::string serialize_form_urlencoded(const std::vector<FormPair>& pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) {
    // A pair whose name and value are both empty is still written as "=", which parses back to one
    // such pair.
    if (!out.empty()) out.push_back('&');
    append_encoded_component(out, name);
    out.push_back('=');
    append_encoded_component(out, value);
  }
  return out;
}

}  // namespace lumera::web
