/*
 * Checks where the program keeps the files it writes, first as a plain decision over given facts,
 * then through the environment and a real disk. The table test hands each row's facts to
 * save_place_decide and frees the place it filled. The fixture tests set XDG_DATA_HOME and call
 * save_folder_init, which settles the folder, before save_folder_make creates it.
 */
#include "game/base/save_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "tests/base/test_support.h"

namespace {

struct DecideCase {
  const char *what;
  // In order: the program's own folder, whether the data folder can be written, XDG_DATA_HOME and
  // the home folder. nullptr stands for an unset variable.
  SaveFacts facts;
  const char *folder;  // the expected folder; the log is "<folder>/errorlog.log" for a player's own one
};

const DecideCase DECIDE_CASES[] = {
    {"a writable install keeps its files beside the program",
     {"/home/ann/Games/Kalmio/bin", true, nullptr, "/home/ann"}, "../data"},
    {"XDG_DATA_HOME does not move a writable install's files",
     {"/home/ann/Games/Kalmio/bin", true, "/home/ann/xdg", "/home/ann"}, "../data"},
    {"a read-only data folder sends them to ~/.local/share",
     {"/media/cdrom/bin", false, nullptr, "/home/ann"}, "/home/ann/.local/share/kalmio"},
    {"an absolute XDG_DATA_HOME is used",
     {"/media/cdrom/bin", false, "/srv/ann/data", "/home/ann"}, "/srv/ann/data/kalmio"},
    {"a relative XDG_DATA_HOME is invalid and ignored",
     {"/media/cdrom/bin", false, "data", "/home/ann"}, "/home/ann/.local/share/kalmio"},
    {"an empty XDG_DATA_HOME counts as unset",
     {"/media/cdrom/bin", false, "", "/home/ann"}, "/home/ann/.local/share/kalmio"},
    {"a system install never writes under /usr, even when it could (root)",
     {"/usr/lib/kalmio/bin", true, nullptr, "/root"}, "/root/.local/share/kalmio"},
    {"/usr/local is a system install too",
     {"/usr/local/lib/kalmio/bin", true, "/root/xdg", "/root"}, "/root/xdg/kalmio"},
    {"a folder that only starts like /usr is not one",
     {"/usrdata/kalmio/bin", true, nullptr, "/home/ann"}, "../data"},
    {"without a home, XDG_DATA_HOME still gives a player's folder",
     {"/usr/lib/kalmio/bin", false, "/run/ann", nullptr}, "/run/ann/kalmio"},
    {"without a home or XDG_DATA_HOME the files stay beside the program",
     {"/usr/lib/kalmio/bin", false, nullptr, nullptr}, "../data"},
};

TEST(SaveFolder, DecisionTable) {
  for (const DecideCase &c : DECIDE_CASES) {
    SCOPED_TRACE(c.what);
    SavePlace place;
    ASSERT_EQ(save_place_decide(&c.facts, &place), 1);
    // The layout has no column of its own because the folder implies it: "../data" means beside
    // the program, any other folder means per user.
    bool beside = std::string(c.folder) == "../data";
    EXPECT_EQ(place.layout, beside ? SAVES_BESIDE_PROGRAM : SAVES_PER_USER);
    EXPECT_STREQ(place.folder, c.folder);
    EXPECT_EQ(std::string(place.error_log), beside ? "errorlog.log" : std::string(c.folder) + "/errorlog.log");
    save_place_free(&place);
  }
}

// Returns the permission bits as decimal text, so 0700 reads "448". A missing path or a non-folder
// gives words that cannot equal a mode, which lets one comparison check both existence and mode.
std::string mode_of(const std::string &path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return "missing";
  return S_ISDIR(info.st_mode) ? std::to_string(info.st_mode & 07777) : "not a folder";
}

// This test program's "../data" does not exist, so it runs like a copy whose
// data folder the player cannot write: its files go to XDG_DATA_HOME.
class SaveFolderMake : public testing::Test {
 protected:
  // The environment belongs to the whole process, so a value left here would point later tests at
  // a deleted temporary folder.
  void TearDown() override { unsetenv("XDG_DATA_HOME"); }
  void init_with_xdg(const std::string &xdg) {
    setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    ASSERT_EQ(save_folder_init(), 1);
    ASSERT_EQ(save_folder_layout(), SAVES_PER_USER);
    ASSERT_EQ(save_folder(), xdg + "/kalmio");
  }
  TempDir dir_;
};

TEST_F(SaveFolderMake, CreatesTheFolderAndMissingParentsPrivate) {
  // mkdtemp makes the folder with mode 0700, the same mode the new folders get. Widening it first
  // lets the check below notice a changed parent.
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  init_with_xdg(dir_.path() + "/share/data");
  EXPECT_EQ(save_folder_error_log(), dir_.path() + "/share/data/kalmio/errorlog.log");
  ASSERT_EQ(save_folder_make(), 1);
  EXPECT_EQ(mode_of(dir_.path()), std::to_string(0755)) << "an existing parent keeps its mode";
  EXPECT_EQ(mode_of(dir_.path() + "/share"), std::to_string(0700));
  EXPECT_EQ(mode_of(dir_.path() + "/share/data/kalmio"), std::to_string(0700));
  EXPECT_EQ(save_folder_make(), 1) << "a folder that is there already is fine";
}

TEST_F(SaveFolderMake, FailsWhenAFileHasTheFoldersName) {
  write_whole_file(dir_.file("kalmio"), "not a folder");
  init_with_xdg(dir_.path());
  // Cleared so that the ENOTDIR below cannot be left over from an earlier call.
  errno = 0;
  EXPECT_EQ(save_folder_make(), -1);
  EXPECT_EQ(errno, ENOTDIR);
}

}  // namespace
