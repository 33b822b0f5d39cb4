// The native context menu: which items a right-click offers, what the command keeps for Copy,
// and what each item does in the main window.
#include "services/native_context_menu.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "services/command_bridge.hpp"
#include "tests/support/fake_shell.hpp"

namespace lumera::services {
namespace {

using ::testing::ElementsAre;

// Flattens a menu into "id label" strings, with "-" for a separator. It also fails the test if any
// item is disabled, so every case checks that all items are enabled.
std::vector<std::string> ids(const shell::Menu& menu) {
  std::vector<std::string> result;
  for (const auto& item : menu.items) {
    EXPECT_TRUE(item.enabled);
    result.push_back(item.separator ? "-" : item.id + " " + item.label);
  }
  return result;
}

// Every menu ends with Select All, a separator and Reload. Copy appears when the text holds any
// character that is not White_Space. Paste and Cut appear whenever is_input is true, whatever the
// text. For example, "   " with input gives Paste, Cut and the tail, while "  word  " without
// input gives Copy and the tail.
TEST(NativeContextMenuTest, ItemsFollowTheTextAndTheInputFlag) {
  const std::vector<std::string> tail = {"ctx_select_all Select All", "-", "ctx_reload Reload"};
  const auto with = [&](std::vector<std::string> head) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const std::vector<std::string> copy = {"ctx_copy Copy"};
  const std::vector<std::string> edit = {"ctx_paste Paste", "ctx_cut Cut"};
  const std::vector<std::string> copy_and_edit = {"ctx_copy Copy", "ctx_paste Paste",
                                                  "ctx_cut Cut"};
  const struct {
    const char* label;
    std::optional<std::string> text;
    bool is_input;
    std::vector<std::string> expected;
  } cases[] = {
      {"null, no input", std::nullopt, false, with({})},
      {"spaces only, input", "   ", true, with(edit)},
      {"words, input", "two words", true, with(copy_and_edit)},
      {"words, no input", "  word  ", false, with(copy)},
      {"empty text", "", false, with({})},
      {"every White_Space character",
       "\t\n\v\f\r \u0085\u00A0\u1680\u2000\u2005\u200A\u2028\u2029\u202F\u205F\u3000", false,
       with({})},
      // Zero-width space and the byte-order mark are no White_Space: there is text to copy.
      {"zero-width space", "\u200B", false, with(copy)},
      {"byte-order mark", "\uFEFF", false, with(copy)},
      {"a letter among spaces", "\u3000x\u3000", false, with(copy)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ids(context_menu_for(c.text, c.is_input)), c.expected);
  }
}

class ContextMenuCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    shell::WindowOptions options;
    options.label = "main";
    // The cast relies on the fake application returning FakeWindow objects, which record popup
    // menus and evaluated scripts.
    window_ = static_cast<testing::FakeWindow*>(app_.create_window(options, error));
  }

  // Sends show_context_menu the way the page would, with the text as JSON (a string or null). The
  // bridge must accept the call and answer null.
  void right_click(nlohmann::json text, bool is_input) {
    const shell::CommandCall call{"show_context_menu",
                                  {{"text", std::move(text)}, {"isInput", is_input}}};
    // The "unanswered" sentinel lets the check tell a missing reply from a null one.
    nlohmann::json answer = "unanswered";
    ASSERT_TRUE(bridge_.handle(app_, call, [&](nlohmann::json value) { answer = value; }));
    EXPECT_EQ(answer, nullptr);
  }

  // Runs a menu item against the shared state and the window kept by SetUp, which is null once a
  // test has closed it.
  void choose(std::string_view id) { run_context_menu_item(app_, *state_, window_, id); }

  testing::FakeApplication app_;
  testing::FakeWindow* window_ = nullptr;
  std::shared_ptr<ContextMenuState> state_ = std::make_shared<ContextMenuState>();
  CommandBridge bridge_{state_, {"main", "com.tavrik.lumera.desktop"}};
};

TEST_F(ContextMenuCommandTest, ShowsTheMenuAtTheMainWindowAndKeepsTheTextUntrimmed) {
  right_click("  word  ", true);
  ASSERT_EQ(window_->popup_menus.size(), 1u);
  EXPECT_EQ(window_->popup_menus[0], context_menu_for("  word  ", true));
  EXPECT_EQ(state_->text(), "  word  ");

  choose("ctx_copy");
  EXPECT_EQ(app_.clipboard, "  word  ");
  // Copy leaves the text in place; a menu closed without a choice does too.
  EXPECT_EQ(state_->text(), "  word  ");

  // A null text clears the stored text, so a later Copy leaves the clipboard as it was.
  right_click(nullptr, false);
  EXPECT_EQ(state_->text(), std::nullopt);
  app_.clipboard = "kept";
  choose("ctx_copy");
  EXPECT_EQ(app_.clipboard, "kept");
}

// The stored text is replaced even though there is no window to show the menu at.
TEST_F(ContextMenuCommandTest, WithoutAMainWindowTheTextIsStillReplaced) {
  app_.close_window("main");
  window_ = nullptr;
  right_click("text", false);
  EXPECT_EQ(state_->text(), "text");
}

TEST_F(ContextMenuCommandTest, PasteInsertsTheClipboardAsAJsonStringLiteral) {
  app_.clipboard = "say \"hi\"\\\t\n\r\b\f\x01\x7F é";
  choose("ctx_paste");
  EXPECT_THAT(window_->evaluated_scripts,
              ElementsAre("document.execCommand('insertText', false, "
                          "\"say \\\"hi\\\"\\\\\\t\\n\\r\\b\\f\\u0001\x7F é\")"));

  // Nothing on the clipboard (or no text, such as an image): nothing happens.
  window_->evaluated_scripts.clear();
  // An empty optional clipboard, such as one holding only an image, makes Paste do nothing.
  app_.clipboard.reset();
  choose("ctx_paste");
  EXPECT_TRUE(window_->evaluated_scripts.empty());
}

TEST_F(ContextMenuCommandTest, CutSelectAllAndReloadRunTheirSnippets) {
  // The ids "settings", "quit" and "other" evaluate no script here, so only the three snippets are
  // recorded, in order.
  for (const char* id : {"ctx_cut", "ctx_select_all", "ctx_reload", "settings", "quit", "other"}) {
    choose(id);
  }
  EXPECT_THAT(window_->evaluated_scripts,
              ElementsAre("document.execCommand('cut')", "document.execCommand('selectAll')",
                          "window.location.reload()"));
}

}  // namespace
}  // namespace lumera::services
