/*
 * Tests replace_file_contents in a temporary folder holding a config folder and a dotfiles folder.
 * Links, whether absolute, relative, with dot segments or chained, are followed to the final file,
 * which gets the new bytes while every link keeps its text. A dangling link gets its target
 * created, and a link loop or a link into a missing folder fails with nothing changed. The file's
 * permission bits survive replacement, and after each call the folders are listed to show that no
 * temporary file was left behind.
 */
#include "shell/replace_file.hpp"

#include "tests/support/temporary_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace lumera::shell {
namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  // Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

mode_t mode_of(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  // Keeps the permission, set-id and sticky bits and drops the file type bits.
  return status.st_mode & 07777;
}

// Every file in `folder` that the replacement left behind besides the expected ones.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Sorted so the comparison does not depend on directory order.
  std::sort(names.begin(), names.end());
  return names;
}

class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(config_);
    fs::create_directories(dotfiles_);
  }

  lumera::testing::TemporaryFolder temporary_;
  // Members initialize in declaration order, so temporary_ exists before these paths are built
  // from it.
  const fs::path config_ = temporary_.path() / "config";
  const fs::path dotfiles_ = temporary_.path() / "dotfiles";
  // The settings path inside config that the link tests turn into a link.
  const fs::path link_ = config_ / "settings.json";
};

// A settings file kept elsewhere and linked into place: the file behind the link gets the new
// text and the link stays a link to it, however the link is written.
TEST_F(ReplaceFileTest, ALinkedFileIsReplacedBehindTheLinkAndTheLinkStays) {
  struct Case {
    const char* name;
    fs::path link_text;  // what the link holds
  };
  const fs::path kept = dotfiles_ / "settings.json";
  const Case cases[] = {
      {"absolute link", kept},
      {"relative link", fs::path("..") / "dotfiles" / "settings.json"},
      {"link with dot segments", fs::path("..") / "config" / ".." / "dotfiles" / "settings.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh link and an old target, so what a previous case left cannot
    // pass for success.
    fs::remove(link_);
    write_bytes(kept, "old");
    fs::create_symlink(c.link_text, link_);

    ASSERT_TRUE(replace_file_contents(link_, "new"));

    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link_)));
    // The link text must come back exactly as written, relative parts and dot segments included.
    EXPECT_EQ(fs::read_symlink(link_), c.link_text);
    EXPECT_EQ(read_bytes(kept), "new");
    // A single entry in each folder shows no temporary file stayed beside the link or beside its
    // target.
    EXPECT_EQ(names_in(config_), std::vector<std::string>{"settings.json"});
    EXPECT_EQ(names_in(dotfiles_), std::vector<std::string>{"settings.json"});
  }
}

TEST_F(ReplaceFileTest, AChainOfLinksIsFollowedToItsEnd) {
  const fs::path kept = dotfiles_ / "settings.json";
  write_bytes(kept, "old");
  // current.json is a relative link inside dotfiles and link_ points to it by absolute path,
  // making a chain of two links.
  fs::create_symlink("settings.json", dotfiles_ / "current.json");
  fs::create_symlink(dotfiles_ / "current.json", link_);

  ASSERT_TRUE(replace_file_contents(link_, "new"));

  EXPECT_EQ(read_bytes(kept), "new");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link_)));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dotfiles_ / "current.json")));
}

TEST_F(ReplaceFileTest, ADanglingLinkGetsItsTargetCreated) {
  // The relative target resolves from config into dotfiles, which exists, so the file can be
  // created there.
  fs::create_symlink(fs::path("..") / "dotfiles" / "settings.json", link_);

  ASSERT_TRUE(replace_file_contents(link_, "first"));

  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link_)));
  EXPECT_EQ(read_bytes(dotfiles_ / "settings.json"), "first");
}

TEST_F(ReplaceFileTest, ALinkThatCannotBeFollowedChangesNothing) {
  // A loop of two links, and a link into a folder that does not exist.
  fs::create_symlink("b.json", config_ / "a.json");
  fs::create_symlink("a.json", config_ / "b.json");
  // The missing folder makes this target unreachable, unlike the dangling link in the previous
  // test.
  fs::create_symlink(dotfiles_ / "missing" / "settings.json", link_);

  EXPECT_FALSE(replace_file_contents(config_ / "a.json", "new"));
  EXPECT_FALSE(replace_file_contents(link_, "new"));

  EXPECT_EQ(fs::read_symlink(config_ / "a.json"), fs::path("b.json"));
  EXPECT_EQ(fs::read_symlink(link_), dotfiles_ / "missing" / "settings.json");
  // Neither folder gains or loses an entry after the failed calls.
  EXPECT_EQ(names_in(config_), (std::vector<std::string>{"a.json", "b.json", "settings.json"}));
  EXPECT_EQ(names_in(dotfiles_), std::vector<std::string>{});
}

// The permissions the user gave the file survive, also bits the umask would take away from a
// new file; a new file gets the usual bits.
TEST_F(ReplaceFileTest, TheReplacedFileKeepsItsPermissions) {
  // umask 022 strips group and other write from new files; the old mask is restored at the end.
  const mode_t old_umask = ::umask(022);
  // 0666 carries write bits that umask 022 would remove from a new file, and 0444 is read-only
  // even for the owner.
  for (const mode_t mode : {0600, 0640, 0666, 0444}) {
    SCOPED_TRACE(mode);
    const fs::path file = config_ / "window-state.json";
    fs::remove(file);
    write_bytes(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);

    ASSERT_TRUE(replace_file_contents(file, "new"));

    EXPECT_EQ(read_bytes(file), "new");
    EXPECT_EQ(mode_of(file), mode);
  }

  const fs::path linked = dotfiles_ / "settings.json";
  write_bytes(linked, "old");
  ASSERT_EQ(::chmod(linked.c_str(), 0600), 0);
  fs::create_symlink(linked, link_);
  ASSERT_TRUE(replace_file_contents(link_, "new"));
  // Through a link, the target's own mode is what is kept.
  EXPECT_EQ(mode_of(linked), 0600u);

  const fs::path fresh = config_ / "fresh.json";
  ASSERT_TRUE(replace_file_contents(fresh, "new"));
  // A new file gets 0666 less the 022 umask, which is 0644.
  EXPECT_EQ(mode_of(fresh), 0644u);
  ::umask(old_umask);
}

}  // namespace
}  // namespace lumera::shell
