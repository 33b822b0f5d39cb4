#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace lumera::web {

// Decodes strict Base64: the standard alphabet (A-Z, a-z, 0-9, + and /), a length that is a
// multiple of four, padding only as one or two trailing equals signs where the data ends, and
// no set bits left over in the last character. Anything else, whitespace and the URL-safe
// alphabet included, is refused. The empty text decodes to no bytes.
std::optional<std::vector<unsigned char>> decode_base64(std::string_view text);

// The same decoding into `out`, resized to the decoded length and reusing its storage when that
// is large enough, for callers that decode repeatedly. On false the content of `out` is
// unspecified.
bool decode_base64_into(std::string_view text, std::vector<unsigned char>& out);

}  // namespace lumera::web
