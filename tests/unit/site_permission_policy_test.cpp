/*
 * Tests for the site permission policy. site_permission_origin reduces a page address to an https
 * origin on the site's own hosts, or to nothing. decide_site_permission turns a permission kind
 * plus a lookup of remembered answers into Allow, Deny or Ask. The decide helper gives the policy
 * a lookup over a name-keyed map that answers for only one origin, so each case can set its own
 * remembered answers. remembered_names and permission_wording tie each askable kind to the names
 * its answers are stored under and to the wording of its question.
 */
#include "app/site_permission_policy.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace lumera::app {
namespace {

using services::RememberedAnswer;
using shell::SitePermission;

TEST(SitePermissionPolicyTest, OnlyTheSitesOwnHttpsPagesHaveAnOrigin) {
  // Accepted addresses lose path, query, fragment, user info and the default port 443, and the
  // host is lowercased. Plain http, any other port, hosts that merely contain the site's name,
  // other schemes and empty text give no origin.
  const std::pair<const char*, const char*> cases[] = {
      {"https://www.facebook.com/", "https://www.facebook.com"},
      {"https://m.facebook.com/messages/t/1?x=1#y", "https://m.facebook.com"},
      {"https://facebook.com/", "https://facebook.com"},
      {"https://WWW.Facebook.COM/", "https://www.facebook.com"},
      {"https://www.facebook.com:443/", "https://www.facebook.com"},
      {"https://www.messenger.com/t/1", "https://www.messenger.com"},
      {"https://user:pw@www.facebook.com/", "https://www.facebook.com"},
      {"http://www.facebook.com/", nullptr},
      {"https://www.facebook.com:8443/", nullptr},
      {"https://notfacebook.com/", nullptr},
      {"https://facebook.com.example.org/", nullptr},
      {"https://example.org/", nullptr},
      {"wss://www.facebook.com/", nullptr},
      {"about:blank", nullptr},
      {"file:///home/user/facebook.com/index.html", nullptr},
      {"", nullptr},
  };
  for (const auto& [address, origin] : cases) {
    SCOPED_TRACE(address);
    const auto found = site_permission_origin(address);
    if (origin == nullptr) {
      EXPECT_FALSE(found.has_value());
    } else {
      EXPECT_EQ(found, std::optional<std::string>(origin));
    }
  }
}

// Remembered answers for https://www.facebook.com, by name.
using Answers = std::map<std::string, RememberedAnswer, std::less<>>;

// The lookup sees answers only for the single origin compared on its first line and reports
// nothing remembered for every other origin, which is how these tests show that answers are kept
// per origin.
PermissionVerdict decide(const std::string& page, SitePermission kind, const Answers& answers) {
  return decide_site_permission(
      page, kind,
      [&](std::string_view origin, std::string_view name) -> std::optional<RememberedAnswer> {
        if (origin != "https://www.facebook.com") return std::nullopt;
        const auto found = answers.find(name);
        if (found == answers.end()) return std::nullopt;
        return found->second;
      });
}

TEST(SitePermissionPolicyTest, AsksOnceForWhatTheSiteMayAskAndRefusesTheRest) {
  constexpr auto Allow = PermissionVerdict::Allow;
  constexpr auto Deny = PermissionVerdict::Deny;
  constexpr auto Ask = PermissionVerdict::Ask;
  const Answers none;
  struct Case {
    SitePermission kind;
    const char* name;  // what the kind is remembered under; nullptr: never asked
  };
  // Each askable kind with the name its answer is stored under; screen capture is stored as
  // "screen", not under its enum spelling.
  const Case asked[] = {
      {SitePermission::Camera, "camera"},
      {SitePermission::Microphone, "microphone"},
      {SitePermission::ScreenCapture, "screen"},
      {SitePermission::Location, "location"},
      {SitePermission::Notifications, "notifications"},
      {SitePermission::PointerLock, "pointer-lock"},
      {SitePermission::ClipboardRead, "clipboard-read"},
  };
  for (const auto& c : asked) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(permission_wording(c.kind).empty());
    // With nothing remembered the policy asks; a remembered Allow or Deny is returned as it is.
    EXPECT_EQ(decide("https://www.facebook.com/", c.kind, none), Ask);
    EXPECT_EQ(decide("https://www.facebook.com/", c.kind, {{c.name, RememberedAnswer::Allow}}),
              Allow);
    EXPECT_EQ(decide("https://www.facebook.com/", c.kind, {{c.name, RememberedAnswer::Deny}}),
              Deny);
    // An answer is kept per origin: another of the site's hosts is asked again.
    EXPECT_EQ(decide("https://m.facebook.com/", c.kind, {{c.name, RememberedAnswer::Allow}}), Ask);
    // A second host of the site with nothing stored is asked as well.
    EXPECT_EQ(decide("https://www.messenger.com/", c.kind, none), Ask);
    // Other origins, plain http and other ports are refused, whatever is remembered.
    for (const char* page : {"https://example.org/", "http://www.facebook.com/",
                             "https://www.facebook.com:8443/", "about:blank", ""}) {
      SCOPED_TRACE(page);
      // Even a remembered Allow cannot open a permission to a page outside the site's https
      // origins.
      EXPECT_EQ(decide(page, c.kind, {{c.name, RememberedAnswer::Allow}}), Deny);
    }
  }

  // What the web engine asks for itself is refused without asking, on the site too.
  for (const auto kind : {SitePermission::DeviceInfo, SitePermission::MediaKeySystem,
                          SitePermission::StorageAccess, SitePermission::Unknown}) {
    // These kinds have no stored name and no wording, so no question could ever be put for them.
    EXPECT_TRUE(remembered_names(kind).empty());
    EXPECT_TRUE(permission_wording(kind).empty());
    EXPECT_EQ(decide("https://www.facebook.com/", kind, none), Deny);
  }
}

TEST(SitePermissionPolicyTest, CameraAndMicrophoneTogetherNeedBothAllowed) {
  constexpr auto kind = SitePermission::CameraAndMicrophone;
  const std::string page = "https://www.facebook.com/call";
  const auto allow = RememberedAnswer::Allow;
  const auto deny = RememberedAnswer::Deny;
  // The combined kind is remembered as two separate names, in this order.
  EXPECT_EQ(remembered_names(kind), (std::vector<std::string_view>{"camera", "microphone"}));
  EXPECT_EQ(decide(page, kind, {}), PermissionVerdict::Ask);
  // Worked cases: one Allow with the other name unanswered still asks, and both Allow gives Allow.
  // Any remembered Deny refuses at once, even when the other name has no answer.
  EXPECT_EQ(decide(page, kind, {{"camera", allow}}), PermissionVerdict::Ask);
  EXPECT_EQ(decide(page, kind, {{"camera", allow}, {"microphone", allow}}),
            PermissionVerdict::Allow);
  EXPECT_EQ(decide(page, kind, {{"camera", allow}, {"microphone", deny}}), PermissionVerdict::Deny);
  EXPECT_EQ(decide(page, kind, {{"microphone", deny}}), PermissionVerdict::Deny);
}

}  // namespace
}  // namespace lumera::app
