#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumera::web {

// Turns a UTF-8 domain into its ASCII form the way a browser does before looking it up: UTS #46
// non-transitional processing (so ß and ς stay distinct letters), letters lower-cased, each
// label holding other than ASCII written as punycode with the xn-- prefix. Domains of ASCII labels
// are only lower-cased: hyphen placement and DNS lengths are not checked there, and characters
// outside the STD3 rules (such as an underscore) are kept. Other domains go through libidn2,
// whose IDNA2008 label rules are stricter than a browser's in a few rare cases, which are then
// refused: symbols such as emoji (also as xn-- labels), a hyphen at either end of a label or in
// its third and fourth place, labels longer than 63 bytes, and some ASCII punctuation next to
// non-ASCII letters. Empty when the domain is not valid, or when the result would be empty.
std::optional<std::string> domain_to_ascii(std::string_view domain);

}  // namespace lumera::web
