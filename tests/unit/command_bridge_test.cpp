/*
 * Exercises CommandBridge against a FakeApplication whose roaming app-data and downloads folders
 * point into a temporary folder and which has one window labelled "main". The bridge shares a
 * ContextMenuState with the fixture and gets the window label plus an identifier that names the
 * settings subfolder. Two tests read only the static declarations and permissions tables. The rest
 * send commands through run, which calls handle and insists on exactly one answer, then inspect
 * what the fake recorded: opened addresses, window operations, clipboard text and files on disk.
 */
#include "services/command_bridge.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/fake_shell.hpp"
#include "tests/support/temporary_folder.hpp"

namespace lumera::services {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class CommandBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the downloads folder is made here; config is left absent, so the first get_settings
    // below runs with no settings file yet.
    fs::create_directories(root_ / "downloads");
    app_.folders[shell::KnownFolder::RoamingAppData] = root_ / "config";
    app_.folders[shell::KnownFolder::Downloads] = root_ / "downloads";
    std::string error;
    shell::WindowOptions options;
    options.label = "main";
    // The error text is ignored; the label "main" must match the first label given to bridge_,
    // which the window commands reach through main_window.
    app_.create_window(options, error);
  }

  // Runs a command and returns its answer; fails the test when it does not answer exactly once.
  nlohmann::json run(const std::string& name, nlohmann::json arguments = nlohmann::json::object()) {
    int answers = 0;
    // If the responder never runs, the string "no answer" is returned, so checks against null or
    // settings text also fail, besides the count check.
    nlohmann::json answer = "no answer";
    const bool handled =
        bridge_.handle(app_, {name, std::move(arguments)}, [&](nlohmann::json value) {
          ++answers;
          answer = std::move(value);
        });
    EXPECT_TRUE(handled) << name;
    EXPECT_EQ(answers, 1) << name;
    return answer;
  }

  testing::TemporaryFolder temporary_;
  // Members initialise in declaration order, so temporary_ must stay above root_ or path() would
  // be read from an unconstructed folder.
  const fs::path root_ = temporary_.path();
  testing::FakeApplication app_;
  std::shared_ptr<ContextMenuState> context_menu_ = std::make_shared<ContextMenuState>();
  // The second string becomes the folder under RoamingAppData that holds the settings file, as the
  // path checked in the settings test shows.
  CommandBridge bridge_{context_menu_, {"main", "com.tavrik.lumera.desktop"}};
};

TEST_F(CommandBridgeTest, DeclaresTheEightCommandsWithTheirArgumentTypes) {
  const auto declarations = CommandBridge::declarations();
  std::vector<std::string> names;
  for (const auto& d : declarations) names.push_back(d.name);
  EXPECT_THAT(names, ElementsAre("open_url", "get_settings", "save_settings", "set_resizable",
                                 "open_devtools", "download_base64", "show_context_menu",
                                 "copy_to_clipboard"));
  // Index 6 is show_context_menu only because ElementsAre above pins the declaration order.
  const auto& context_menu = declarations[6].arguments;
  ASSERT_EQ(context_menu.size(), 2u);
  EXPECT_EQ(context_menu[0].key, "text");
  EXPECT_EQ(context_menu[0].type, shell::ArgumentType::StringOrNull);
  EXPECT_EQ(context_menu[1].key, "isInput");
  EXPECT_EQ(context_menu[1].type, shell::ArgumentType::Boolean);
}

TEST_F(CommandBridgeTest, EachCommandHasItsAllowPermissionAndOnlyTheSettingsCommandsADenyOne) {
  std::vector<std::string> rows;
  for (const auto& p : CommandBridge::permissions()) {
    // Each permission is flattened into "identifier allows|denies command", so one unordered match
    // checks all three fields at once: eight allows plus a deny for each settings command, ten
    // rows.
    rows.push_back(p.identifier +
                   (p.effect == shell::PermissionEffect::Allow ? " allows " : " denies ") +
                   p.command);
  }
  EXPECT_THAT(
      rows,
      ::testing::UnorderedElementsAre(
          "allow-open-url allows open_url", "allow-get-settings allows get_settings",
          "deny-get-settings denies get_settings", "allow-save-settings allows save_settings",
          "deny-save-settings denies save_settings", "allow-set-resizable allows set_resizable",
          "allow-open-devtools allows open_devtools",
          "allow-download-base64 allows download_base64",
          "allow-show-context-menu allows show_context_menu",
          "allow-copy-to-clipboard allows copy_to_clipboard"));
}

TEST_F(CommandBridgeTest, StreamsOnlyTheDataUrlOfADownload) {
  const nlohmann::json download = {{"mimeType", "image/png"}};
  // Only the base64Data key of download_base64 gets a stream; its other key, other commands' keys
  // and unknown names all give nullptr.
  EXPECT_NE(bridge_.stream(app_, {"download_base64", download}, "base64Data"), nullptr);
  EXPECT_EQ(bridge_.stream(app_, {"download_base64", download}, "mimeType"), nullptr);
  EXPECT_EQ(bridge_.stream(app_, {"save_settings", nlohmann::json::object()}, "settings"), nullptr);
  EXPECT_EQ(bridge_.stream(app_, {"no_such_command", nlohmann::json::object()}, "base64Data"),
            nullptr);
}

TEST_F(CommandBridgeTest, LeavesOtherNamesToTheShell) {
  // The name differs from get_settings only in case: handle returns false and must not call the
  // responder, so matching is exact.
  EXPECT_FALSE(bridge_.handle(app_, {"Get_settings", nlohmann::json::object()}, [](nlohmann::json) {
    ADD_FAILURE() << "answered an unknown command";
  }));
}

TEST_F(CommandBridgeTest, SettingsRoundTripVerbatimThroughTheFile) {
  // With no file, the answer is the JSON string "{}", not an empty object.
  EXPECT_EQ(run("get_settings"), "{}");
  // Settings travel as text, so an unknown member survives and the file holds the very same bytes.
  const std::string text = R"({"adblock":false,"unknown_member":[1,2,3]})";
  EXPECT_EQ(run("save_settings", {{"settings", text}}), nullptr);
  EXPECT_EQ(run("get_settings"), text);
  std::ifstream file(root_ / "config" / "com.tavrik.lumera.desktop" / ".lumera_settings.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), text);
}

struct OpenUrlCase {
  const char* url;
  const char* opened;  // nullptr: nothing opens
};

TEST_F(CommandBridgeTest, OpenUrlOpensOnlyCleanedWebAndMailAddresses) {
  // In the third case, bare "flag" comes back as "flag=", FBCLID goes whatever its case, and
  // __cft__[0] goes too. The l.php address is replaced by its decoded u parameter, itself cleaned,
  // and h is dropped. A bare host gains "/". File URLs, paths, javascript even inside u,
  // unparsable text and empty text open nothing. Every case answers null.
  const OpenUrlCase cases[] = {
      {"https://example.org/a?fbclid=1", "https://example.org/a"},
      {"https://m.facebook.com/l.php?u=https%3A%2F%2Fexample.org%2Fp%3Fid%3D1%26fbclid%3Dx&h=AT0",
       "https://example.org/p?id=1"},
      {"https://example.org/?flag&FBCLID=2&__cft__[0]=3", "https://example.org/?flag="},
      {"mailto:someone@example.org", "mailto:someone@example.org"},
      {"http://example.org", "http://example.org/"},
      {"file:///etc/passwd", nullptr},
      {"/etc/passwd", nullptr},
      {"javascript:alert(1)", nullptr},
      {"https://m.facebook.com/l.php?u=javascript%3Aalert(1)", nullptr},
      {"not a url", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // Cleared per case so ElementsAre sees only this case's opening.
    app_.opened.clear();
    EXPECT_EQ(run("open_url", {{"url", c.url}}), nullptr);
    if (c.opened == nullptr) {
      EXPECT_THAT(app_.opened, IsEmpty());
    } else {
      EXPECT_THAT(app_.opened, ElementsAre(c.opened));
    }
  }
}

TEST_F(CommandBridgeTest, SetResizableChangesBothFlagsAndReappliesTheSize) {
  auto& window = *app_.main_window();
  // A known size makes the reapply visible: the flags are set first, then set_size with the size
  // that was read.
  window.size = shell::PhysicalSize{470, 1100};
  EXPECT_EQ(run("set_resizable", {{"resizable", true}}), nullptr);
  EXPECT_THAT(window.operations,
              ElementsAre("set_resizable true", "set_maximizable true", "set_size 470x1100"));
  window.operations.clear();
  window.size = std::nullopt;  // the size cannot be read: nothing is set
  EXPECT_EQ(run("set_resizable", {{"resizable", false}}), nullptr);
  EXPECT_THAT(window.operations, ElementsAre("set_resizable false", "set_maximizable false"));
}

TEST_F(CommandBridgeTest, WindowCommandsAnswerWithoutAWindow) {
  // With the window closed, each window command still answers null exactly once instead of
  // failing.
  app_.close_window("main");
  EXPECT_EQ(run("set_resizable", {{"resizable", true}}), nullptr);
  EXPECT_EQ(run("open_devtools"), nullptr);
  EXPECT_EQ(run("show_context_menu", {{"text", "x"}, {"isInput", false}}), nullptr);
}

TEST_F(CommandBridgeTest, OpenDevtoolsOpensTheInspectorOfTheMainWindow) {
  EXPECT_EQ(run("open_devtools"), nullptr);
  EXPECT_THAT(app_.main_window()->operations, ElementsAre("open_devtools"));
}

TEST_F(CommandBridgeTest, ShowContextMenuRecordsTheTextOrNothing) {
  EXPECT_EQ(run("show_context_menu", {{"text", "selected words"}, {"isInput", false}}), nullptr);
  EXPECT_EQ(context_menu_->text(), "selected words");
  // A missing text and a null text both clear the recorded text, whatever isInput is.
  EXPECT_EQ(run("show_context_menu", {{"isInput", true}}), nullptr);
  EXPECT_EQ(context_menu_->text(), std::nullopt);
  EXPECT_EQ(run("show_context_menu", {{"text", nullptr}, {"isInput", true}}), nullptr);
  EXPECT_EQ(context_menu_->text(), std::nullopt);
}

TEST_F(CommandBridgeTest, CopyToClipboardWritesPlainText) {
  // The newline and the non-ASCII character reach the clipboard unchanged.
  EXPECT_EQ(run("copy_to_clipboard", {{"text", "line one\nline two ✓"}}), nullptr);
  EXPECT_EQ(app_.clipboard, "line one\nline two ✓");
}

TEST_F(CommandBridgeTest, DownloadSavesIntoDownloadsAndOpensTheFolderOnce) {
  // "PNG" with a data-URL header, as a file reader produces it.
  EXPECT_EQ(run("download_base64",
                {{"base64Data", "data:image/png;base64,UE5H"}, {"mimeType", "image/png"}}),
            nullptr);
  // The saved file's name is not checked, only that it is the sole file and that its extension
  // follows the mime type.
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(root_ / "downloads"))
    files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".png");
  std::ifstream file(files[0], std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "PNG");
  // After a successful save, the downloads folder itself is opened, once.
  EXPECT_THAT(app_.opened, ElementsAre((root_ / "downloads").string()));

  // The trailing newline makes the payload not strict Base64; the count staying at 1 shows the
  // folder is not opened again.
  EXPECT_EQ(run("download_base64",
                {{"base64Data", "data:image/png;base64,UE5H\n"}, {"mimeType", "image/png"}}),
            nullptr);
  EXPECT_EQ(app_.opened.size(), 1u) << "a payload that is not strict Base64 opened the folder";
}

TEST_F(CommandBridgeTest, DownloadWithoutADownloadsFolderSavesNothing) {
  // With no Downloads known folder, the command still answers null but opens nothing.
  app_.folders.erase(shell::KnownFolder::Downloads);
  EXPECT_EQ(run("download_base64", {{"base64Data", "UE5H"}, {"mimeType", "image/png"}}), nullptr);
  EXPECT_THAT(app_.opened, IsEmpty());
}

}  // namespace
}  // namespace lumera::services
