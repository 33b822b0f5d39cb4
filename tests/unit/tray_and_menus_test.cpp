// The tray icon, the menu bar and the routing of every chosen menu item through the tray menu
// handler and then the menu-event handler, against the fake shell.
#include "app/tray_and_menus.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/startup.hpp"
#include "tests/support/fake_shell.hpp"
#include "tests/support/temporary_folder.hpp"

namespace lumera::app {
namespace {

using ::testing::ElementsAre;
using testing::FakeShell;

std::vector<std::pair<std::string, std::string>> entries(const shell::Menu& menu) {
  std::vector<std::pair<std::string, std::string>> result;
  for (const auto& item : menu.items) {
    EXPECT_TRUE(item.enabled);
    result.emplace_back(item.separator ? "-" : item.id, item.label);
  }
  return result;
}

class TrayAndMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell_.app.folders[shell::KnownFolder::RoamingAppData] = temporary_.path();
  }

  // Starts the program on the fake shell; the main window comes up shown.
  testing::FakeWindow& start() {
    EXPECT_EQ(run(shell_), 0);
    auto* window = shell_.app.main_window();
    if (window == nullptr) throw std::runtime_error("no main window");
    window->operations.clear();
    return *window;
  }

  testing::TemporaryFolder temporary_;
  FakeShell shell_;
};

TEST_F(TrayAndMenusTest, BuildsTheTrayMenuAndTheMenuBar) {
  start();
  auto* tray = shell_.app.fake_tray_icon();
  ASSERT_NE(tray, nullptr);
  EXPECT_THAT(entries(tray->options.menu),
              ElementsAre(std::pair{"settings", "Settings"}, std::pair{"top", "Jump to Top"},
                          std::pair{"quit", "Quit"}));
  ASSERT_TRUE(shell_.app_menu);
  EXPECT_THAT(entries(*shell_.app_menu),
              ElementsAre(std::pair{"settings", "Settings"}, std::pair{"top", "Top"}));
  // The tray shows the default window icon, and both handlers are in place.
  EXPECT_EQ(tray->options.icon.rgba, shell_.app.window_icon->rgba);
  EXPECT_EQ(shell_.app.menu_handler_count(), 2u);
}

TEST_F(TrayAndMenusTest, EveryMenuItemRunsBothHandlersInOrder) {
  // [id, window operations (tray menu handler, then menu-event handler), scripts, app ops]
  struct Case {
    std::string id;
    std::vector<std::string> operations;
    std::vector<std::string> scripts;
    std::vector<std::string> app_operations;
  };
  const Case cases[] = {
      {"settings",
       {"show", "set_focus", "evaluate_script"},
       {"if(window.SettingsBridge) window.SettingsBridge.onSettingsToggle()"},
       {}},
      {"top",
       {"show", "set_focus", "evaluate_script", "evaluate_script"},
       {"window.scrollTo({top: 0, behavior: 'smooth'});", "window.scrollTo(0,0)"},
       {}},
      {"quit", {}, {}, {"exit 0"}},
      {"ctx_reload", {"evaluate_script"}, {"window.location.reload()"}, {}},
      {"unknown", {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    FakeShell shell;
    shell.app.folders[shell::KnownFolder::RoamingAppData] = temporary_.path();
    ASSERT_EQ(run(shell), 0);
    auto& window = *shell.app.main_window();
    window.operations.clear();
    window.visible = false;

    shell.app.choose_menu_item(c.id);
    EXPECT_EQ(window.operations, c.operations);
    EXPECT_EQ(window.evaluated_scripts, c.scripts);
    EXPECT_EQ(shell.app.operations, c.app_operations);
  }
}

TEST_F(TrayAndMenusTest, MenuItemsWithoutAMainWindowDoNothing) {
  start();
  shell_.app.close_window("main");
  for (const char* id : {"settings", "top", "ctx_paste", "ctx_cut", "ctx_select_all"}) {
    shell_.app.choose_menu_item(id);
  }
  EXPECT_TRUE(shell_.app.operations.empty());
}

TEST_F(TrayAndMenusTest, FailingWindowStepsDoNotStopTheRest) {
  auto& window = start();
  window.fail_operations = true;
  shell_.app.choose_menu_item("top");
  EXPECT_THAT(window.operations,
              ElementsAre("show", "set_focus", "evaluate_script", "evaluate_script"));
}

TEST_F(TrayAndMenusTest, OnlyAReleasedLeftClickTogglesTheWindow) {
  auto& window = start();
  using shell::MouseButton;
  using shell::MouseButtonState;
  using shell::TrayEventKind;
  const shell::TrayEvent ignored[] = {
      {TrayEventKind::Click, MouseButton::Left, MouseButtonState::Down},
      {TrayEventKind::Click, MouseButton::Right, MouseButtonState::Up},
      {TrayEventKind::Click, MouseButton::Middle, MouseButtonState::Up},
      {TrayEventKind::DoubleClick, MouseButton::Left, MouseButtonState::Up},
      {TrayEventKind::Enter, MouseButton::Left, MouseButtonState::Up},
      {TrayEventKind::Move, MouseButton::Left, MouseButtonState::Up},
      {TrayEventKind::Leave, MouseButton::Left, MouseButtonState::Up},
  };
  for (const auto& event : ignored) shell_.app.click_tray_icon(event);
  EXPECT_TRUE(window.operations.empty());

  const shell::TrayEvent left{TrayEventKind::Click, MouseButton::Left, MouseButtonState::Up};
  shell_.app.click_tray_icon(left);
  EXPECT_THAT(window.operations, ElementsAre("hide"));
  shell_.app.click_tray_icon(left);
  EXPECT_THAT(window.operations, ElementsAre("hide", "show", "set_focus"));
}

TEST_F(TrayAndMenusTest, NoTrayStillStartsAndTheMenuBarStillWorks) {
  shell_.app.tray_creation_error = "no session bus";
  auto& window = start();
  EXPECT_EQ(shell_.app.tray_icon(), nullptr);
  shell_.app.choose_menu_item("top");
  EXPECT_THAT(
      window.evaluated_scripts,
      ElementsAre("window.scrollTo({top: 0, behavior: 'smooth'});", "window.scrollTo(0,0)"));
}

TEST_F(TrayAndMenusTest, AMissingWindowIconStopsTheSetupStep) {
  shell_.app.window_icon.reset();
  EXPECT_EQ(run(shell_), 1);
  EXPECT_EQ(shell_.app.main_window(), nullptr);
  EXPECT_THAT(shell_.setup_status.message(), ::testing::HasSubstr("icon"));
}

}  // namespace
}  // namespace lumera::app
