#include "app/unread_count.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/fake_shell.hpp"

namespace lumera::app {
namespace {

using shell::UnreadCount;
using ::testing::ElementsAre;

TEST(UnreadCountTest, ReadsTheCountTheSiteWritesBeforeItsTitle) {
  const std::pair<const char*, UnreadCount> cases[] = {
      {"(3) Facebook", {3, false}},
      {"(99+) Facebook", {99, true}},
      {"(12) Ana Lopes | Facebook", {12, false}},
      {"(1)", {1, false}},
      {"(007) Facebook", {7, false}},
      {"(999999999) Facebook", {999999999, false}},
      {"(\u0663) \u0641\u064A\u0633\u0628\u0648\u0643", {3, false}},  // Arabic-Indic digits
      {"(\u06F1\u06F2) Facebook", {12, false}},                       // Persian digits
      {"(\uFF15) Facebook", {5, false}},                              // full-width digits
      {"Facebook", {}},
      {"", {}},
      {"(x) Facebook", {}},
      {"(0) Facebook", {}},
      {"() Facebook", {}},
      {"(3)Facebook", {}},
      {"(3 Facebook", {}},
      {"(+) Facebook", {}},
      {"(3++) Facebook", {}},
      {"(-3) Facebook", {}},
      {" (3) Facebook", {}},
      {"Facebook (3)", {}},
      {"(1234567890) Facebook", {}},
      {"(3\xC3) Facebook", {}},  // a cut-off UTF-8 sequence
  };
  for (const auto& [title, expected] : cases) {
    SCOPED_TRACE(title);
    EXPECT_EQ(unread_count_from_title(title), expected);
  }
}

TEST(UnreadCountTest, BadgeTextStaysShort) {
  EXPECT_EQ(shell::badge_text({0, false}), "");
  EXPECT_EQ(shell::badge_text({7, false}), "7");
  EXPECT_EQ(shell::badge_text({99, false}), "99");
  EXPECT_EQ(shell::badge_text({9, true}), "9+");
  EXPECT_EQ(shell::badge_text({99, true}), "99+");
  EXPECT_EQ(shell::badge_text({100, false}), "99+");
  EXPECT_EQ(shell::badge_text({4000000000u, false}), "99+");
}

TEST(UnreadCountTest, TheShellHearsOnlyOfChangedCounts) {
  testing::FakeApplication app;
  UnreadCountDisplay display;
  for (const char* title : {"Facebook", "(3) Facebook", "(3) Ana | Facebook", "(4) Facebook",
                            "(99+) Facebook", "Facebook", "Facebook"}) {
    display.title_changed(app, title);
  }
  EXPECT_THAT(app.unread_counts,
              ElementsAre(UnreadCount{0, false}, UnreadCount{3, false}, UnreadCount{4, false},
                          UnreadCount{99, true}, UnreadCount{0, false}));
}

}  // namespace
}  // namespace lumera::app
