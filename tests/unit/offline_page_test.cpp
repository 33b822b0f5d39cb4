/*
 * Checks the HTML that offline_page_html builds when a page cannot load. Each reason must yield
 * its own explanation, a retry link back to the given address, and the error text in an error
 * paragraph, with no script and a content policy of default-src 'none'. A second test feeds markup
 * in the address and the error text and expects quotes, angle brackets and ampersands to come out
 * as entities, and expects no error paragraph when the error text is empty.
 */
#include "shell/offline_page.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lumera::shell {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(OfflinePageTest, SaysWhatHappenedAndOffersTheSiteAgain) {
  const struct {
    OfflineReason reason;
    const char* explanation;
  } cases[] = {
      {OfflineReason::NoConnection, "The network is not connected"},
      {OfflineReason::NoSecureConnection, "A secure connection to the site could not be made."},
      {OfflineReason::NoAnswer, "The site did not answer."},
  };
  for (const auto& c : cases) {
    // Every case passes the same address and error text, so only the explanation differs between
    // reasons.
    const auto page = offline_page_html(c.reason, "https://m.facebook.com/", "Error resolving");
    EXPECT_THAT(page, HasSubstr(c.explanation));
    EXPECT_THAT(page, HasSubstr(R"(<a class="retry" href="https://m.facebook.com/">Retry</a>)"));
    EXPECT_THAT(page, HasSubstr(R"(<p class="error">Error resolving</p>)"));
    // The page runs nothing: no script of its own, and a policy that allows none.
    EXPECT_THAT(page, Not(HasSubstr("<script")));
    EXPECT_THAT(page, HasSubstr("default-src 'none'"));
  }
}

TEST(OfflinePageTest, AddressAndErrorTextCannotAddMarkup) {
  const auto page = offline_page_html(OfflineReason::NoAnswer,
                                      "https://m.facebook.com/?q=\"><script>x()</script>&a='b'",
                                      "<img src=x onerror=alert(1)> & more");
  // The double quote becomes &quot; and the single quote &#39;, so neither can close the href
  // attribute early.
  EXPECT_THAT(page, HasSubstr("href=\"https://m.facebook.com/?q=&quot;&gt;&lt;script&gt;x()&lt;"
                              "/script&gt;&amp;a=&#39;b&#39;\""));
  EXPECT_THAT(page, HasSubstr("&lt;img src=x onerror=alert(1)&gt; &amp; more"));
  EXPECT_THAT(page, Not(HasSubstr("<script")));
  EXPECT_THAT(page, Not(HasSubstr("<img")));
  EXPECT_THAT(offline_page_html(OfflineReason::NoAnswer, "https://m.facebook.com/", ""),
              Not(HasSubstr("class=\"error\"")));
}

}  // namespace
}  // namespace lumera::shell
