/*
 * Tests SettingsStore, which keeps the settings as one JSON text file in a folder named by an
 * identifier inside a root folder, or as a bare relative file name when no root is given.
 * read_settings_text returns the file's text, or {} when the file is missing, is a folder or is
 * not valid UTF-8. read_settings yields an empty object for any text that is not a JSON object,
 * and settings_flag lets only JSON booleans override its default. Saving stores the text verbatim
 * by replacing the file, so a failed write or rename keeps the old file and leaves no temporary
 * file, and a linked file stays linked with its permissions.
 */
#include "services/settings_store.hpp"

#include "tests/support/temporary_folder.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <string>

namespace lumera::services {
namespace {

namespace fs = std::filesystem;

class SettingsStoreTest : public ::testing::Test {
 protected:
  SettingsStore store() const { return SettingsStore(root_, "com.tavrik.lumera.desktop"); }

  void write_file(const std::string& bytes) const {
    // Creates the identifier folder first, since a fresh temporary root has none.
    fs::create_directories(store().settings_path().parent_path());
    std::ofstream(store().settings_path(), std::ios::binary) << bytes;
  }

  std::string file_bytes() const {
    std::ifstream file(store().settings_path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  lumera::testing::TemporaryFolder temporary_;
  const fs::path root_ = temporary_.path();
};

TEST_F(SettingsStoreTest, PathIsTheIdentifierFolderInsideTheRoamingFolder) {
  EXPECT_EQ(store().settings_path(), root_ / "com.tavrik.lumera.desktop" / ".lumera_settings.json");
  EXPECT_EQ(SettingsStore(std::nullopt, "com.tavrik.lumera.desktop").settings_path(),
            fs::path(".lumera_settings.json"));
}

struct ReadCase {
  const char* name;
  const char* bytes;  // nullptr: no file at all
  std::string expected_text;
  // Whether settings_flag falls back to true for adblock, meaning the text gave no object with
  // adblock set to false.
  bool expect_defaults;
};

TEST_F(SettingsStoreTest, ReadingGivesTheTextOrEmptyObjectAndStartupFallsBackToDefaults) {
  // A byte-order mark, trailing text or an array keep the text as read but give no settings,
  // invalid or overlong UTF-8 turns the text itself into {}, and only the valid case, white space
  // around it included, yields adblock false.
  const ReadCase cases[] = {
      {"no file", nullptr, "{}", true},
      {"zero bytes", "", "", true},
      {"byte-order mark", "\xEF\xBB\xBF{\"adblock\":false}", "\xEF\xBB\xBF{\"adblock\":false}",
       true},
      {"invalid utf-8", "{\"adblock\":false,\"x\":\"\xC3\x28\"}", "{}", true},
      {"overlong utf-8", "{\"x\":\"\xC0\xAF\"}", "{}", true},
      {"not json", "adblock=false", "adblock=false", true},
      {"trailing garbage", "{\"adblock\":false} x", "{\"adblock\":false} x", true},
      {"array", "[false]", "[false]", true},
      {"valid", " {\"adblock\":false}\n", " {\"adblock\":false}\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    // The error_code form keeps a file missing since the previous case from throwing.
    fs::remove(store().settings_path(), ignored);
    if (c.bytes != nullptr) write_file(c.bytes);
    EXPECT_EQ(store().read_settings_text(), c.expected_text);
    EXPECT_EQ(settings_flag(store().read_settings(), "adblock", true), c.expect_defaults);
  }
}

TEST_F(SettingsStoreTest, AFolderInPlaceOfTheFileReadsAsEmptyObject) {
  fs::create_directories(store().settings_path());
  EXPECT_EQ(store().read_settings_text(), "{}");
}

struct FlagCase {
  const char* document;
  bool fallback;
  bool expected;
};

TEST(SettingsFlagTest, OnlyJsonBooleansOverrideTheDefault) {
  // Strings, numbers, null and missing keys keep the fallback, a document that is not an object
  // gives the fallback for every key, and keys match case-sensitively.
  const FlagCase cases[] = {
      {R"({"k":true})", false, true},   {R"({"k":false})", true, false},
      {R"({"k":"false"})", true, true}, {R"({"k":"true"})", false, false},
      {R"({"k":1})", false, false},     {R"({"k":0})", true, true},
      {R"({"k":null})", true, true},    {R"({"other":false})", true, true},
      {R"([true])", false, false},      {R"(true)", false, false},
      {R"({"K":true})", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    EXPECT_EQ(settings_flag(parse_settings_text(c.document), "k", c.fallback), c.expected);
  }
}

TEST_F(SettingsStoreTest, FirstSaveCreatesTheFolderAndStoresTheTextVerbatim) {
  const std::string text = "not json at all, {\"unknown\":[1,2]}";
  // Text that is not JSON is still saved as given; only reading it as settings gives an empty
  // object.
  store().write_settings_text(text);
  EXPECT_EQ(file_bytes(), text);
  EXPECT_EQ(store().read_settings_text(), text);
  EXPECT_EQ(store().read_settings(), nlohmann::json::object());
}

TEST_F(SettingsStoreTest, SavingReplacesTheWholeFileAndKeepsUnknownMembers) {
  write_file(R"({"adblock":true,"hide_reels":true,"extra":"a much longer text than the next"})");
  // The new text is shorter than the old, so matching the bytes exactly shows the whole file was
  // replaced, with no old tail left; future_key survives because the text is stored as given.
  store().write_settings_text(R"({"adblock":false,"future_key":true})");
  EXPECT_EQ(file_bytes(), R"({"adblock":false,"future_key":true})");
  const auto settings = store().read_settings();
  EXPECT_FALSE(settings_flag(settings, "adblock", true));
  EXPECT_TRUE(settings_flag(settings, "future_key", false));
}

TEST_F(SettingsStoreTest, AWriteThatFailsHalfwayKeepsThePreviousSettingsWhole) {
  const std::string previous = R"({"hide_reels":true})";
  write_file(previous);
  // A file-size limit makes the write fail part of the way through, as a full disk would.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Passing the limit raises SIGXFSZ, which would end the process; with it ignored, the write just
  // fails.
  const auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  // 64 bytes is well below the roughly 233-byte text, so the write cannot finish.
  limited.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  store().write_settings_text("{\"hide_reels\":false,\"padding\":\"" + std::string(200, 'x') +
                              "\"}");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  // Limit and handler are both restored before the checks.
  std::signal(SIGXFSZ, saved_handler);

  EXPECT_EQ(file_bytes(), previous);
  std::size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(store().settings_path().parent_path())) {
    (void)entry;
    ++entries;
  }
  // One entry, the settings file itself, means no temporary file remains.
  EXPECT_EQ(entries, 1u) << "the half-written temporary file was left behind";
}

TEST_F(SettingsStoreTest, ASaveThatCannotReplaceTheFileLeavesNoTemporaryFilesBehind) {
  // A folder where the file should be: the rename fails, the old entry stays, nothing is left.
  fs::create_directories(store().settings_path() / "inside");
  store().write_settings_text(R"({"adblock":false})");
  // The folder is still there after the failed save.
  EXPECT_TRUE(fs::is_directory(store().settings_path()));
  std::size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(store().settings_path().parent_path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1u);
}

TEST_F(SettingsStoreTest, AFileInPlaceOfTheFolderMakesSavingSilentlyDoNothing) {
  std::ofstream(root_ / "com.tavrik.lumera.desktop") << "in the way";
  store().write_settings_text(R"({"adblock":false})");
  // A plain file with the identifier's name blocks creating the folder, so nothing is saved and
  // reading still finds no file.
  EXPECT_EQ(store().read_settings_text(), "{}");
}

TEST_F(SettingsStoreTest, ALinkedSettingsFileStaysALinkAndKeepsItsPermissions) {
  const fs::path kept = root_ / "dotfiles" / "lumera.json";
  fs::create_directories(kept.parent_path());
  std::ofstream(kept) << R"({"adblock":true})";
  // Owner read and write only; the check after the save shows these exact bits survive.
  fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directories(store().settings_path().parent_path());
  // The settings path becomes an absolute link to the file in the dotfiles folder.
  fs::create_symlink(kept, store().settings_path());

  store().write_settings_text(R"({"adblock":false})");

  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(store().settings_path())));
  EXPECT_EQ(store().read_settings_text(), R"({"adblock":false})");
  EXPECT_EQ(fs::status(kept).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
}  // namespace lumera::services
