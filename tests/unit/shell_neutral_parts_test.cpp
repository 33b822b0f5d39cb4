// The platform-neutral parts of the shell: log file, window-state file, sign-in entry and
// shortcut text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "shell/autostart_entry.hpp"
#include "shell/log_file.hpp"
#include "shell/shortcut_text.hpp"
#include "shell/window_state.hpp"
#include "tests/support/temporary_folder.hpp"

namespace lumera::shell {
namespace {

namespace fs = std::filesystem;

// Fixture giving each test its own temporary folder. root_ is initialized after temporary_ because
// members are initialized in declaration order; reordering them would read the path of a folder
// not yet constructed.
class InTemporaryFolder : public ::testing::Test {
 protected:
  // Reads the whole file as raw bytes; a missing file yields an empty string rather than an error.
  static std::string read(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  lumera::testing::TemporaryFolder temporary_;
  const fs::path root_ = temporary_.path();
};

using LogFileTest = InTemporaryFolder;

TEST_F(LogFileTest, NeverGrowsPastItsLimitAndKeepsTheLatestRecords) {
  // With a 100-byte limit, the 30 records "record 0\n" to "record 29\n" total 10*9 + 20*10 = 290
  // bytes, so the file must roll over to app.log.old at least once.
  LogFile log(root_ / "logs" / "app.log", 100);
  for (int i = 0; i < 30; ++i) log.append_line("record " + std::to_string(i));
  const auto current = read(root_ / "logs" / "app.log");
  EXPECT_LE(current.size(), 100u);
  // The newest record must survive in the current file, and the rolled-over copy must also respect
  // the limit.
  EXPECT_NE(current.find("record 29\n"), std::string::npos);
  EXPECT_LE(fs::file_size(root_ / "logs" / "app.log.old"), 100u);
}

TEST_F(LogFileTest, ALineLongerThanTheLimitIsCut) {
  LogFile log(root_ / "app.log", 50);
  // A 500-byte line under a 50-byte limit must leave exactly 50 bytes, so the line is cut rather
  // than dropped or rolled over.
  log.append_line(std::string(500, 'x'));
  EXPECT_EQ(fs::file_size(root_ / "app.log"), 50u);
}

using WindowStateFileTest = InTemporaryFolder;

TEST_F(WindowStateFileTest, RoundTripsEachWindowAndKeepsTheOthers) {
  // The nested "app" folder does not exist yet; save is expected to create it.
  WindowStateFile file(root_ / "app" / ".window-state.json");
  // Two placements that differ in every field, so a save that overwrote or mixed entries would
  // show up.
  WindowPlacement main{600, 900, 40, 50, true, true, true, false, false};
  WindowPlacement other{300, 300, 0, 0, false, false, false, true, true};
  ASSERT_TRUE(file.save("main", main));
  ASSERT_TRUE(file.save("other", other));
  EXPECT_EQ(file.load("main"), main);
  EXPECT_EQ(file.load("other"), other);
  // An unknown label gives nullopt rather than a default placement.
  EXPECT_EQ(file.load("missing"), std::nullopt);
}

TEST_F(WindowStateFileTest, BrokenFilesAndEntriesReadAsNoPlacement) {
  WindowStateFile file(root_ / ".window-state.json");
  // In order: text that is not JSON, a top-level array, an entry that is not an object, a width
  // given as a string, a zero width and a missing width. Each must read as no placement.
  const char* documents[] = {
      "not json",
      "[1,2]",
      R"({"main": 5})",
      R"({"main": {"width": "600", "height": 900}})",
      R"({"main": {"width": 0, "height": 900}})",
      R"({"main": {"height": 900}})",
  };
  fs::create_directories(root_);
  for (const char* document : documents) {
    SCOPED_TRACE(document);
    // Truncating before each document keeps earlier documents from leaking into the next case.
    std::ofstream(file.path(), std::ios::trunc) << document;
    EXPECT_EQ(file.load("main"), std::nullopt);
  }
  // Saving over a broken file starts a fresh one.
  ASSERT_TRUE(file.save("main", {500, 700}));
  // The {500, 700} placement fills only the leading fields; reading back width 500 shows the
  // broken file was replaced rather than merged.
  EXPECT_EQ(file.load("main")->width, 500);
}

using AutostartEntryTest = InTemporaryFolder;

TEST_F(AutostartEntryTest, EnableWritesTheEntryWithItsArgumentsAndDisableRemovesIt) {
  // The executable path contains a space, which the Exec line must quote.
  AutostartEntry entry(root_ / "autostart", "com.example.app", "Example", "/opt/my app/bin",
                       {"--silently"});
  EXPECT_FALSE(entry.is_enabled());
  ASSERT_TRUE(entry.enable());
  EXPECT_TRUE(entry.is_enabled());
  const auto text = read(root_ / "autostart" / "com.example.app.desktop");
  // Each argument is quoted separately, and the entry file is named after the identifier with a
  // .desktop suffix.
  EXPECT_NE(text.find("\nExec=\"/opt/my app/bin\" \"--silently\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nName=Example\n"), std::string::npos);
  ASSERT_TRUE(entry.disable());
  EXPECT_FALSE(entry.is_enabled());
}

TEST(QuoteExecArgumentTest, EscapesWhatDesktopEntriesReserve) {
  // Worked example: a"b becomes a quoted string with two backslashes before the inner quote,
  // because each reserved character gets an escaping backslash that is itself escaped once more. A
  // backslash becomes four backslashes, and a percent sign is doubled instead.
  EXPECT_EQ(quote_exec_argument("plain"), "\"plain\"");
  EXPECT_EQ(quote_exec_argument("a\"b"), "\"a\\\\\"b\"");
  EXPECT_EQ(quote_exec_argument("$HOME`x`"), "\"\\\\$HOME\\\\`x\\\\`\"");
  EXPECT_EQ(quote_exec_argument("back\\slash"), "\"back\\\\\\\\slash\"");
  EXPECT_EQ(quote_exec_argument("100%"), "\"100%%\"");
}

TEST(ParseShortcutTest, ReadsAcceleratorTextsIntoOneWrittenForm) {
  // Function keys F1 to F24 are accepted in either case; f25, f0 and a leading zero are refused.
  // Modifiers are written in one fixed order whatever order they come in, with "control" read as
  // Ctrl and "meta" as Super. A repeated or unknown modifier is refused, and empty text, a missing
  // key or trailing whitespace gives no shortcut.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"f10", "F10"},
      {"F10", "F10"},
      {"f1", "F1"},
      {"F24", "F24"},
      {"f25", std::nullopt},
      {"f0", std::nullopt},
      {"f010", std::nullopt},
      {"ctrl+shift+k", "Ctrl+Shift+K"},
      {"shift+control+k", "Ctrl+Shift+K"},
      {"meta+ALT+7", "Alt+Super+7"},
      {"ctrl+ctrl+k", std::nullopt},
      {"Alt+F4", "Alt+F4"},
      {"hyper+x", std::nullopt},
      {"", std::nullopt},
      {"ctrl+", std::nullopt},
      {"f10 ", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    const auto shortcut = parse_shortcut(text);
    // Compares the written text, with nullopt on both sides for a refused parse.
    EXPECT_EQ(shortcut ? std::optional(shortcut->text()) : std::nullopt, expected);
  }
}

TEST(ParseShortcutTest, KeepsModifiersApartFromTheKey) {
  const auto shortcut = parse_shortcut("super+shift+f3");
  ASSERT_TRUE(shortcut);
  // The parsed value keeps each modifier as its own flag and the key in its written form, so the
  // unset flags must stay false.
  EXPECT_EQ(*shortcut, (Shortcut{.shift = true, .super = true, .key = "F3"}));
}

}  // namespace
}  // namespace lumera::shell
