#include "web/url.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using lumera::web::Url;

struct ParseCase {
  std::string input;
  std::optional<std::string> base;
  std::optional<std::string> href;  // empty when parsing must fail
};

std::optional<std::string> parsed_href(const ParseCase& c) {
  std::optional<Url> base;
  if (c.base) base = Url::parse(*c.base);
  const auto url = Url::parse(c.input, base ? &*base : nullptr);
  if (!url) return std::nullopt;
  return url->href();
}

TEST(Url, ParsesAndSerialisesLikeABrowser) {
  const std::vector<ParseCase> cases = {
      {"https://m.facebook.com", {}, "https://m.facebook.com/"},
      {"HTTPS://User:Pa%20ss@WWW.Example.COM:443/a/./b/../c?q=1#f",
       {},
       "https://User:Pa%20ss@www.example.com/a/c?q=1#f"},
      {"  https:\\\\exa\tmple.com\\p\n?x \r#y  ", {}, "https://example.com/p?x%20#y"},
      {"http://example.com:8080", {}, "http://example.com:8080/"},
      {"https://example.com:65536/", {}, {}},
      {"https://ex ample.com/", {}, {}},
      {"http://0xC0.0250.1/", {}, "http://192.168.0.1/"},
      {"http://1.2.3.256/", {}, {}},
      {"http://[0:0:0:0:0:FFFF:192.168.0.1]/", {}, "http://[::ffff:c0a8:1]/"},
      {"http://[1::2::3]/", {}, {}},
      {"https://MÜNCHEN.de/", {}, "https://xn--mnchen-3ya.de/"},
      {"https://m%C3%BCnchen.de/", {}, "https://xn--mnchen-3ya.de/"},
      {"https://faß.de/", {}, "https://xn--fa-hia.de/"},
      {"https://exa%2Fmple.com/", {}, {}},
      {"https://example.com/a b/\"<>`{}?'q'=\"v\"#\"f\" `",
       {},
       "https://example.com/a%20b/%22%3C%3E%60%7B%7D?%27q%27=%22v%22#%22f%22%20%60"},
      {"foo://Host/a b?'q'", {}, "foo://Host/a%20b?'q'"},
      {"foo://a b/", {}, {}},
      {"mailto:Someone@Example.com?subject=Hi there",
       {},
       "mailto:Someone@Example.com?subject=Hi%20there"},
      {"javascript:alert(1)", {}, "javascript:alert(1)"},
      {"file:///C|/x/../..", {}, "file:///C:/"},
      {"file://localhost/etc", {}, "file:///etc"},
      {"foo:/.//p", {}, "foo:/.//p"},
      {"not a url", {}, {}},
      {"", {}, {}},
      {"../x?y", "https://www.facebook.com/a/b/c", "https://www.facebook.com/a/x?y"},
      {"//other.example", "https://www.facebook.com/", "https://other.example/"},
      {"#top", "https://www.facebook.com/p?q", "https://www.facebook.com/p?q#top"},
      {"x", "mailto:a@b.c", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parsed_href(c), c.href) << c.input;
  }
}

TEST(Url, ExposesTheParsedParts) {
  const auto url = Url::parse("https://u:p@Example.com:8443/a%2Fb/c?x=1&y#frag");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_EQ(url->username(), "u");
  EXPECT_EQ(url->password(), "p");
  EXPECT_EQ(url->host(), "example.com");
  EXPECT_EQ(url->port(), 8443);
  EXPECT_EQ(url->path(), "/a%2Fb/c");
  EXPECT_EQ(url->query(), "x=1&y");
  EXPECT_EQ(url->fragment(), "frag");
  EXPECT_FALSE(url->has_opaque_path());

  const auto mail = Url::parse("mailto:a@b.c");
  ASSERT_TRUE(mail.has_value());
  EXPECT_FALSE(mail->host().has_value());
  EXPECT_TRUE(mail->has_opaque_path());
  EXPECT_EQ(mail->path(), "a@b.c");
  EXPECT_FALSE(mail->query().has_value());

  const auto empty_query = Url::parse("https://example.com/?");
  ASSERT_TRUE(empty_query.has_value());
  EXPECT_EQ(empty_query->query(), "");
}

TEST(Url, ReplacingTheQueryKeepsEverythingElse) {
  auto url = Url::parse("https://example.com/p?old=1#frag");
  ASSERT_TRUE(url.has_value());
  url->set_query("new=2");
  EXPECT_EQ(url->href(), "https://example.com/p?new=2#frag");
  url->set_query(std::nullopt);
  EXPECT_EQ(url->href(), "https://example.com/p#frag");

  // Spaces that would end an opaque path go once nothing follows them.
  auto mail = Url::parse("mailto:a  ?x");
  ASSERT_TRUE(mail.has_value());
  mail->set_query(std::nullopt);
  EXPECT_EQ(mail->href(), "mailto:a");
  auto mail_with_fragment = Url::parse("mailto:a  ?x#f");
  ASSERT_TRUE(mail_with_fragment.has_value());
  mail_with_fragment->set_query(std::nullopt);
  EXPECT_EQ(mail_with_fragment->href(), "mailto:a  #f");
}

}  // namespace
