#include "services/media_saver.hpp"

#include "tests/support/temporary_folder.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using lumera::services::extension_for_mime;
using lumera::services::media_file_name;
using lumera::services::MediaSaver;
using lumera::services::MediaSaverEnvironment;

constexpr std::int64_t now = 1700000000;

// A fresh downloads folder per test, a fixed clock and an opener that records its calls.
class MediaSaverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    environment_.downloads_folder = [this] { return std::optional<fs::path>(folder_); };
    environment_.unix_seconds = [this] { return clock_; };
    environment_.open_folder = [this](const std::string& folder) { opened_.push_back(folder); };
  }

  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.insert(entry.path().filename());
    return names;
  }

  std::string contents(const std::string& name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  lumera::testing::TemporaryFolder temporary_;
  const fs::path folder_ = temporary_.path();
  std::optional<std::int64_t> clock_ = now;
  std::vector<std::string> opened_;
  MediaSaverEnvironment environment_;
};

TEST(MediaFileNames, PicksTheExtensionFromTheExactMimeType) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"image/png", "png"},
      {"image/gif", "gif"},
      {"image/webp", "webp"},
      {"video/mp4", "mp4"},
      {"video/webm", "webm"},
      {"video/quicktime", "mp4"},
      {"video/", "mp4"},
      {"image/jpeg", "jpg"},
      {"image/svg+xml", "jpg"},
      {"audio/mpeg", "jpg"},
      {"", "jpg"},
      {"IMAGE/PNG", "jpg"},
      {"image/png; charset=x", "jpg"},
      {"Video/webm", "jpg"},
  };
  for (const auto& [mime, extension] : cases) {
    EXPECT_EQ(extension_for_mime(mime), extension) << mime;
  }
}

TEST(MediaFileNames, CarryTheSecondsAndAChoiceNumberWhenTaken) {
  EXPECT_EQ(media_file_name(now, "jpg"), "lumera_1700000000.jpg");
  EXPECT_EQ(media_file_name(now, "png", 2), "lumera_1700000000_2.png");
  EXPECT_EQ(media_file_name(0, "mp4"), "lumera_0.mp4");
}

TEST_F(MediaSaverTest, WritesTheDecodedBytesAndOpensTheFolderOnce) {
  // A 1x1 PNG signature and header, with bytes above 0x7F.
  MediaSaver(environment_).save("data:image/png;base64,iVBORw0KGgoAAAANSUhEUg==", "image/png");
  EXPECT_EQ(files(), std::set<std::string>{"lumera_1700000000.png"});
  EXPECT_EQ(contents("lumera_1700000000.png"), std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  EXPECT_EQ(opened_, std::vector<std::string>{folder_.string()});
}

TEST_F(MediaSaverTest, TakesThePayloadAfterTheLastComma) {
  MediaSaver(environment_).save("Zm9v", "image/gif");
  MediaSaver(environment_).save("data:text/plain;a=b,c;base64,YmFy", "video/webm");
  MediaSaver(environment_).save("data:image/jpeg;base64,", "image/jpeg");
  EXPECT_EQ(contents("lumera_1700000000.gif"), "foo");
  EXPECT_EQ(contents("lumera_1700000000.webm"), "bar");
  ASSERT_TRUE(fs::exists(folder_ / "lumera_1700000000.jpg"));
  EXPECT_EQ(fs::file_size(folder_ / "lumera_1700000000.jpg"), 0u);
  EXPECT_EQ(opened_.size(), 3u);
}

TEST_F(MediaSaverTest, NeverReplacesAFileAlreadyThere) {
  std::ofstream(folder_ / "lumera_1700000000.jpg") << "earlier";
  fs::create_directory(folder_ / "lumera_1700000000_2.jpg");
  MediaSaver(environment_).save("data:,Zmlyc3Q=", "image/jpeg");
  MediaSaver(environment_).save("data:,c2Vjb25k", "image/jpeg");
  EXPECT_EQ(contents("lumera_1700000000.jpg"), "earlier");
  EXPECT_TRUE(fs::is_directory(folder_ / "lumera_1700000000_2.jpg"));
  EXPECT_EQ(contents("lumera_1700000000_3.jpg"), "first");
  EXPECT_EQ(contents("lumera_1700000000_4.jpg"), "second");
  EXPECT_EQ(opened_.size(), 2u);
}

TEST_F(MediaSaverTest, AClockBefore1970StillGivesAName) {
  clock_ = std::nullopt;
  MediaSaver(environment_).save("Zm9v", "image/png");
  EXPECT_EQ(contents("lumera_0.png"), "foo");
  EXPECT_EQ(opened_.size(), 1u);
}

TEST_F(MediaSaverTest, SavesNothingAndOpensNothingForInvalidBase64) {
  for (const char* data : {"data:image/png;base64,Zm9v\nYmFy", "data:image/png;base64,Zg",
                           "data:image/png;base64,-_-_", "data:image/png;base64,Zm9v YmFy"}) {
    MediaSaver(environment_).save(data, "image/png");
  }
  EXPECT_TRUE(files().empty());
  EXPECT_TRUE(opened_.empty());
}

TEST_F(MediaSaverTest, SavesNothingWithoutADownloadsFolder) {
  environment_.downloads_folder = [] { return std::optional<fs::path>(); };
  MediaSaver(environment_).save("Zm9v", "image/png");
  EXPECT_TRUE(files().empty());
  EXPECT_TRUE(opened_.empty());
}

TEST_F(MediaSaverTest, AFailedWriteLeavesNoFileAndOpensNothing) {
  const fs::path missing = folder_ / "missing";
  environment_.downloads_folder = [missing] { return std::optional<fs::path>(missing); };
  MediaSaver(environment_).save("Zm9v", "image/png");
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_TRUE(opened_.empty());
}

TEST_F(MediaSaverTest, AWriteCutShortLeavesNoPartialFile) {
  // A file-size limit makes the write fail part-way through, as a full disk would.
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = previous;
  small.rlim_cur = 4;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  MediaSaver(environment_).save("Zm9vYmFyZm9vYmFy", "image/png");
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previous_handler);

  EXPECT_TRUE(files().empty());
  EXPECT_TRUE(opened_.empty());
}

}  // namespace
