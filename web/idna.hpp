#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumera::web {

// Turns a UTF-8 domain into its ASCII form the way a browser does before looking it up: UTS #46
// non-transitional processing (so ß and ς stay distinct letters), letters lower-cased, each
// label holding other than ASCII written as punycode with the xn-- prefix, and xn-- labels
// checked to decode to a valid label. As in a browser, hyphen placement and DNS lengths are not
// checked and characters outside the STD3 rules (such as an underscore) are kept, while the
// bidirectional rules and the rules for zero-width joiners apply. Domains of plain ASCII labels
// are only lower-cased. Empty when the domain is not valid, or when the result would be empty.
std::optional<std::string> domain_to_ascii(std::string_view domain);

}  // namespace lumera::web
