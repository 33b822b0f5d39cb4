/*
 * Checks reveal_main_window and toggle_main_window against a FakeApplication, judged by the
 * ordered list of operations its "main" window records. Reveal must unminimize, show and focus in
 * that order, keep going when steps fail, and return false only when there is no window. Toggle
 * hides a visible window and otherwise shows and focuses it.
 */
#include "app/main_window_operations.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/fake_shell.hpp"

namespace lumera::app {
namespace {

using ::testing::ElementsAre;
using testing::FakeApplication;

// Both functions look up the window labelled "main", so the fake is given exactly that label. The
// creation error text is not checked.
FakeApplication with_main_window() {
  FakeApplication app;
  std::string error;
  shell::WindowOptions options;
  options.label = "main";
  app.create_window(options, error);
  return app;
}

TEST(RevealMainWindowTest, RestoresShowsAndFocusesInThisOrder) {
  auto app = with_main_window();
  app.main_window()->minimized = true;
  EXPECT_TRUE(reveal_main_window(app));
  EXPECT_THAT(app.main_window()->operations, ElementsAre("unminimize", "show", "set_focus"));
}

// With fail_operations set, every call on the window fails, yet the result stays true. So the
// return value reports only whether a window was found.
TEST(RevealMainWindowTest, GoesThroughEveryStepWhenEachFails) {
  auto app = with_main_window();
  app.main_window()->fail_operations = true;
  EXPECT_TRUE(reveal_main_window(app));
  EXPECT_THAT(app.main_window()->operations, ElementsAre("unminimize", "show", "set_focus"));
}

TEST(RevealMainWindowTest, ReportsAMissingWindow) {
  FakeApplication app;
  EXPECT_FALSE(reveal_main_window(app));
}

TEST(ToggleMainWindowTest, HidesAVisibleWindowAndShowsAHiddenOne) {
  auto app = with_main_window();
  toggle_main_window(app);
  EXPECT_THAT(app.main_window()->operations, ElementsAre("hide"));
  toggle_main_window(app);
  EXPECT_THAT(app.main_window()->operations, ElementsAre("hide", "show", "set_focus"));
}

// A visibility that cannot be read is treated like a hidden window, so toggling shows and focuses
// instead of hiding.
TEST(ToggleMainWindowTest, ShowsWhenVisibilityCannotBeTold) {
  auto app = with_main_window();
  app.main_window()->visible = std::nullopt;
  toggle_main_window(app);
  EXPECT_THAT(app.main_window()->operations, ElementsAre("show", "set_focus"));
}

TEST(ToggleMainWindowTest, DoesNothingWithoutAWindow) {
  FakeApplication app;
  toggle_main_window(app);
  EXPECT_TRUE(app.operations.empty());
}

}  // namespace
}  // namespace lumera::app
