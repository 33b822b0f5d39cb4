/*
 * Tests for SitePermissionStore, which keeps remembered answers in a JSON file of origins, each
 * holding an object that maps permission names to "allow" or "deny". The constructor reads the
 * file once. find and origins_with answer from what was read plus the answers given during the
 * run. remember updates memory first, then rewrites the whole file and returns whether the write
 * succeeded. Unreadable content counts as empty, unknown members are preserved on rewrite, and a
 * failed write leaves the previous file in place.
 */
#include "services/site_permission_store.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temporary_folder.hpp"

namespace lumera::services {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr auto kAllow = RememberedAnswer::Allow;
constexpr auto kDeny = RememberedAnswer::Deny;

// Each test gets a fresh folder; the answers file sits in an "app" subfolder that does not exist
// until something is written.
class SitePermissionStoreTest : public ::testing::Test {
 protected:
  // Writes raw bytes so that cases can hold invalid UTF-8 and a lone byte-order mark.
  void write_file(const std::string& bytes) const {
    fs::create_directories(file_.parent_path());
    std::ofstream(file_, std::ios::binary) << bytes;
  }

  std::string file_bytes() const {
    std::ifstream file(file_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  lumera::testing::TemporaryFolder temporary_;
  const fs::path file_ = temporary_.path() / "app" / "site-permissions.json";
};

TEST_F(SitePermissionStoreTest, FilesWithoutUsableAnswersCountAsEmpty) {
  // Each case pairs a trace label with the file content. None may yield an answer or a listed
  // origin, and none may make the constructor fail. In the invalid UTF-8 case the whole file is
  // rejected even though its camera answer is well formed.
  const std::pair<const char*, const char*> cases[] = {
      {"zero bytes", ""},
      {"not json", "camera=allow"},
      {"cut short", R"({"https://www.facebook.com": {"camera": "al)"},
      {"array", R"([{"https://www.facebook.com": {"camera": "allow"}}])"},
      {"invalid utf-8",
       "{\"https://www.facebook.com\": {\"camera\": \"allow\", \"x\": \"\xC3\x28\"}}"},
      {"byte-order mark only", "\xEF\xBB\xBF"},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    write_file(bytes);
    // A new store per case, since the file is read only at construction.
    const SitePermissionStore store(file_);
    EXPECT_EQ(store.find("https://www.facebook.com", "camera"), std::nullopt);
    EXPECT_THAT(store.origins_with("camera", kAllow), IsEmpty());
  }
}

TEST_F(SitePermissionStoreTest, AMissingOrUnreadableFileIsNotFatalAndIsReplacedByTheNextAnswer) {
  {
    SitePermissionStore missing(file_);
    EXPECT_EQ(missing.find("https://www.facebook.com", "camera"), std::nullopt);
    // remember on a missing file creates the file along with its "app" folder and reports success.
    EXPECT_TRUE(missing.remember("https://www.facebook.com", "camera", kAllow));
  }
  // A second store reading the same file proves that the answer reached disk.
  EXPECT_EQ(SitePermissionStore(file_).find("https://www.facebook.com", "camera"), kAllow);

  // A folder where the file should be cannot be read, nor replaced.
  fs::remove(file_);
  // With a directory at the file's path, reading fails and so does rewriting; the directory is not
  // removed to make room.
  fs::create_directories(file_ / "inside");
  SitePermissionStore folder(file_);
  EXPECT_EQ(folder.find("https://www.facebook.com", "camera"), std::nullopt);
  EXPECT_FALSE(folder.remember("https://www.facebook.com", "camera", kDeny));
  // remember returned false, yet the answer is still held in memory.
  EXPECT_EQ(folder.find("https://www.facebook.com", "camera"), kDeny) << "kept for this run";
  EXPECT_TRUE(fs::is_directory(file_ / "inside"));
}

TEST_F(SitePermissionStoreTest, MembersOfTheWrongTypeAreSkippedAndKept) {
  // Only string values spelled exactly "allow" or "deny" count. Booleans, null, objects, other
  // casing, and origins whose value is not an object are ignored when reading.
  write_file(R"({
    "https://www.facebook.com": {"camera": "allow", "microphone": true, "location": "ALLOW",
                                 "notifications": "deny", "screen": null, "future": {"a": 1}},
    "https://m.facebook.com": "allow",
    "https://www.messenger.com": ["camera"],
    "comment": 42
  })");
  SitePermissionStore store(file_);
  EXPECT_EQ(store.find("https://www.facebook.com", "camera"), kAllow);
  EXPECT_EQ(store.find("https://www.facebook.com", "notifications"), kDeny);
  for (const char* name : {"microphone", "location", "screen", "future", "pointer-lock"}) {
    EXPECT_EQ(store.find("https://www.facebook.com", name), std::nullopt) << name;
  }
  EXPECT_EQ(store.find("https://m.facebook.com", "camera"), std::nullopt);
  EXPECT_EQ(store.find("https://www.messenger.com", "camera"), std::nullopt);
  EXPECT_EQ(store.find("comment", "camera"), std::nullopt);

  // A new answer rewrites the file with everything the user wrote, in the same order; only an
  // origin that held no object gets one.
  ASSERT_TRUE(store.remember("https://m.facebook.com", "camera", kDeny));
  ASSERT_TRUE(store.remember("https://www.facebook.com", "microphone", kAllow));
  // ordered_json compares object members in order, so this check also holds the rewrite to the
  // file's original member order.
  const auto written = nlohmann::ordered_json::parse(file_bytes());
  const auto expected = nlohmann::ordered_json::parse(R"({
    "https://www.facebook.com": {"camera": "allow", "microphone": "allow", "location": "ALLOW",
                                 "notifications": "deny", "screen": null, "future": {"a": 1}},
    "https://m.facebook.com": {"camera": "deny"},
    "https://www.messenger.com": ["camera"],
    "comment": 42
  })");
  EXPECT_EQ(written, expected);
}

TEST_F(SitePermissionStoreTest, AnswersSurviveAReopenAndAreListedByName) {
  {
    SitePermissionStore store(file_);
    // The two later answers for the same origin and name overwrite the first, so the last one,
    // Allow, is what survives.
    ASSERT_TRUE(store.remember("https://www.facebook.com", "notifications", kAllow));
    ASSERT_TRUE(store.remember("https://m.facebook.com", "notifications", kDeny));
    ASSERT_TRUE(store.remember("https://www.messenger.com", "notifications", kAllow));
    ASSERT_TRUE(store.remember("https://www.facebook.com", "notifications", kDeny));
    ASSERT_TRUE(store.remember("https://www.facebook.com", "notifications", kAllow));
  }
  const SitePermissionStore reopened(file_);
  // Origins are listed in the order they were first written, not in the order of their last
  // change.
  EXPECT_THAT(reopened.origins_with("notifications", kAllow),
              ElementsAre("https://www.facebook.com", "https://www.messenger.com"));
  EXPECT_THAT(reopened.origins_with("notifications", kDeny), ElementsAre("https://m.facebook.com"));
  EXPECT_THAT(reopened.origins_with("camera", kAllow), IsEmpty());
  // Plain, indented JSON that a user can read and edit.
  EXPECT_NE(file_bytes().find("\"https://www.facebook.com\": {\n    \"notifications\": \"allow\""),
            std::string::npos)
      << file_bytes();
}

TEST_F(SitePermissionStoreTest, AWriteThatFailsHalfwayKeepsThePreviousFileWhole) {
  write_file(R"({"https://www.facebook.com": {"camera": "allow"}})");
  const std::string previous = file_bytes();
  SitePermissionStore store(file_);

  // A file-size limit makes the write fail part of the way through, as a full disk would.
  struct rlimit saved {};
  // The current limits are saved so that they can be put back right after the single write under
  // test.
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Past the size limit the process is sent SIGXFSZ, whose default action ends it. Ignoring the
  // signal turns the oversized write into a failed write call instead.
  const auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  // 40 bytes is below the 49 bytes of the existing file and below the rewritten content, so any
  // write of the new file must stop partway.
  limited.rlim_cur = 40;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  const bool written = store.remember("https://www.facebook.com", "microphone", kDeny);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, saved_handler);

  EXPECT_FALSE(written);
  EXPECT_EQ(file_bytes(), previous);
  // The folder must hold exactly one entry, the answers file, which shows the failed write's
  // temporary file was removed.
  EXPECT_EQ(std::distance(fs::directory_iterator(file_.parent_path()), fs::directory_iterator()), 1)
      << "the half-written temporary file was left behind";
  // The answer holds for this run, and the next successful write carries it.
  EXPECT_EQ(store.find("https://www.facebook.com", "microphone"), kDeny);
  // This successful write must carry the earlier in-memory microphone answer as well as the new
  // one.
  ASSERT_TRUE(store.remember("https://www.facebook.com", "location", kAllow));
  const SitePermissionStore reopened(file_);
  EXPECT_EQ(reopened.find("https://www.facebook.com", "camera"), kAllow);
  EXPECT_EQ(reopened.find("https://www.facebook.com", "microphone"), kDeny);
  EXPECT_EQ(reopened.find("https://www.facebook.com", "location"), kAllow);
}

}  // namespace
}  // namespace lumera::services
