#pragma once

#include <string>
#include <string_view>

namespace lumera::web {

// The text with every ill-formed UTF-8 sequence replaced by U+FFFD, one replacement per maximal
// ill-formed subpart, as a browser's UTF-8 decoder does. Well-formed text comes back unchanged.
std::string replace_invalid_utf8(std::string_view bytes);

}  // namespace lumera::web
