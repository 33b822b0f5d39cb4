#pragma once

#include <string>
#include <string_view>

namespace lumera::web {

// The byte sets whose members are written as %XX by URL parsing and serialising. Each set is a
// superset of the one before it in this list, except that the fragment set adds the backtick
// on its own; bytes at or above 0x80 belong to every set.
enum class PercentEncodeSet {
  c0_control,
  fragment,
  query,
  special_query,
  path,
  userinfo,
  component,
  form_urlencoded,
};

bool in_percent_encode_set(unsigned char byte, PercentEncodeSet set);

// Appends `bytes` to `out`, writing each byte of `set` as %XX with upper-case hex digits.
void append_percent_encoded(std::string& out, std::string_view bytes, PercentEncodeSet set);

// Replaces each %XX with the byte it names; a percent sign not followed by two hex digits stays.
std::string percent_decode(std::string_view bytes);

}  // namespace lumera::web
