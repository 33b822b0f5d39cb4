/*
 * Tests for the startup run(). It fills the shell's definition with the program's identity and its
 * ordered list of facilities, reads the settings file from the roaming folder, and opens the main
 * window with the address, user agent and size those settings choose. SetUp points the roaming
 * folder at a temporary one before any run, and start() runs the program and returns the main
 * window it opened. Later tests reach the shortcut and second-launch handlers through the
 * facilities list by index, so they depend on its order.
 */
#include "app/startup.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/fake_shell.hpp"
#include "tests/support/temporary_folder.hpp"

namespace lumera::app {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using testing::FakeShell;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The user agents the window is expected to send in the mobile and desktop layouts.
constexpr std::string_view kMobileUserAgent =
    "Mozilla/5.0 (iPhone; CPU iPhone OS 16_6 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like "
    "Gecko) Version/16.6 Mobile/15E148 Safari/604.1";
constexpr std::string_view kDesktopUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/120.0.0.0 Safari/537.36";

class StartupTest : public ::testing::Test {
 protected:
  // Must happen before run, which reads the settings from this folder.
  void SetUp() override { shell_.app.folders[shell::KnownFolder::RoamingAppData] = config_; }

  // Writes the settings file in the program's own folder under the roaming folder.
  void write_settings(const std::string& text) {
    fs::create_directories(config_ / "com.tavrik.lumera.desktop");
    std::ofstream(config_ / "com.tavrik.lumera.desktop" / ".lumera_settings.json") << text;
  }

  testing::FakeWindow& start() {
    // run returns 0 on success. A missing main window afterwards throws, so the test stops instead
    // of dereferencing null.
    EXPECT_EQ(run(shell_), 0);
    auto* window = shell_.app.main_window();
    if (window == nullptr) throw std::runtime_error("no main window");
    return *window;
  }

  testing::TemporaryFolder temporary_;
  const fs::path config_ = temporary_.path();
  FakeShell shell_;
};

TEST_F(StartupTest, RegistersTheSevenFacilitiesInOrder) {
  run(shell_);
  const auto& facilities = shell_.definition->facilities;
  // Facilities are told apart by variant alternative, so the position of each one is part of what
  // run must produce.
  ASSERT_EQ(facilities.size(), 7u);
  EXPECT_TRUE(std::holds_alternative<shell::SingleInstanceFacility>(facilities[0]));
  // The log file is limited to 40000 bytes.
  EXPECT_EQ(std::get<shell::LoggingFacility>(facilities[1]).max_file_bytes, 40000u);
  EXPECT_TRUE(std::holds_alternative<shell::ClipboardFacility>(facilities[2]));
  EXPECT_THAT(std::get<shell::AutostartFacility>(facilities[3]).arguments,
              ElementsAre("--silently"));
  EXPECT_EQ(std::get<shell::WindowStateFacility>(facilities[4]).file_name, ".window-state.json");
  EXPECT_TRUE(std::holds_alternative<shell::OpenerFacility>(facilities[5]));
  // The shortcut is handed over in lowercase.
  EXPECT_EQ(std::get<shell::GlobalShortcutFacility>(facilities[6]).shortcut, "f10");
}

TEST_F(StartupTest, HandsOverTheIdentity) {
  run(shell_);
  const auto& identity = shell_.definition->identity;
  EXPECT_EQ(identity.product_name, "Lumera");
  EXPECT_EQ(identity.identifier, "com.tavrik.lumera.desktop");
  EXPECT_EQ(identity.version.to_string(), "0.2.3");
  // The default window icon is handed over as raw RGBA bytes.
  EXPECT_EQ(identity.default_window_icon_rgba.size(), 4096u);
}

TEST_F(StartupTest, FirstStartOpensTheMobileSiteInAFixedPhoneShapedWindow) {
  auto& window = start();
  EXPECT_EQ(window.options.label, "main");
  EXPECT_EQ(window.options.title, "Lumera");
  // With no settings file, the mobile address, the mobile user agent and a fixed 450 by 1080 size
  // are used, with resizing and maximizing both off.
  EXPECT_EQ(window.options.url, "https://m.facebook.com");
  EXPECT_EQ(window.options.user_agent, kMobileUserAgent);
  EXPECT_EQ(window.options.inner_size.width, 450);
  EXPECT_EQ(window.options.inner_size.height, 1080);
  EXPECT_FALSE(window.options.resizable);
  EXPECT_FALSE(window.options.maximizable);
  // The initialization script gives the program version to the page as a global.
  EXPECT_THAT(window.options.initialization_script,
              HasSubstr("window._LUMERA_VERSION = \"0.2.3\";"));
  ASSERT_TRUE(window.options.navigation_callback);
  // The window's own domains are those the policy keeps in the window; frames never hand off.
  EXPECT_THAT(window.options.own_domains, ElementsAre("facebook.com", "messenger.com"));
  ASSERT_TRUE(window.options.frame_navigation_callback);
  // Frame navigations are decided by their own callback: this address may load inside the frame,
  // while the custom-scheme one below is refused.
  EXPECT_EQ(window.options.frame_navigation_callback("foo://x/l.php?u=https%3A%2F%2Fe.example%2F"),
            shell::NavigationDecision::Allow);
  EXPECT_EQ(window.options.frame_navigation_callback("fb://profile/1"),
            shell::NavigationDecision::Refuse);
  // Neither frame decision opened anything outside the window.
  EXPECT_THAT(shell_.app.opened, IsEmpty());
}

// One settings text, with the address, user agent and resizable flag it should lead to.
struct SiteCase {
  const char* settings;
  std::string_view url;
  std::string_view user_agent;
  bool resizable;
};

TEST_F(StartupTest, SettingsChooseTheSiteAndResizing) {
  // Only JSON booleans count: the string "true" and the number 1 are ignored. A file beginning
  // with a byte-order mark is read as no settings at all, leaving the mobile defaults.
  const SiteCase cases[] = {
      {R"({"desktop_layout":true})", "https://www.facebook.com", kDesktopUserAgent, false},
      {R"({"desktop_layout":"true","unlock_resize":1})", "https://m.facebook.com", kMobileUserAgent,
       false},
      {R"({"unlock_resize":true})", "https://m.facebook.com", kMobileUserAgent, true},
      {R"({"desktop_layout":true,"unlock_resize":true})", "https://www.facebook.com",
       kDesktopUserAgent, true},
      {"\xEF\xBB\xBF{\"desktop_layout\":true}", "https://m.facebook.com", kMobileUserAgent, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    write_settings(c.settings);
    // A fresh shell per case, since each run fills a definition and opens a main window of its
    // own.
    FakeShell shell;
    shell.app.folders[shell::KnownFolder::RoamingAppData] = config_;
    ASSERT_EQ(run(shell), 0);
    const auto& options = shell.app.main_window()->options;
    EXPECT_EQ(options.url, c.url);
    EXPECT_EQ(options.user_agent, c.user_agent);
    EXPECT_EQ(options.resizable, c.resizable);
    // Maximizing follows the resize setting, while the width stays 450 in every case.
    EXPECT_EQ(options.maximizable, c.resizable);
    EXPECT_EQ(options.inner_size.width, 450);
  }
}

TEST_F(StartupTest, AWindowThatCannotBeCreatedStopsTheStartWithItsReason) {
  shell_.app.window_creation_error = "no web view";
  // A failed window creation makes run return nonzero, and its reason reaches the setup status.
  EXPECT_NE(run(shell_), 0);
  EXPECT_THAT(shell_.setup_status.message(), HasSubstr("no web view"));
}

TEST_F(StartupTest, F10PressesToggleTheWindowAndReleasesDoNothing) {
  auto& window = start();
  const auto& shortcut = std::get<shell::GlobalShortcutFacility>(shell_.definition->facilities[6]);
  // Released events are ignored. Each press toggles visibility, hiding a shown window or showing
  // and focusing a hidden one.
  shortcut.handler(shell_.app, "F10", shell::ShortcutState::Released);
  EXPECT_TRUE(window.operations.empty());
  shortcut.handler(shell_.app, "F10", shell::ShortcutState::Pressed);
  EXPECT_THAT(window.operations, ElementsAre("hide"));
  // The key name is matched without regard to case.
  shortcut.handler(shell_.app, "f10", shell::ShortcutState::Pressed);
  EXPECT_THAT(window.operations, ElementsAre("hide", "show", "set_focus"));
  // Other keys change nothing, so the count stays at three.
  shortcut.handler(shell_.app, "F1", shell::ShortcutState::Pressed);
  EXPECT_EQ(window.operations.size(), 3u);
}

TEST_F(StartupTest, ASecondLaunchRevealsTheWindowOrRestartsWithoutOne) {
  auto& window = start();
  // Marks the window as both minimized and hidden, so the second launch must undo both.
  window.minimized = true;
  window.visible = false;
  const auto& single = std::get<shell::SingleInstanceFacility>(shell_.definition->facilities[0]);
  // A second launch while a main window exists restores, shows and focuses it, and asks the
  // application for nothing.
  single.on_second_launch(shell_.app, {"lumera", "--silently"}, "/");
  EXPECT_THAT(window.operations, ElementsAre("unminimize", "show", "set_focus"));
  EXPECT_TRUE(shell_.app.operations.empty());

  shell_.app.close_window("main");
  // With no main window left, the second launch restarts the application instead.
  single.on_second_launch(shell_.app, {"lumera"}, "/");
  EXPECT_THAT(shell_.app.operations, ElementsAre("restart"));
}

}  // namespace
}  // namespace lumera::app
