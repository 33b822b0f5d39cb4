#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumera::web {

// One name-value pair of an application/x-www-form-urlencoded text, decoded to UTF-8.
using FormPair = std::pair<std::string, std::string>;

// Splits at ampersands (skipping empty pieces), then at the first equals sign of each piece
// (a piece without one is a name with an empty value); plus signs become spaces before
// percent-decoding, and decoded bytes that are not UTF-8 become U+FFFD.
std::vector<FormPair> parse_form_urlencoded(std::string_view input);

// Writes each pair as name=value joined by ampersands: spaces as plus signs, every byte other
// than ASCII letters, digits and * - . _ as %XX.
std::string serialize_form_urlencoded(const std::vector<FormPair>& pairs);

}  // namespace lumera::web
