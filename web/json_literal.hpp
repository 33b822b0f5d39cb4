#pragma once

#include <string>
#include <string_view>

namespace lumera::web {

// The text as a JSON string literal, quotes included, that is also safe to place inside a
// script's source: besides the quote, the backslash and the control characters, the line and
// paragraph separators U+2028 and U+2029 are escaped, since older script engines end a string
// at them. Ill-formed UTF-8 becomes U+FFFD.
std::string json_string_literal(std::string_view utf8_text);

}  // namespace lumera::web
