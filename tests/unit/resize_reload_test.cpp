/*
 * Tests ResizeReload on a fake application whose clock and timers move only when advance is
 * called. SetUp creates the main window and attaches the reloader, and each reload shows up as a
 * script evaluated in that window. The tests show that the first usable size is only remembered,
 * that a later usable size reloads after a wait that a continuing drag keeps pushing back, and
 * that sizes below the usable range, other events, a minimized window and a closed window cause no
 * reload.
 */
#include "app/resize_reload.hpp"

#include <gtest/gtest.h>

#include "tests/support/fake_shell.hpp"

namespace lumera::app {
namespace {

using namespace std::chrono_literals;
using testing::FakeApplication;
using testing::FakeWindow;

class ResizeReloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    shell::WindowOptions options;
    options.label = "main";
    app_.create_window(options, error);
    ResizeReload::attach(app_, window());
  }

  FakeWindow& window() { return *app_.main_window(); }
  // Reloads are counted as the scripts evaluated in the window.
  std::size_t reloads() { return window().evaluated_scripts.size(); }

  FakeApplication app_;
};

TEST_F(ResizeReloadTest, TheFirstUsableSizeIsOnlyRemembered) {
  window().emit_resized(100, 100);  // too small: neither acted on nor remembered
  window().emit_resized(450, 1080);
  app_.advance(2s);
  EXPECT_EQ(reloads(), 0u);
  // Remembering the first usable size leaves no timer pending.
  EXPECT_EQ(app_.pending_timers(), 0u);

  window().emit_resized(600, 1080);
  app_.advance(2s);
  ASSERT_EQ(reloads(), 1u);
  EXPECT_EQ(window().evaluated_scripts[0], "window.location.reload()");
}

TEST_F(ResizeReloadTest, DraggingReloadsOnceHalfASecondAfterTheLastChange) {
  window().emit_resized(450, 1080);
  for (std::uint32_t step = 1; step <= 100; ++step) {  // two seconds of 20 ms reports
    window().emit_resized(450 + step, 1080);
    app_.advance(20ms);
  }
  EXPECT_EQ(reloads(), 0u);
  // The last change came just before the final 20 ms step, so 479 ms more makes 499 ms since it.
  app_.advance(479ms);  // 499 ms after the last change
  EXPECT_EQ(reloads(), 0u);
  app_.advance(1ms);
  EXPECT_EQ(reloads(), 1u);
  // Once it has fired, the reload does not repeat.
  app_.advance(5s);
  EXPECT_EQ(reloads(), 1u);
}

TEST_F(ResizeReloadTest, TwoChangesWithinTenMillisecondsReloadTwice) {
  window().emit_resized(450, 1080);
  window().emit_resized(500, 1080);
  app_.advance(5ms);
  window().emit_resized(550, 1080);
  app_.advance(1s);
  EXPECT_EQ(reloads(), 2u);
}

TEST_F(ResizeReloadTest, TheSameSizeAgainAndSmallSizesOnTheWayDoNotReload) {
  window().emit_resized(450, 1080);
  window().emit_resized(160, 28);  // minimizing reports a tiny size
  // Back to the remembered size after an ignored tiny one, so nothing has changed.
  window().emit_resized(450, 1080);
  // A height of 199 is below the usable range too, so it is ignored as well.
  window().emit_resized(450, 199);
  app_.advance(1s);
  EXPECT_EQ(reloads(), 0u);
}

TEST_F(ResizeReloadTest, AWindowMinimizedWhenTheWaiterWakesIsNotReloaded) {
  window().emit_resized(450, 1080);
  window().emit_resized(900, 1080);
  // The minimized state is read when the wait ends, not when the size changed.
  window().minimized = true;
  app_.advance(1s);
  EXPECT_EQ(reloads(), 0u);
}

TEST_F(ResizeReloadTest, AnUnknownMinimizedStateStillReloads) {
  window().emit_resized(450, 1080);
  window().emit_resized(900, 1080);
  // nullopt means the state cannot be told, and the reload goes ahead.
  window().minimized = std::nullopt;
  app_.advance(1s);
  EXPECT_EQ(reloads(), 1u);
}

TEST_F(ResizeReloadTest, OtherEventsPassWithoutEffect) {
  window().emit_resized(450, 1080);
  // An event of another kind carries a size too, but starts no wait.
  window().emit({shell::WindowEventKind::Other, {900, 900}});
  app_.advance(1s);
  EXPECT_EQ(reloads(), 0u);
  EXPECT_EQ(app_.pending_timers(), 0u);
}

TEST_F(ResizeReloadTest, AWindowClosedBeforeTheWaiterWakesIsLeftAlone) {
  window().emit_resized(450, 1080);
  window().emit_resized(900, 1080);
  app_.close_window("main");
  app_.advance(1s);
  // Once the window is gone, the wait must end with no timer left behind.
  EXPECT_EQ(app_.pending_timers(), 0u);
}

}  // namespace
}  // namespace lumera::app
