// The road of calls with a large argument, with the program's own capability and command table:
// the secret, the dispatcher's checks before anything starts, pieces in order and one at a time,
// and what dropping the calls leaves.
#include "shell/large_calls.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "app/bridge_capability.hpp"
#include "services/command_bridge.hpp"
#include "tests/support/fake_shell.hpp"

namespace lumera::shell {
namespace {

// The wrong-secret test varies this value by one changed character, one extra character, upper
// case, and emptiness.
constexpr const char* kSecret = "0123456789abcdef0123456789abcdef";
constexpr const char* kSitePage = "https://m.facebook.com/stories/1";

// What the command's stream saw, kept beyond the stream's life.
struct StreamLog {
  std::string text;
  // Set by finish(); completed by complete(); destroyed by the destructor. The log is shared so it
  // outlives the stream.
  bool finished = false;
  bool completed = false;
  bool destroyed = false;
};

class RecordingStream final : public ArgumentStream {
 public:
  explicit RecordingStream(std::shared_ptr<StreamLog> log) : log_(std::move(log)) {}
  ~RecordingStream() override { log_->destroyed = true; }
  void write(std::string_view piece) override { log_->text.append(piece); }
  void finish() override { log_->finished = true; }
  nlohmann::json complete() override {
    log_->completed = true;
    // The close answer thus reports how many bytes the stream received.
    return nlohmann::json{{"saved", log_->text.size()}};
  }

 private:
  std::shared_ptr<StreamLog> log_;
};

class LargeCallsTest : public ::testing::Test {
 protected:
  std::string body(const std::string& secret, const nlohmann::json& header,
                   std::string_view bytes = {}) {
    // The body layout is the secret, a newline, the header JSON, a newline, then raw piece bytes.
    return secret + "\n" + header.dump() + "\n" + std::string(bytes);
  }

  // Sends one request whose body begins with `text` and goes on with `rest`, read in the given
  // slices (a failed read when `rest_fails`), and gives its answer, or nothing while it waits
  // for background work.
  std::optional<BridgeAnswer> send(std::string_view step, std::string text,
                                   std::vector<std::string> rest = {}, bool rest_fails = false) {
    // The slot is shared because the answer may arrive after send returns. send returns what is
    // there at once, empty while background work is pending, and last_ keeps the slot for checking
    // after run_background.
    auto answer = std::make_shared<std::optional<BridgeAnswer>>();
    calls_.handle(
        step, std::move(text),
        [rest, rest_fails](const LargeCalls::Sink& sink) {
          // The reader feeds each slice to the sink, then reports the read as failed when
          // rest_fails.
          for (const auto& slice : rest) sink(slice);
          return !rest_fails;
        },
        [answer](const BridgeAnswer& a) { *answer = a; });
    last_ = answer;
    return *answer;
  }

  // Runs the queued background work and its completions, in order.
  void run_background() {
    while (!background_.empty()) {
      // Each job's done runs right after its work, before the next job, and anything queued
      // meanwhile is run in the same loop.
      auto [work, done] = std::move(background_.front());
      background_.pop_front();
      work();
      done();
    }
  }

  std::uint64_t open(const nlohmann::json& args = {{"mimeType", "video/mp4"}}) {
    const auto answer = send(
        "open", body(kSecret,
                     {{"command", "download_base64"}, {"args", args}, {"streamed", "base64Data"}}));
    EXPECT_TRUE(answer && answer->accepted) << (answer ? answer->error : "no answer");
    // Returns the transfer id from the open answer, or 0 when the open was refused.
    return answer && answer->accepted ? answer->value.get<std::uint64_t>() : 0;
  }

  testing::FakeApplication app_;
  std::string page_ = kSitePage;
  std::shared_ptr<StreamLog> log_ = std::make_shared<StreamLog>();
  std::vector<std::string> handled_;
  std::vector<nlohmann::json> handled_arguments_;
  CommandDispatcher dispatcher_{
      app::bridge_capability(), services::CommandBridge::declarations(),
      [this](Application&, const CommandCall& call, const Responder& respond) {
        handled_.push_back(call.name);
        handled_arguments_.push_back(call.arguments);
        respond(nullptr);
        return true;
      },
      [this](Application&, const CommandCall& call,
             std::string_view key) -> std::unique_ptr<ArgumentStream> {
        // Only download_base64's base64Data gets a RecordingStream; any other command gets
        // nullptr, so LargeCalls collects its text and calls the handler at close.
        if (call.name != "download_base64" || key != "base64Data") return nullptr;
        return std::make_unique<RecordingStream>(log_);
      }};
  std::deque<std::pair<std::function<void()>, std::function<void()>>> background_;
  // The opener goes through dispatcher_.open_stream with the current page_, so changing page_
  // changes what the dispatcher's checks see.
  LargeCalls calls_{kSecret,
                    [this](std::function<void()> work, std::function<void()> done) {
                      background_.emplace_back(std::move(work), std::move(done));
                    },
                    [this](std::string command, nlohmann::json args, const std::string& key) {
                      return dispatcher_.open_stream(
                          app_, {"main", page_, std::move(command), std::move(args)}, key);
                    }};
  std::shared_ptr<std::optional<BridgeAnswer>> last_;
};

TEST_F(LargeCallsTest, CarriesTheArgumentInOrderAndAnswersOnceTheCommandIsDone) {
  const auto transfer = open();
  for (const char* piece : {"data:video/mp4;base64,", "Zm9v", "YmFy"}) {
    EXPECT_FALSE(send("piece", body(kSecret, {{"transfer", transfer}}, piece)))
        << "a piece is answered only once it is written";
    run_background();
    ASSERT_TRUE(*last_);
    EXPECT_TRUE((*last_)->accepted);
  }
  // A piece whose bytes the shell has only begun to read: the rest follows in slices.
  EXPECT_FALSE(send("piece", body(kSecret, {{"transfer", transfer}}, "Yml"), {"6Y", "", "Q=="}));
  run_background();
  ASSERT_TRUE(*last_);
  EXPECT_TRUE((*last_)->accepted);
  EXPECT_FALSE(send("close", body(kSecret, {{"transfer", transfer}})));
  // Close also waits for background work, and finish is not called before it runs.
  EXPECT_FALSE(log_->finished);
  run_background();
  ASSERT_TRUE(*last_);
  EXPECT_TRUE((*last_)->accepted);
  // The count is 38: the 22-character "data:video/mp4;base64," plus the 16 Base64 characters
  // written after it.
  EXPECT_EQ((*last_)->value, R"({"saved":38})");
  EXPECT_EQ(log_->text, "data:video/mp4;base64,Zm9vYmFyYml6YQ==");
  EXPECT_TRUE(log_->finished && log_->completed);
  // After close, the transfer id is no longer known.
  EXPECT_FALSE(send("piece", body(kSecret, {{"transfer", transfer}}, "more"))->accepted)
      << "nothing follows a close";
}

TEST_F(LargeCallsTest, WithoutTheSecretNothingStartsAndNothingIsWritten) {
  const auto transfer = open();
  const nlohmann::json open_header = {{"command", "download_base64"},
                                      {"args", {{"mimeType", "video/mp4"}}},
                                      {"streamed", "base64Data"}};
  const std::string wrong_secrets[] = {"", "0123456789abcdef0123456789abcdee",
                                       "0123456789abcdef0123456789abcdef0",
                                       "0123456789ABCDEF0123456789ABCDEF"};
  for (const auto& secret : wrong_secrets) {
    SCOPED_TRACE("secret \"" + secret + "\"");
    EXPECT_FALSE(send("open", body(secret, open_header))->accepted);
    EXPECT_FALSE(send("piece", body(secret, {{"transfer", transfer}}, "Zm9v"))->accepted);
    EXPECT_FALSE(send("close", body(secret, {{"transfer", transfer}}))->accepted);
    EXPECT_FALSE(send("abort", body(secret, {{"transfer", transfer}}))->accepted);
  }
  // A body with no line break at all is refused.
  EXPECT_FALSE(send("open", "no line break at all")->accepted);
  EXPECT_TRUE(background_.empty());
  EXPECT_EQ(log_->text, "");
  // The abort with each wrong secret leaves the stream from the open above untouched.
  EXPECT_FALSE(log_->destroyed) << "a refused abort leaves the real call alone";
}

// The dispatcher's checks run at the opening, before any stream exists.
TEST_F(LargeCallsTest, OpeningRunsEveryCheckOfTheDispatcher) {
  struct Case {
    const char* why;
    std::string page;
    nlohmann::json header;
  };
  const nlohmann::json mime = {{"mimeType", "video/mp4"}};
  const std::vector<Case> cases = {
      {"a page outside the site",
       "https://example.org/",
       {{"command", "download_base64"}, {"args", mime}, {"streamed", "base64Data"}}},
      {"plain http",
       "http://m.facebook.com/",
       {{"command", "download_base64"}, {"args", mime}, {"streamed", "base64Data"}}},
      {"an unknown command",
       kSitePage,
       {{"command", "Download_base64"}, {"args", mime}, {"streamed", "base64Data"}}},
      {"an ill-typed argument",
       kSitePage,
       {{"command", "download_base64"}, {"args", {{"mimeType", 4}}}, {"streamed", "base64Data"}}},
      {"a missing argument",
       kSitePage,
       {{"command", "download_base64"},
        {"args", nlohmann::json::object()},
        {"streamed", "base64Data"}}},
      {"the streamed argument also given",
       kSitePage,
       {{"command", "download_base64"},
        {"args", {{"mimeType", "video/mp4"}, {"base64Data", "Zm9v"}}},
        {"streamed", "base64Data"}}},
      {"an undeclared streamed argument",
       kSitePage,
       {{"command", "download_base64"}, {"args", mime}, {"streamed", "other"}}},
      {"a boolean argument streamed",
       kSitePage,
       {{"command", "set_resizable"},
        {"args", nlohmann::json::object()},
        {"streamed", "resizable"}}},
      {"arguments that are no object",
       kSitePage,
       {{"command", "download_base64"}, {"args", "x"}, {"streamed", "base64Data"}}},
      {"no streamed name", kSitePage, {{"command", "download_base64"}, {"args", mime}}},
  };
  for (const auto& [why, page, header] : cases) {
    SCOPED_TRACE(why);
    // page_ is read by the opener lambda, so each case is checked against its own page.
    page_ = page;
    const auto answer = send("open", body(kSecret, header));
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->accepted);
  }
  // destroyed staying false shows no stream was ever made, and the empty handled_ shows no command
  // ran.
  EXPECT_FALSE(log_->destroyed) << "no stream was ever made";
  EXPECT_TRUE(handled_.empty());
}

TEST_F(LargeCallsTest, OnePieceAtATimeAndNoCloseWhileOneIsWritten) {
  const auto transfer = open();
  EXPECT_FALSE(send("piece", body(kSecret, {{"transfer", transfer}}, "Zm9v")));
  // While the first piece is pending, a second piece and a close are each refused at once, with an
  // answer.
  const auto second = send("piece", body(kSecret, {{"transfer", transfer}}, "YmFy"));
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->accepted);
  EXPECT_FALSE(send("close", body(kSecret, {{"transfer", transfer}}))->accepted);
  run_background();
  // Only the first piece was written, and the stream was not finished.
  EXPECT_EQ(log_->text, "Zm9v");
  EXPECT_FALSE(log_->finished);
}

TEST_F(LargeCallsTest, DroppedCallsEndTheirStreamsWithoutFinishing) {
  const auto first = open();
  const auto second = open();
  EXPECT_NE(first, second);
  send("piece", body(kSecret, {{"transfer", first}}, "Zm9v"));
  // drop_all destroys the streams without finish; the pending piece's answer is never delivered,
  // and later requests on either transfer are refused.
  calls_.drop_all();
  run_background();
  EXPECT_FALSE(*last_) << "the dropped call's piece gets no answer";
  EXPECT_TRUE(log_->destroyed);
  EXPECT_FALSE(log_->finished);
  EXPECT_FALSE(send("close", body(kSecret, {{"transfer", second}}))->accepted);

  auto aborted = std::make_shared<StreamLog>();
  // A fresh log keeps the third stream's fate apart: an accepted abort destroys it without
  // finishing.
  log_ = aborted;
  const auto third = open();
  EXPECT_TRUE(send("abort", body(kSecret, {{"transfer", third}}))->accepted);
  EXPECT_TRUE(aborted->destroyed);
  EXPECT_FALSE(aborted->finished);
}

// A command with no stream of its own gets the whole text as an ordinary argument.
TEST_F(LargeCallsTest, ACommandWithoutAStreamGetsTheCollectedArgument) {
  // save_settings has no stream, so the pieces are collected and the handler runs only at close,
  // with the joined text as the settings string; the answer is the handler's null, shown as
  // "null".
  const auto answer = send("open", body(kSecret, {{"command", "save_settings"},
                                                  {"args", nlohmann::json::object()},
                                                  {"streamed", "settings"}}));
  ASSERT_TRUE(answer && answer->accepted);
  const auto transfer = answer->value.get<std::uint64_t>();
  send("piece", body(kSecret, {{"transfer", transfer}}, "{\"hide_reels\":"));
  run_background();
  send("piece", body(kSecret, {{"transfer", transfer}}, "true}"));
  run_background();
  EXPECT_TRUE(handled_.empty());
  send("close", body(kSecret, {{"transfer", transfer}}));
  run_background();
  ASSERT_EQ(handled_, std::vector<std::string>{"save_settings"});
  EXPECT_EQ(handled_arguments_[0]["settings"], "{\"hide_reels\":true}");
  EXPECT_EQ((*last_)->value, "null");
}

TEST_F(LargeCallsTest, RefusesBodiesAboveTheLimit) {
  const auto transfer = open();
  // kMaxBody bytes of piece alone, plus the secret and header, make the body exceed the limit, so
  // it is refused before any background work.
  const std::string huge(LargeCalls::kMaxBody, 'A');
  EXPECT_FALSE(send("piece", body(kSecret, {{"transfer", transfer}}, huge))->accepted);
  EXPECT_TRUE(background_.empty());
}

// A piece that turns out too long, or cannot be read to its end, once part of it has reached the
// command: the call is dropped unfinished, so nothing of it is kept, and it takes nothing more.
TEST_F(LargeCallsTest, APieceThatCannotBeReadWholeDropsTheCall) {
  struct Case {
    const char* name;
    std::vector<std::string> rest;
    bool rest_fails;
  };
  // "Zm9v" plus two halves and four more bytes exceed kMaxBody midway through the read; the second
  // case fails the read after one slice.
  const std::string half(LargeCalls::kMaxBody / 2, 'A');
  for (const auto& [name, rest, rest_fails] :
       {Case{"too long", {half, half, "AAAA"}, false}, Case{"read fails", {"Zm9v"}, true}}) {
    SCOPED_TRACE(name);
    log_ = std::make_shared<StreamLog>();
    const auto transfer = open();
    send("piece", body(kSecret, {{"transfer", transfer}}, "Zm9v"), rest, rest_fails);
    run_background();
    ASSERT_TRUE(*last_);
    EXPECT_FALSE((*last_)->accepted);
    EXPECT_TRUE(log_->destroyed);
    EXPECT_FALSE(log_->finished);
    // The dropped transfer refuses any further piece and a close.
    EXPECT_FALSE(send("piece", body(kSecret, {{"transfer", transfer}}, "Zm9v"))->accepted);
    EXPECT_FALSE(send("close", body(kSecret, {{"transfer", transfer}}))->accepted);
  }
}

TEST(BridgeSecret, IsNewEachTimeAndHexadecimal) {
  // Each secret is 32 lower-case hex characters, and two calls give different values.
  const auto first = new_bridge_secret();
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(first, new_bridge_secret());
}

}  // namespace
}  // namespace lumera::shell
