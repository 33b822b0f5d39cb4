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

TEST(Url, ParsesInternationalHostsAsBrowsersDo) {
  struct HostCase {
    std::string host;
    std::optional<std::string> ascii;  // empty when the host must be refused
  };
  std::string seventy_u;
  for (int i = 0; i < 70; ++i) seventy_u += "\u00fc";
  const std::vector<HostCase> cases = {
      // Symbols and emoji, as written and in their xn-- forms.
      {"\u2603.com", "xn--n3h.com"},
      {"i\u2764.ws", "xn--i-7iq.ws"},
      {"\U0001F4A9.la", "xn--ls8h.la"},
      {"XN--LS8H.LA", "xn--ls8h.la"},
      {"%E2%98%83.com", "xn--n3h.com"},
      // Mapping: full-width letters and dots, deviation letters kept, soft hyphens dropped.
      {"\uFF21\uFF22\uFF23\uFF0Ecom", "abc.com"},
      {"\u00df.com", "xn--zca.com"},
      {"\u03c2.com", "xn--3xa.com"},
      {"a\u00adb.com", "ab.com"},
      // Hyphen places, label lengths and characters outside STD3 are not checked.
      {"-\u00fc-.com", "xn-----xka.com"},
      {seventy_u + ".com", "xn--td" + std::string(70, 'a') + ".com"},
      {"a_b.\u00fc", "a_b.xn--tda"},
      // The bidirectional rules.
      {"\u05d0.com", "xn--4db.com"},
      {"\u05d0a.com", std::nullopt},
      {"\u0627\u0661\u06f1.com", std::nullopt},
      // Joiners: after a virama only.
      {"a\u094d\u200cb.com", "xn--ab-fsf604u.com"},
      {"a\u200cb.com", std::nullopt},
      // Bad punycode, disallowed code points, a leading combining mark, nothing left.
      {"xn--a.com", std::nullopt},
      {"\ufffd.com", std::nullopt},
      {"\u2488.com", std::nullopt},
      {"\u0300.com", std::nullopt},
      {"\u00ad", std::nullopt},
      // A last label that is a number makes the host an IPv4 address, which this is not.
      {"\u00fc.1", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto url = Url::parse("https://" + c.host + "/");
    const std::optional<std::string> host = url ? url->host() : std::nullopt;
    EXPECT_EQ(host, c.ascii) << c.host;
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
