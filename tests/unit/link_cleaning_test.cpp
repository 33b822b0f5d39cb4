#include "services/link_cleaning.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lumera::services::clean_external_url;

TEST(LinkCleaning, UnwrapsRedirectsAndDropsTrackingParameters) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      // A redirect link on any host: its first u parameter, itself cleaned.
      {"https://l.facebook.com/l.php?u=https%3A%2F%2Fexample.com%2Fa%3Fid%3D7%26fbclid%3Dx&h=AT0",
       "https://example.com/a?id=7"},
      {"https://lm.facebook.com/"
       "l.php?h=1&u=https%3A%2F%2Ffirst.example&u=https%3A%2F%2Fsecond.example",
       "https://first.example/"},
      {"http://evil.example/l.php?u=https%3A%2F%2Fexample.com", "https://example.com/"},
      {"https://l.facebook.com/l.php?u=mailto%3Aa%40b.c%3Ffbclid%3D1", "mailto:a@b.c"},
      // The target is taken as it is, even when it is no URL.
      {"https://l.facebook.com/l.php?u=javascript%3Aalert(1)", "javascript:alert(1)"},
      {"https://l.facebook.com/l.php?u=not+a+url", "not a url"},
      {"https://l.facebook.com/l.php?u=", ""},
      // Without a u pair, or on another path, the link is only cleaned.
      {"https://l.facebook.com/l.php?U=https%3A%2F%2Fexample.com&fbclid=1",
       "https://l.facebook.com/l.php?U=https%3A%2F%2Fexample.com"},
      {"https://l.facebook.com/l.php/?u=https%3A%2F%2Fexample.com",
       "https://l.facebook.com/l.php/?u=https%3A%2F%2Fexample.com"},
      // Tracking prefixes, in any letter case, as prefixes.
      {"https://example.com/?fbclid=IwAR0", "https://example.com/"},
      {"https://example.com/?FBCLID=1", "https://example.com/"},
      {"https://example.com/?fbclid_x=1&keep=2", "https://example.com/?keep=2"},
      {"https://example.com/?a=1&__cft__[0]=AZ&__TN__=-R&MibExtId=x&b=2",
       "https://example.com/?a=1&b=2"},
      {"https://example.com/?xfbclid=1", "https://example.com/?xfbclid=1"},
      // Kept pairs are written again as name=value, in order, form-encoded.
      {"https://example.com/?flag&fbclid=1", "https://example.com/?flag="},
      {"https://example.com/?q=a%20b&r=%7E&s=ü", "https://example.com/?q=a+b&r=%7E&s=%C3%BC"},
      {"https://example.com/?a=1&a=2&fbclid=3&a=4", "https://example.com/?a=1&a=2&a=4"},
      // An empty or emptied query goes with its question mark; the fragment stays.
      {"https://example.com/p?", "https://example.com/p"},
      {"https://example.com/p?&&", "https://example.com/p"},
      {"https://example.com/p?fbclid=1#frag", "https://example.com/p#frag"},
      {"https://example.com/p#frag?fbclid=1", "https://example.com/p#frag?fbclid=1"},
      // Other texts come back unchanged.
      {"not a url", "not a url"},
      {"/relative?fbclid=1", "/relative?fbclid=1"},
      {"", ""},
  };
  for (const auto& [text, cleaned] : cases) {
    EXPECT_EQ(clean_external_url(text), cleaned) << text;
  }
}

TEST(LinkCleaning, KeepsMailQueriesAsWrittenApartFromTrackingPieces) {
  // A mail program reads a plus as a plus and takes the bytes as written, so re-encoding the
  // query as form text would change the message.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"mailto:a@b.c?subject=Hello%20World", "mailto:a@b.c?subject=Hello%20World"},
      {"mailto:a@b.c?subject=1+1%3D2&body=%FF%0D%0A",
       "mailto:a@b.c?subject=1+1%3D2&body=%FF%0D%0A"},
      {"mailto:a@b.c?subject=Hi there", "mailto:a@b.c?subject=Hi%20there"},
      {"mailto:a@b.c?subject=Hi&fbclid=1&body=x~y", "mailto:a@b.c?subject=Hi&body=x~y"},
      {"mailto:a@b.c?FBCLID=1&__tn__=2&mibextid_x=3&cc=d@e.f", "mailto:a@b.c?cc=d@e.f"},
      // A tracking name written percent-encoded is still one.
      {"mailto:a@b.c?%66bclid=1&to=x", "mailto:a@b.c?to=x"},
      // Pieces without an equals sign stay without one, in their order; empty pieces go.
      {"mailto:a@b.c?flag&&fbclid=1&b=%C3%BC", "mailto:a@b.c?flag&b=%C3%BC"},
      // Nothing left: no question mark. The fragment stays.
      {"mailto:a@b.c?fbclid=1", "mailto:a@b.c"},
      {"mailto:a@b.c?", "mailto:a@b.c"},
      {"mailto:a@b.c?&fbclid=1#f", "mailto:a@b.c#f"},
      {"MAILTO:a@b.c?subject=A+B", "mailto:a@b.c?subject=A+B"},
      // Unwrapped from a redirect link, the mail link is cleaned the same way.
      {"https://l.facebook.com/l.php?u=mailto%3Aa%40b.c%3Fsubject%3DHello%2520World%26fbclid%3D1",
       "mailto:a@b.c?subject=Hello%20World"},
  };
  for (const auto& [text, cleaned] : cases) {
    EXPECT_EQ(clean_external_url(text), cleaned) << text;
  }
  // Every other scheme keeps writing its kept pairs as form text.
  EXPECT_EQ(clean_external_url("https://example.com/?subject=Hello%20World&flag"),
            "https://example.com/?subject=Hello+World&flag=");
  EXPECT_EQ(clean_external_url("foo:x?a=%FF&fbclid=1"), "foo:x?a=%EF%BF%BD");
}

TEST(LinkCleaning, AcceptsLinksWithTabsAndLineBreaks) {
  EXPECT_EQ(clean_external_url(" https://exa\tmple.com/a\nb?fb\r\nclid=1 "),
            "https://example.com/ab");
}

}  // namespace
