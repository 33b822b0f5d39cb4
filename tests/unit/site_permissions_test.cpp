/*
 * Tests for the permission hooks that attach_site_hooks installs on the main window's options.
 * Page requests arrive through permission_callback and are settled either by remembered answers or
 * by a question on the window. Answers the user gives are written to the answers file under the
 * roaming application-data folder. The fixture points that folder at a temporary one, and start()
 * acts as a new run of the program, so a fresh window reads the file again. Questions are shown
 * one at a time, and the notification hooks on the same options read the same answers.
 */
#include "app/site_permissions.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/site_hooks.hpp"
#include "tests/support/fake_shell.hpp"
#include "tests/support/temporary_folder.hpp"

namespace lumera::app {
namespace {

namespace fs = std::filesystem;
using shell::Reply;
using shell::SitePermission;
using shell::SitePermissionState;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SitePermissionsTest : public ::testing::Test {
 protected:
  // The roaming folder must be set before start(), since the hooks locate the answers file from
  // it.
  SitePermissionsTest() {
    app_.folders[shell::KnownFolder::RoamingAppData] = temporary_.path();
    start();
  }

  // A new run of the program: a fresh main window and the answers file read again.
  void start() {
    // Closing first lets start() be called again on a fixture whose main window already exists.
    app_.close_window("main");
    shell::WindowOptions options;
    options.label = "main";
    attach_site_hooks(app_, options);
    std::string error;
    // The application hands back its own window type, so the cast gives access to the recorded
    // questions and replies.
    window_ = static_cast<testing::FakeWindow*>(app_.create_window(options, error));
  }

  // Requests `kind` from `page` and gives what the page was told so far (nullopt: no answer).
  std::shared_ptr<std::optional<bool>> request(
      SitePermission kind, const std::string& page = "https://www.facebook.com/") {
    // Shared so that the reply callback, which may run long after request returns, can still fill
    // it.
    auto answer = std::make_shared<std::optional<bool>>();
    window_->options.permission_callback({kind, page}, [answer](bool allowed) {
      // A request must be answered at most once.
      EXPECT_FALSE(answer->has_value()) << "answered twice";
      *answer = allowed;
    });
    return answer;
  }

  // Derived from the same roaming folder the hooks use.
  fs::path answers_file() const { return site_permissions_path(temporary_.path()); }

  std::string answers_text() const {
    std::ifstream file(answers_file(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  lumera::testing::TemporaryFolder temporary_;
  testing::FakeApplication app_;
  testing::FakeWindow* window_ = nullptr;
};

TEST_F(SitePermissionsTest, AsksOnTheMainWindowNamingTheSiteAndWhatItWants) {
  auto answer = request(SitePermission::CameraAndMicrophone, "https://www.facebook.com/call/1");
  ASSERT_EQ(window_->questions.size(), 1u);
  const auto& question = window_->questions[0];
  // The heading names the page's host, while the detail names the full origin the answer is stored
  // under.
  EXPECT_EQ(question.heading, "www.facebook.com wants to use your camera and microphone");
  EXPECT_EQ(question.detail, "Lumera remembers your answer for https://www.facebook.com.");
  EXPECT_EQ(question.accept_label, "Allow");
  EXPECT_EQ(question.decline_label, "Block");
  // The callback is held until the user replies, so the answer stays empty while the question is
  // open.
  EXPECT_FALSE(answer->has_value()) << "answered before the user replied";

  window_->reply(Reply::Accept);
  EXPECT_EQ(*answer, true);
  // The file lives in a folder named after the program's identifier inside the roaming folder.
  EXPECT_EQ(answers_file(),
            temporary_.path() / "com.tavrik.lumera.desktop" / "site-permissions.json");
  // Allowing the combined kind stores two answers, one under each name.
  EXPECT_EQ(nlohmann::json::parse(answers_text()),
            nlohmann::json::parse(
                R"({"https://www.facebook.com": {"camera": "allow", "microphone": "allow"}})"));
}

TEST_F(SitePermissionsTest, ARememberedAnswerHoldsAfterARestartWithoutASecondQuestion) {
  auto allowed = request(SitePermission::Notifications);
  window_->reply(Reply::Accept);
  auto blocked = request(SitePermission::Location);
  window_->reply(Reply::Decline);
  EXPECT_EQ(*allowed, true);
  EXPECT_EQ(*blocked, false);

  // The restart drops the window, so answers can now come only from the file.
  start();
  // Dereferencing at once is sound here because a remembered answer is given before request
  // returns.
  EXPECT_EQ(*request(SitePermission::Notifications), true);
  EXPECT_EQ(*request(SitePermission::Location), false);
  EXPECT_THAT(window_->questions, IsEmpty());
  // Another of the site's origins has answered nothing yet.
  request(SitePermission::Notifications, "https://m.facebook.com/");
  // The remembered answers are for a different origin, so this request raises a new question.
  EXPECT_EQ(window_->questions.size(), 1u);
}

TEST_F(SitePermissionsTest, QuestionsComeOneAtATimeAndOneReplyAnswersItsTwins) {
  auto first = request(SitePermission::Camera);
  // A second request for the same kind and page while its question is open is joined to that
  // question rather than raising another.
  auto twin = request(SitePermission::Camera);
  auto other = request(SitePermission::Microphone);
  // The microphone request waits in line behind the open camera question.
  ASSERT_EQ(window_->questions.size(), 1u);

  window_->reply(Reply::Decline);
  EXPECT_EQ(*first, false);
  EXPECT_EQ(*twin, false);
  EXPECT_FALSE(other->has_value());
  // questions keeps every question ever shown, so the second one appears at index 1 once the first
  // is answered.
  ASSERT_EQ(window_->questions.size(), 2u);
  EXPECT_EQ(window_->questions[1].heading, "www.facebook.com wants to use your microphone");

  window_->reply(Reply::Accept);
  EXPECT_EQ(*other, true);
  // open_questions holds only the questions not yet replied to.
  EXPECT_THAT(window_->open_questions, IsEmpty());
}

TEST_F(SitePermissionsTest, ADismissedQuestionRefusesOnceAndRemembersNothing) {
  auto dismissed = request(SitePermission::Notifications);
  // Dismissed closes the question without a choice: the page is refused this once and nothing is
  // written.
  window_->reply(Reply::Dismissed);
  EXPECT_EQ(*dismissed, false);
  EXPECT_FALSE(fs::exists(answers_file()));

  auto again = request(SitePermission::Notifications);
  // Because nothing was remembered, asking again shows a new question.
  EXPECT_EQ(window_->questions.size(), 2u);
  EXPECT_FALSE(again->has_value());
}

TEST_F(SitePermissionsTest, OtherPagesAndTheEnginesOwnRequestsAreRefusedWithoutAQuestion) {
  // Pages off the site's https origins, and the kinds the engine asks for itself, are answered
  // false at once; nothing is shown or stored.
  EXPECT_EQ(*request(SitePermission::Notifications, "https://example.org/"), false);
  EXPECT_EQ(*request(SitePermission::Camera, "http://www.facebook.com/"), false);
  EXPECT_EQ(*request(SitePermission::DeviceInfo), false);
  EXPECT_EQ(*request(SitePermission::MediaKeySystem), false);
  EXPECT_EQ(*request(SitePermission::StorageAccess), false);
  EXPECT_EQ(*request(SitePermission::Unknown), false);
  EXPECT_THAT(window_->questions, IsEmpty());
  EXPECT_FALSE(fs::exists(answers_file()));
}

TEST_F(SitePermissionsTest, WithoutAMainWindowRequestsAreRefused) {
  auto waiting = request(SitePermission::Camera);
  auto queued = request(SitePermission::Location);
  // The closing window dismisses its question; the next one finds no window to ask on.
  app_.close_window("main");
  // Both requests get false, and no answers file is written since neither answer came from the
  // user.
  EXPECT_EQ(*waiting, false);
  EXPECT_EQ(*queued, false);
  EXPECT_FALSE(fs::exists(answers_file()));
}

TEST_F(SitePermissionsTest, QueriesNotificationOriginsAndDesktopNotificationsFollowTheAnswers) {
  fs::create_directories(answers_file().parent_path());
  // The file mixes site origins, an off-site origin and an origin written in capitals, to check
  // what each hook takes from it.
  std::ofstream(answers_file()) << R"({
    "https://www.facebook.com": {"notifications": "allow", "camera": "deny"},
    "https://m.facebook.com": {"notifications": "deny"},
    "https://example.org": {"notifications": "allow"},
    "https://WWW.MESSENGER.COM": {"notifications": "allow"}
  })";
  start();
  const auto& options = window_->options;
  const auto origins = options.notification_origins();
  // Only the site's own origins are listed. example.org is left out although it says allow, and
  // the origin written in capitals is not matched to its lowercase form.
  EXPECT_THAT(origins.allowed, ElementsAre("https://www.facebook.com"));
  EXPECT_THAT(origins.denied, ElementsAre("https://m.facebook.com"));

  // The state callback reports Granted for a stored allow, Denied for a stored deny and Prompt
  // when nothing is stored. Any origin the site may not ask for gets Denied, whatever the file
  // says.
  const auto state = options.permission_state_callback;
  EXPECT_EQ(state(SitePermission::Notifications, "https://www.facebook.com"),
            SitePermissionState::Granted);
  EXPECT_EQ(state(SitePermission::Camera, "https://www.facebook.com"), SitePermissionState::Denied);
  EXPECT_EQ(state(SitePermission::Microphone, "https://www.facebook.com"),
            SitePermissionState::Prompt);
  EXPECT_EQ(state(SitePermission::Notifications, "https://m.facebook.com"),
            SitePermissionState::Denied);
  EXPECT_EQ(state(SitePermission::Notifications, "https://example.org"),
            SitePermissionState::Denied);

  // The filter takes a page address and passes only pages whose origin has notifications allowed.
  EXPECT_TRUE(options.notification_filter("https://www.facebook.com/messages"));
  EXPECT_FALSE(options.notification_filter("https://m.facebook.com/"));
  // Refused because the file's key for this host is written in capitals.
  EXPECT_FALSE(options.notification_filter("https://www.messenger.com/"));
  EXPECT_FALSE(options.notification_filter("https://example.org/"));
  EXPECT_THAT(window_->questions, IsEmpty());
}

}  // namespace
}  // namespace lumera::app
