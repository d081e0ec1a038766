// The install flow on a small medium: questions and messages in order, the
// copy, the player files, the shortcuts and the uninstall list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "installer/copy.h"
#include "installer/install.h"
#include "installer/uninstall_list.h"
#include "tests/setup/fixture.h"

namespace {

class InstallFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    medium = tmp / "medium";
    write_text(medium + "/bin/kalmio", std::string(5000, 'k'), 0755);
    write_text(medium + "/bin/errorlog.log", "a player's log");
    write_text(medium + "/data/data.dar", std::string(9000, 'd'));
    write_text(medium + "/data/prefs", "a player's name");
    write_text(medium + "/data/scores", "a player's scores");
    write_text(medium + "/res/kalmio-256.png", "png");
    write_text(medium + "/uninstall", "u", 0755);
    write_text(medium + "/setup", "s", 0755);
    symlink("/etc/passwd", (medium + "/res/outside").c_str());
    places = {tmp / "home", tmp / "home/Desktop", tmp / "home/.local/share/applications/kalmio"};
    folder_create(places.home);
  }

  InstallSource source() const { return {medium, medium_size(medium), places}; }
  bool install(const std::string &folder, bool desktop, bool menu) {
    return install_run({folder, desktop, menu}, source(), ui);
  }

  TempDir tmp;
  std::string medium;
  UserPlaces places;
  RecordingUi ui;
};

}  // namespace

TEST_F(InstallFlow, MediumSizeCountsWhatIsCopiedInBlocks) {
  // kalmio, data.dar, the png and uninstall, each in 4 KiB blocks, and the three folders.
  EXPECT_EQ(medium_size(medium), uint64_t(2 + 3 + 1 + 1 + 3) * 4096);
}

TEST_F(InstallFlow, AsksOnceCreatesNestedFoldersAndCopiesWithModes) {
  const std::string folder = places.home + "/a/b/Kalmio";
  ASSERT_TRUE(install("~/a/b/Kalmio", false, false));
  EXPECT_EQ(ui.questions, std::vector<std::string>{"That directory does not exist. Create it?"});
  EXPECT_TRUE(ui.errors.empty());
  EXPECT_EQ(read_text(folder + "/bin/kalmio"), std::string(5000, 'k'));
  EXPECT_EQ(mode_of(folder + "/bin/kalmio"), 0755);
  EXPECT_EQ(mode_of(folder + "/data/data.dar"), 0644);
  EXPECT_EQ(mode_of(folder + "/uninstall"), 0755);
  EXPECT_EQ(ui.last_progress, 1.0);
  for (const char *left : {"/bin/errorlog.log", "/data/prefs", "/data/scores", "/res/outside", "/setup"})
    EXPECT_FALSE(exists(folder + left)) << left;
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Installation complete. Run " + folder + "/bin/kalmio to play."});
  EXPECT_EQ(read_text(folder + "/uninstall.txt"), folder + "/res\n" + folder + "/data/data.dar\n" + folder + "/bin\n");
}

TEST_F(InstallFlow, NoToTheQuestionCreatesNothing) {
  ui.answers = {false};
  EXPECT_FALSE(install("~/Games/Kalmio", true, true));
  EXPECT_FALSE(exists(places.home + "/Games"));
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(InstallFlow, RefusalsStayInTheDialog) {
  const struct {
    std::string folder, error;
  } cases[] = {
      {"Games/Kalmio", INVALID_FOLDER_MESSAGE},
      {"", INVALID_FOLDER_MESSAGE},
      {"~", "Kalmio needs a folder of its own: it can't be installed into the root folder, your home folder or a "
            "folder that holds your home folder."},
      {medium + "/inside", "Kalmio can't be installed into the folder it is being installed from."},
  };
  for (const auto &c : cases) {
    ui.errors.clear();
    EXPECT_FALSE(install(c.folder, true, true)) << c.folder;
    EXPECT_EQ(ui.errors, std::vector<std::string>{c.error}) << c.folder;
  }
  EXPECT_TRUE(ui.questions.empty());
  EXPECT_FALSE(exists(places.home + "/bin"));
}

TEST_F(InstallFlow, AFileInTheWayFailsToCreate) {
  write_text(places.home + "/Games", "not a folder");
  EXPECT_FALSE(install("~/Games/Kalmio", true, true));
  EXPECT_EQ(ui.errors, std::vector<std::string>{"Failed to create the specified directory."});
}

TEST_F(InstallFlow, ShortcutsAndListForEachChoice) {
  const std::string folder = places.home + "/Games/Kalmio";
  const std::string shortcut = places.desktop + "/Kalmio.desktop";
  const std::string base = folder + "/res\n" + folder + "/data/data.dar\n" + folder + "/bin\n";
  const struct {
    bool desktop, menu;
    std::string list, ending;
  } cases[] = {
      {false, false, base, " Run " + folder + "/bin/kalmio to play."},
      {true, false, base + shortcut + "\n", " Click the shortcut on the desktop to play."},
      {false, true, base + places.menu + "\n", " Use the new menu entry to play."},
      {true, true, base + shortcut + "\n" + places.menu + "\n", " Click the shortcut on the desktop to play."},
  };
  for (const auto &c : cases) {
    std::filesystem::remove_all(places.home);
    folder_create(places.home);
    ui.messages.clear();
    ASSERT_TRUE(install(folder, c.desktop, c.menu));
    EXPECT_EQ(read_text(folder + "/uninstall.txt"), c.list);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Installation complete." + c.ending});
    EXPECT_EQ(exists(shortcut), c.desktop);
    if (c.desktop) {
      EXPECT_EQ(mode_of(shortcut) & 0100, 0100) << "the desktop shortcut is executable";
    }
    EXPECT_EQ(exists(places.menu + "/Kalmio.desktop"), c.menu);
    EXPECT_EQ(exists(places.menu + "/Uninstall.desktop"), c.menu);
  }
  // The last install made both; the uninstall entry runs from the install folder.
  std::string entry = read_text(places.menu + "/Uninstall.desktop");
  EXPECT_NE(entry.find("\nName=Uninstall Kalmio\n"), std::string::npos);
  EXPECT_NE(entry.find("\nExec=\"" + folder + "/uninstall\"\n"), std::string::npos);
  EXPECT_NE(entry.find("\nPath=" + folder + "\n"), std::string::npos);
}

TEST_F(InstallFlow, ReinstallDropsPrefsKeepsScoresAndNeverWritesThroughLinks) {
  const std::string folder = tmp / "Kalmio";
  ASSERT_TRUE(install(folder, false, false));
  write_text(folder + "/data/prefs", "old name");
  write_text(folder + "/data/scores", "kept scores");
  write_text(tmp / "victim", "untouched");
  unlink((folder + "/bin/kalmio").c_str());
  ASSERT_EQ(symlink((tmp / "victim").c_str(), (folder + "/bin/kalmio").c_str()), 0);
  std::filesystem::remove_all(folder + "/res");
  ASSERT_EQ(symlink(tmp.path().c_str(), (folder + "/res").c_str()), 0);

  ASSERT_TRUE(install(folder, false, false));
  EXPECT_FALSE(exists(folder + "/data/prefs"));
  EXPECT_EQ(read_text(folder + "/data/scores"), "kept scores");
  EXPECT_EQ(read_text(tmp / "victim"), "untouched");
  EXPECT_EQ(read_text(folder + "/bin/kalmio"), std::string(5000, 'k'));
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::symlink_status(folder + "/res")));
  EXPECT_FALSE(exists(tmp / "kalmio-256.png"));
}

TEST(UninstallList, LinesAreReadWholeWhateverTheirLength) {
  TempDir tmp;
  const std::string long_line = "/" + std::string(10000, 'x');
  write_text(tmp / "list", "/a\n" + long_line + "\r\n\n/b");
  std::vector<std::string> lines;
  ASSERT_TRUE(uninstall_list_read(tmp / "list", lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"/a", long_line, "", "/b"}));
  EXPECT_FALSE(uninstall_list_read(tmp / "missing", lines));
}
