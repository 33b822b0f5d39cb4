/*
 * Tests MediaSaver, which decodes a data URL or a bare base64 payload and writes it into a
 * downloads folder under a name built from the clock and the MIME type. The fixture routes
 * MediaSaverEnvironment to a temporary folder, a settable clock and an opener that only records
 * folders. save does the whole job in one call and opens the folder. begin, write and finish take
 * the same text in pieces, and finish returns the folder for the caller to open. The failing cases
 * tested here (bad base64, no folder, a failed or short write, an unfinished download) must leave
 * no file and open nothing.
 */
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
using lumera::testing::TemporaryFolder;

constexpr std::int64_t now = 1700000000;

// A fresh downloads folder per test, a fixed clock and an opener that records its calls.
class MediaSaverTest : public ::testing::Test {
 protected:
  // The lambdas capture this, so a later change to clock_ takes effect on the next save. Tests
  // that replace downloads_folder do so before they construct a MediaSaver.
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
  // Member order matters here: folder_ is initialised from temporary_, so temporary_ must stay
  // declared above it.
  const fs::path folder_ = temporary_.path();
  // std::nullopt stands for a clock that gives no seconds; the saver then names the file with 0,
  // as AClockBefore1970StillGivesAName shows.
  std::optional<std::int64_t> clock_ = now;
  std::vector<std::string> opened_;
  MediaSaverEnvironment environment_;
};

// Only exact lowercase types map to their own extension. Other "video/" types fall back to mp4,
// and everything else falls back to jpg. For example, "Video/webm" gives jpg because the check is
// case-sensitive, and "image/png; charset=x" gives jpg because parameters are not stripped.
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

// The choice number appears only when it is given, for example "_2" for choice 2. A zero clock
// still yields a name.
TEST(MediaFileNames, CarryTheSecondsAndAChoiceNumberWhenTaken) {
  EXPECT_EQ(media_file_name(now, "jpg"), "lumera_1700000000.jpg");
  EXPECT_EQ(media_file_name(now, "png", 2), "lumera_1700000000_2.png");
  EXPECT_EQ(media_file_name(0, "mp4"), "lumera_0.mp4");
}

TEST_F(MediaSaverTest, WritesTheDecodedBytesAndOpensTheFolderOnce) {
  // A 1x1 PNG signature and header, with bytes above 0x7F.
  MediaSaver(environment_).save("data:image/png;base64,iVBORw0KGgoAAAANSUhEUg==", "image/png");
  EXPECT_EQ(files(), std::set<std::string>{"lumera_1700000000.png"});
  // The explicit length of 16 keeps the embedded zero bytes, where a plain C string would stop.
  EXPECT_EQ(contents("lumera_1700000000.png"), std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  EXPECT_EQ(opened_, std::vector<std::string>{folder_.string()});
}

// Without any comma the whole text is the payload. With commas inside the media type, only the
// text after the last comma is decoded. An empty payload still writes an empty file. Each of the
// three saves opens the folder.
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

// An existing file and an existing directory both block a name. The base name and _2 are taken, so
// the first save lands in _3 and the second in _4, and neither earlier entry is touched.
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

// Each text is refused for its own reason: a line break, an unpadded two-character group, URL-safe
// alphabet characters, and a space. So the decoder neither skips whitespace nor accepts unpadded
// or URL-safe input.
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

// The missing subfolder is not created, so the write fails and nothing appears.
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
  // The old limit and signal handler are kept so they can be restored right after the save, before
  // any check reads files.
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
  // process.
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = previous;
  // A limit of four bytes is smaller than the decoded payload, so the write stops part-way.
  small.rlim_cur = 4;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  MediaSaver(environment_).save("Zm9vYmFyZm9vYmFy", "image/png");
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previous_handler);

  EXPECT_TRUE(files().empty());
  EXPECT_TRUE(opened_.empty());
}

// The same saves with the data URL arriving in pieces cut at every place: the pieces give
// exactly the file (or the refusal) that the whole text gives.
TEST_F(MediaSaverTest, PiecesCutAnywhereSaveWhatTheWholeTextSaves) {
  // A saved value of std::nullopt means the text must be refused.
  struct Case {
    std::string data;
    std::optional<std::string> saved;
  };
  const std::vector<Case> cases = {
      {"data:video/mp4;base64,Zm9vYmFyYmF6", "foobarbaz"},
      {"data:text/plain;a=b,c;base64,YmFy", "bar"},
      {"data:,Zm9v!!,YmE=", "ba"},        // text before the last comma does not count
      {"data:,", ""},                     // an empty payload saves an empty file
      {"data:,Zm9vYmFy!", std::nullopt},  // invalid at the very end
      {"data:,Zm9vYg=,", ""},             // ... but a later comma starts over
      {"data:,Zm9v\nYmFy", std::nullopt},
      {"data:,Zg==Zg==", std::nullopt},  // padding in the middle
      {"data:,Zm9vY", std::nullopt},     // an unfinished group
  };
  for (const auto& [data, saved] : cases) {
    // The cut runs from 0 to size inclusive, so an empty first piece and an empty second piece are
    // both tried.
    for (std::size_t cut = 0; cut <= data.size(); ++cut) {
      SCOPED_TRACE(data + " cut at " + std::to_string(cut));
      // Each cut gets a fresh folder, so the expected name is never already taken and the one-file
      // count holds.
      TemporaryFolder folder;
      environment_.downloads_folder = [&folder] { return std::optional<fs::path>(folder.path()); };
      const MediaSaver saver(environment_);
      auto download = saver.begin("image/gif");
      download.write(std::string_view(data).substr(0, cut));
      EXPECT_TRUE(fs::is_empty(folder.path())) << "nothing has a name before the end";
      download.write(std::string_view(data).substr(cut));
      // finish returns the folder to open, or nothing on refusal. It does not call open_folder
      // itself, as the final check confirms.
      const auto folder_to_open = download.finish();
      if (!saved) {
        EXPECT_FALSE(folder_to_open);
        EXPECT_TRUE(fs::is_empty(folder.path()));
        continue;
      }
      ASSERT_EQ(folder_to_open, folder.path());
      std::ifstream in(folder.path() / "lumera_1700000000.gif", std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), *saved);
      EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
    }
  }
  EXPECT_TRUE(opened_.empty()) << "the caller opens the folder a download returns";
}

// Names are picked at finish. The second download finishes first and takes the plain name, and the
// first then gets _2.
TEST_F(MediaSaverTest, TwoSavesAtOnceEachGetTheirOwnFile) {
  const MediaSaver saver(environment_);
  auto first = saver.begin("video/mp4");
  auto second = saver.begin("video/mp4");
  first.write("data:video/mp4;base64,Zmly");
  second.write("data:video/mp4;base64,c2Vj");
  first.write("c3Q=");
  second.write("b25k");
  ASSERT_TRUE(second.finish());
  ASSERT_TRUE(first.finish());
  EXPECT_EQ(contents("lumera_1700000000.mp4"), "second");
  EXPECT_EQ(contents("lumera_1700000000_2.mp4"), "first");
}

// Destroying a download without calling finish discards what was written.
TEST_F(MediaSaverTest, ASaveLeftUnfinishedLeavesNothing) {
  {
    auto download = MediaSaver(environment_).begin("video/mp4");
    download.write("data:video/mp4;base64,Zm9v");
  }
  EXPECT_TRUE(files().empty());
  EXPECT_TRUE(opened_.empty());
}

}  // namespace
