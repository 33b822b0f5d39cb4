/*
 * Checks parse_form_urlencoded and serialize_form_urlencoded as pure functions between query text
 * and ordered FormPair lists, pinning edge cases of splitting, decoding and encoding.
 */
#include "web/form_urlencoded.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lumera::web::FormPair;
using lumera::web::parse_form_urlencoded;
using lumera::web::serialize_form_urlencoded;

TEST(FormUrlencoded, ParsesPairs) {
  // Empty segments are skipped and a missing '=' gives an empty value. Only the first '=' splits.
  // '+' becomes a space before percent-decoding, so %2B stays a plus. Malformed escapes are kept
  // literally, and an invalid UTF-8 byte becomes U+FFFD.
  const std::vector<std::pair<std::string, std::vector<FormPair>>> cases = {
      {"", {}},
      {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
      {"&&a=1&", {{"a", "1"}}},
      {"flag&=v&k=", {{"flag", ""}, {"", "v"}, {"k", ""}}},
      {"a=b=c", {{"a", "b=c"}}},
      {"a+b=c+d%2B", {{"a b", "c d+"}}},
      {"u=https%3A%2F%2Fx.example%2F%3Fa%3D1%26b%3D2", {{"u", "https://x.example/?a=1&b=2"}}},
      {"bad=%zz%2", {{"bad", "%zz%2"}}},
      {"n=%C3%BC&m=%FF", {{"n", "ü"}, {"m", "\xEF\xBF\xBD"}}},
  };
  for (const auto& [text, pairs] : cases) {
    EXPECT_EQ(parse_form_urlencoded(text), pairs) << text;
  }
}

TEST(FormUrlencoded, SerialisesWithPlusForSpaceAndEncodesAllButUnreservedBytes) {
  EXPECT_EQ(serialize_form_urlencoded({}), "");
  EXPECT_EQ(serialize_form_urlencoded({{"flag", ""}, {"", ""}}), "flag=&=");
  EXPECT_EQ(serialize_form_urlencoded({{"a b", "c+d&e=f"}}), "a+b=c%2Bd%26e%3Df");
  // Only '*', '-', '.', '_' and ASCII letters and digits stay as they are; every other byte is
  // percent-encoded in upper-case hex.
  EXPECT_EQ(serialize_form_urlencoded({{"keep", "*-._AZaz09"}, {"enc", "!'()~/:?#"}}),
            "keep=*-._AZaz09&enc=%21%27%28%29%7E%2F%3A%3F%23");
  EXPECT_EQ(serialize_form_urlencoded({{"ü", "😀"}}), "%C3%BC=%F0%9F%98%80");
}

}  // namespace
