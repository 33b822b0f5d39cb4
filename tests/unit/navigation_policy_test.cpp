/*
 * Tests NavigationPolicy against a FakeApplication whose opened list records each address handed
 * to the default handler. Top-level navigations to the site's hosts and their subdomains are
 * allowed. Links elsewhere are refused and handed off cleaned, and redirect links are unwrapped to
 * their target. App deep-link schemes are refused silently, and a few in-page schemes are allowed.
 * Frames only refuse deep links and never hand anything off; new windows load site addresses in
 * place and hand off the rest.
 */
#include "app/navigation_policy.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/fake_shell.hpp"

namespace lumera::app {
namespace {

using shell::NavigationDecision;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A null opened means app.opened must stay empty for that case.
struct PolicyCase {
  const char* target;
  NavigationDecision decision;
  const char* opened;  // nullptr: nothing handed to the browser
};

TEST(NavigationPolicyTest, DecidesTopLevelNavigations) {
  constexpr auto Allow = NavigationDecision::Allow;
  constexpr auto Refuse = NavigationDecision::Refuse;
  // Hosts match without regard to letter case and only at label boundaries, so a look-alike
  // prefix, suffix or top-level domain is handed off. Redirect targets that cannot be opened, such
  // as intent: or plain text, are refused with nothing handed off. Unwrapping happens on any host
  // and scheme.
  const PolicyCase cases[] = {
      {"https://m.facebook.com", Allow, nullptr},
      {"https://www.facebook.com/groups/1", Allow, nullptr},
      {"http://facebook.com/", Allow, nullptr},
      {"https://WWW.FACEBOOK.COM/", Allow, nullptr},
      {"https://www.messenger.com/t/1", Allow, nullptr},
      {"https://a.b.messenger.com/", Allow, nullptr},
      {"https://example.org/page?fbclid=1#top", Refuse, "https://example.org/page#top"},
      {"https://facebook.com.example.org/", Refuse, "https://facebook.com.example.org/"},
      {"https://notfacebook.com/", Refuse, "https://notfacebook.com/"},
      {"https://facebook.co/", Refuse, "https://facebook.co/"},
      {"https://m.facebook.com/l.php?u=https%3A%2F%2Fexample.org%2F%3Fa%3D1%26fbclid%3D2&h=x",
       Refuse, "https://example.org/?a=1"},
      {"https://m.facebook.com/l.php?u=intent%3A%2F%2Fx", Refuse, nullptr},
      {"https://m.facebook.com/l.php?u=not%20a%20url", Refuse, nullptr},
      // Without a target the link itself goes to the browser, cleaned.
      {"https://m.facebook.com/l.php?fbclid=1", Refuse, "https://m.facebook.com/l.php"},
      {"https://example.org/l.php?u=https%3A%2F%2Fexample.net%2F", Refuse, "https://example.net/"},
      {"foo://host/l.php?u=https%3A%2F%2Fexample.net%2F", Refuse, "https://example.net/"},
      {"fb://profile/1", Refuse, nullptr},
      {"FB://profile/1", Refuse, nullptr},
      {"Intent://scan/#Intent;scheme=zxing;end", Refuse, nullptr},
      {"android-app://com.facebook.katana/", Refuse, nullptr},
      {"about:blank", Allow, nullptr},
      {"data:text/html,hello", Allow, nullptr},
      {"mailto:someone@example.org", Allow, nullptr},
      {"blob:https://m.facebook.com/0f7c", Allow, nullptr},
      {"javascript:void(0)", Allow, nullptr},
      // Addresses the parser rejects are not the site's.
      {"https://exa%20mple.org/", Refuse, nullptr},
      {"http://[::1/", Refuse, nullptr},
      {"", Refuse, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // A fresh fake application for each case means opened holds only this case's hand-off.
    testing::FakeApplication app;
    EXPECT_EQ(NavigationPolicy(app).decide(std::string_view(c.target)), c.decision);
    if (c.opened == nullptr) {
      EXPECT_THAT(app.opened, IsEmpty());
    } else {
      EXPECT_THAT(app.opened, ElementsAre(c.opened));
    }
  }
}

// In frames, foreign hosts and redirect links load as they are. Only the fb, intent and
// android-app schemes are refused, matched without regard to letter case.
TEST(NavigationPolicyTest, FramesRefuseDeepLinksAndNeverHandAnythingOff) {
  constexpr auto Allow = NavigationDecision::Allow;
  constexpr auto Refuse = NavigationDecision::Refuse;
  const std::pair<const char*, NavigationDecision> cases[] = {
      {"foo://x/l.php?u=https%3A%2F%2Fevil.example%2F", Allow},
      {"https://m.facebook.com/l.php?u=https%3A%2F%2Fevil.example%2F", Allow},
      {"https://example.org/ad", Allow},
      {"https://xn--ls8h.la/", Allow},
      {"about:blank", Allow},
      {"fb://profile/1", Refuse},
      {"Intent://scan/#Intent;scheme=zxing;end", Refuse},
      {"android-app://com.facebook.katana/", Refuse},
  };
  testing::FakeApplication app;
  const NavigationPolicy policy(app);
  for (const auto& [target, decision] : cases) {
    SCOPED_TRACE(target);
    EXPECT_EQ(policy.decide_for_frame(target), decision);
  }
  EXPECT_THAT(app.opened, IsEmpty());
}

// The opener's failure is ignored: the navigation is still refused rather than allowed.
TEST(NavigationPolicyTest, AnOpenerFailureStillRefuses) {
  struct FailingOpener : testing::FakeApplication {
    shell::Status open_with_default_handler(std::string_view) override {
      return shell::Status::failure("no browser");
    }
  } app;
  EXPECT_EQ(NavigationPolicy(app).decide(std::string_view("https://example.org/")),
            NavigationDecision::Refuse);
}

// about:blank, a deep link and an empty address are refused without a hand-off. Only the foreign
// https address reaches the opener.
TEST(NavigationPolicyTest, NewWindowsLoadSiteAddressesInPlaceAndHandOffTheRest) {
  testing::FakeApplication app;
  const NavigationPolicy policy(app);
  EXPECT_EQ(policy.decide_new_window("https://m.facebook.com/story.php?id=1"),
            NavigationDecision::Allow);
  EXPECT_EQ(policy.decide_new_window("https://example.org/"), NavigationDecision::Refuse);
  EXPECT_EQ(policy.decide_new_window("about:blank"), NavigationDecision::Refuse);
  EXPECT_EQ(policy.decide_new_window("fb://page"), NavigationDecision::Refuse);
  EXPECT_EQ(policy.decide_new_window(""), NavigationDecision::Refuse);
  EXPECT_THAT(app.opened, ElementsAre("https://example.org/"));
}

}  // namespace
}  // namespace lumera::app
