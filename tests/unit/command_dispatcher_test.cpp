// The bridge's gatekeeper with the program's own capability and command table: who may call,
// and which calls reach the command code at all.
#include "shell/command_dispatcher.hpp"

#include <gtest/gtest.h>

#include "app/bridge_capability.hpp"
#include "services/command_bridge.hpp"
#include "tests/support/fake_shell.hpp"

namespace lumera::shell {
namespace {

class CommandDispatcherTest : public ::testing::Test {
 protected:
  // Built from the program's real capability and command declarations. The stub handler records
  // each name that reaches it and answers "{}" for get_settings and null otherwise, so handled_
  // lists exactly the calls that passed every check.
  CommandDispatcher dispatcher_{
      app::bridge_capability(), services::CommandBridge::declarations(),
      [this](Application&, const CommandCall& call, const Responder& respond) {
        handled_.push_back(call.name);
        respond(call.name == "get_settings" ? nlohmann::json("{}") : nlohmann::json(nullptr));
        return true;
      }};
  testing::FakeApplication app_;
  std::vector<std::string> handled_;

  // CommandCall fields go window label, page URL, command name, arguments; the window defaults to
  // "main".
  BridgeAnswer call(std::string page, std::string command,
                    nlohmann::json args = nlohmann::json::object(), std::string window = "main") {
    return dispatcher_.dispatch(
        app_, {std::move(window), std::move(page), std::move(command), std::move(args)});
  }
};

TEST_F(CommandDispatcherTest, AdmitsOnlyTheSitesHttpsPagesInTheMainWindow) {
  // Admitted pages are https on the site's domain or any subdomain, on the default port, with any
  // path, query or fragment, and with the host in any case. Refused pages use plain http or
  // another port, have hosts that only start with or end in the site's name, use other sites or
  // non-web schemes, or are empty.
  const std::pair<const char*, bool> pages[] = {
      {"https://m.facebook.com/", true},
      {"https://www.facebook.com/groups/1?x=y#z", true},
      {"https://facebook.com/", true},
      {"https://a.b.facebook.com/", true},
      {"https://M.FaceBook.com/", true},  // hosts compare as parsed, in lower case
      {"http://m.facebook.com/", false},
      {"https://m.facebook.com:8443/", false},
      {"https://facebook.com.example.org/", false},
      {"https://notfacebook.com/", false},
      {"https://www.messenger.com/", false},
      {"https://example.org/", false},
      {"about:blank", false},
      {"file:///home/user/page.html", false},
      {"data:text/html,<p>hi</p>", false},
      {"", false},
  };
  for (const auto& [page, admitted] : pages) {
    SCOPED_TRACE(page);
    handled_.clear();
    const auto answer = call(page, "get_settings");
    EXPECT_EQ(answer.accepted, admitted) << answer.error;
    // A refused page never reaches the handler.
    EXPECT_EQ(handled_.size(), admitted ? 1u : 0u);
  }
  // The same admitted page from a window labelled "other" is refused, so the window label is
  // checked too.
  EXPECT_FALSE(
      call("https://m.facebook.com/", "get_settings", nlohmann::json::object(), "other").accepted);
}

TEST_F(CommandDispatcherTest, AnswersWithTheCommandsValue) {
  const auto answer = call("https://m.facebook.com/", "get_settings");
  ASSERT_TRUE(answer.accepted);
  EXPECT_EQ(answer.value, "{}");
}

struct RefusalCase {
  const char* command;
  const char* arguments;
  const char* error_part;
};

TEST_F(CommandDispatcherTest, RefusesUnknownNamesAndIllTypedArgumentsBeforeAnyCodeRuns) {
  // Names must match exactly, so case, a trailing space or a plugin-style name all give "not
  // found". A string for a boolean, a missing key, null or an array for a string, and an object
  // for settings each name the offending key in backquotes. Arguments that are not an object are
  // refused whole.
  const RefusalCase cases[] = {
      {"Get_settings", "{}", "not found"},
      {"get_settings ", "{}", "not found"},
      {"plugin:clipboard|read_text", "{}", "not found"},
      {"set_resizable", R"({"resizable":"true"})", "`resizable`"},
      {"set_resizable", "{}", "`resizable`"},
      {"open_url", R"({"url":null})", "`url`"},
      {"open_url", R"({"url":["https://example.org"]})", "`url`"},
      {"save_settings", R"({"settings":{"adblock":false}})", "`settings`"},
      {"download_base64", R"({"base64Data":"AA=="})", "`mimeType`"},
      {"show_context_menu", R"({"text":"x"})", "`isInput`"},
      {"show_context_menu", R"({"text":5,"isInput":false})", "`text`"},
      {"copy_to_clipboard", R"({"text":1})", "`text`"},
      {"get_settings", "[]", "expected an object"},
      {"get_settings", "null", "expected an object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.arguments);
    const auto answer =
        call("https://m.facebook.com/", c.command, nlohmann::json::parse(c.arguments));
    EXPECT_FALSE(answer.accepted);
    EXPECT_NE(answer.error.find(c.error_part), std::string::npos) << answer.error;
  }
  // One check after the whole table: no refused case reached the handler.
  EXPECT_TRUE(handled_.empty());
}

TEST_F(CommandDispatcherTest, TextOfTheContextMenuMayBeNullOrAbsent) {
  // Absent and null text are both accepted, and an undeclared extra member is ignored rather than
  // refused.
  for (const char* arguments : {R"({"isInput":true})", R"({"text":null,"isInput":false})",
                                R"({"text":"hello","isInput":false,"extra":1})"}) {
    SCOPED_TRACE(arguments);
    EXPECT_TRUE(
        call("https://m.facebook.com/", "show_context_menu", nlohmann::json::parse(arguments))
            .accepted);
  }
}

TEST(CommandDispatcherPermissionsTest, TheUngrantedDenialsChangeNothingButAGrantedDenialWins) {
  testing::FakeApplication app;
  const auto handler = [](Application&, const CommandCall&, const Responder& respond) {
    respond(nullptr);
    return true;
  };
  // The built capability lists the deny permissions but does not grant them, so save_settings
  // passes.
  auto capability = app::bridge_capability();
  CommandDispatcher as_built(capability, services::CommandBridge::declarations(), handler);
  EXPECT_TRUE(
      as_built
          .dispatch(app, {"main", "https://m.facebook.com/", "save_settings", {{"settings", "{}"}}})
          .accepted);

  // With deny-save-settings granted beside its allow, save_settings is refused; get_settings,
  // whose deny is still ungranted, passes.
  capability.granted.push_back("deny-save-settings");
  CommandDispatcher with_denial(capability, services::CommandBridge::declarations(), handler);
  EXPECT_FALSE(
      with_denial
          .dispatch(app, {"main", "https://m.facebook.com/", "save_settings", {{"settings", "{}"}}})
          .accepted);
  EXPECT_TRUE(with_denial
                  .dispatch(app, {"main", "https://m.facebook.com/", "get_settings",
                                  nlohmann::json::object()})
                  .accepted);
}

TEST(CommandDispatcherPermissionsTest, ACommandWithoutAGrantIsRefused) {
  testing::FakeApplication app;
  auto capability = app::bridge_capability();
  // Removing a single allow grant refuses that declared command with "not allowed", although the
  // handler would accept it.
  std::erase(capability.granted, "allow-open-devtools");
  CommandDispatcher dispatcher(
      capability, services::CommandBridge::declarations(),
      [](Application&, const CommandCall&, const Responder&) { return true; });
  const auto answer = dispatcher.dispatch(
      app, {"main", "https://m.facebook.com/", "open_devtools", nlohmann::json::object()});
  EXPECT_FALSE(answer.accepted);
  EXPECT_NE(answer.error.find("not allowed"), std::string::npos);
}

}  // namespace
}  // namespace lumera::shell
