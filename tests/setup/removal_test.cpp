// The uninstall: the guard against hostile list lines, the removal rule
// (files and links, then empty folders only), the safe reading of the list
// and the flow's messages.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "installer/paths.h"
#include "installer/shortcuts.h"
#include "installer/uninstall.h"
#include "installer/uninstall_list.h"
#include "tests/setup/fixture.h"

namespace {

// Lays out an install by hand, along with its entries and files that belong to the user, all in a
// temporary home. Each test writes the uninstall list it needs, so hostile lines can be tried
// without running setup.
class Uninstall : public ::testing::Test {
 protected:
  void SetUp() override {
    home = tmp / "home";
    install = home + "/Games/Kalmio";
    menu = home + "/.local/share/applications/kalmio";
    places = {install, home, home + "/Desktop", menu};
    const std::string id = install_id(install);
    shortcut = places.desktop + "/" + game_entry_name(id);
    menu_game = menu + "/" + game_entry_name(id);
    write_text(install + "/bin/kalmio", "k", 0755);
    write_text(install + "/res/kalmio-48.png", "png");
    write_text(install + "/data/data.dar", "dar");
    // Scores are written by the game and never listed here, so they keep the data folder from
    // being emptied.
    write_text(install + "/data/scores", "scores");
    write_text(install + "/uninstall", "u", 0755);
    write_text(shortcut, "entry");
    write_text(menu_game, "entry");
    write_text(home + "/.bashrc", "mine");
    write_text(home + "/Projects/applications/kalmio/notes", "mine");
    write_text(tmp / "elsewhere/file", "not ours");
    // A link inside the install that leads to home. The link itself may be removed, but a line
    // that goes through it would reach the user's files.
    symlink(home.c_str(), (install + "/homelink").c_str());
  }

  void write_list(const std::string &text) { write_text(install + "/uninstall.txt", text); }

  TempDir tmp;
  std::string home, install, menu, shortcut, menu_game;
  RemovalPlaces places;
  RecordingUi ui;
};

}  // namespace

// removal_target only judges a line: it gives back the path to remove, or an empty string to
// refuse it. Nothing is deleted in this test.
TEST_F(Uninstall, GuardPassesOnlyTheInstallFolderAndThisInstallsEntries) {
  const std::string other_id = install_id(home + "/Other/Kalmio");
  const std::string refused[] = {
      "/",
      home,
      home + "/",
      tmp.path(),
      "/home",
      "../x",
      "bin",
      install + "/../../../.bashrc",
      install + "/./bin",
      install + "/homelink/.bashrc",
      tmp / "elsewhere/file",
      tmp / "elsewhere",
      install,
      install + "2",                 // a folder beside the install whose name starts the same
      install + "2/bin/kalmio",
      install + "-old/data",
      install + "/" + std::string(5000, 'a'),
      install + "/bin\x01",
      home + "/Projects/applications/kalmio",           // a look-alike of the menu folder
      home + "/" + game_entry_name(install_id(install)),  // the shortcut's name, not on the desktop
      places.desktop + "/Kalmio.desktop",
      places.desktop + "/" + game_entry_name(other_id),  // another install's entries
      menu + "/" + uninstall_entry_name(other_id),
      menu + "/other.desktop",
      home + "/.local/share/applications",
  };
  for (const std::string &line : refused) EXPECT_EQ(removal_target(line, places), "") << line.substr(0, 200);
  const std::string allowed[] = {install + "/res", install + "/data/data.dar", install + "/bin",
                                 install + "/homelink", shortcut, menu, menu_game,
                                 menu + "/" + uninstall_entry_name(install_id(install))};
  for (const std::string &line : allowed) EXPECT_EQ(removal_target(line, places), line);
  // The accepted path comes back tidied, without the doubled and the trailing slash.
  EXPECT_EQ(removal_target(install + "//bin/", places), install + "/bin");
}

TEST_F(Uninstall, NothingInsideWhenTheInstallFolderIsHomeOrAbove) {
  // install + "/bin" does lie inside each of these folders, so a prefix check alone would accept
  // it. With such an install folder, the user's whole home would count as part of the install.
  for (const std::string &folder : {home, tmp.path(), std::string("/")}) {
    RemovalPlaces wide{folder, home, places.desktop, menu};
    EXPECT_EQ(removal_target(install + "/bin", wide), "") << folder;
  }
}

TEST_F(Uninstall, RemovesFilesAndLinksThenOnlyEmptyFoldersDeepestFirst) {
  // Something setup did not make in each folder: extra in bin, a pipe in res, and the scores
  // already in data. All three folders must therefore stay.
  write_text(install + "/bin/extra", "the user's");
  ASSERT_EQ(mkfifo((install + "/res/pipe").c_str(), 0644), 0);
  RemovalReport report;
  // Folders before what they hold, as setup lists them; a link to a folder
  // outside goes as a link.
  remove_paths({install + "/bin", install + "/bin/kalmio", install + "/res", install + "/res/kalmio-48.png",
                install + "/res/pipe", install + "/data", install + "/data/data.dar", install + "/homelink",
                install + "/missing"},
               report);
  EXPECT_FALSE(exists(install + "/bin/kalmio"));
  EXPECT_FALSE(exists(install + "/data/data.dar"));
  EXPECT_FALSE(exists(install + "/homelink"));
  EXPECT_EQ(read_text(install + "/bin/extra"), "the user's");
  EXPECT_EQ(read_text(home + "/.bashrc"), "mine");
  EXPECT_TRUE(exists(install + "/res/pipe"));
  // The pipe comes first because folders are tried only after everything else. The missing path is
  // not reported, as there is nothing left to remove.
  const std::vector<std::pair<std::string, std::string>> left = {
      {install + "/res/pipe", "not a file or folder setup makes"},
      {install + "/bin", "it holds files setup did not make"},
      {install + "/res", "it holds files setup did not make"},
      {install + "/data", "it holds files setup did not make"},
  };
  EXPECT_EQ(report.left, left);
  EXPECT_TRUE(report.refused.empty());
}

TEST_F(Uninstall, RemovesTheListedItemsAndNamesWhatItLeft) {
  // The first ten lines are what setup could have written. The last three point at home, through
  // the link and at the look-alike menu folder, and have to be refused. The menu folder stands
  // before its entry, so it can go only if folders wait until the files are gone.
  write_list(install + "/bin\n" + install + "/bin/kalmio\n" + install + "/res\n" + install +
             "/res/kalmio-48.png\n" + install + "/data\n" + install + "/data/data.dar\n" + install + "/uninstall\n" +
             shortcut + "\n" + menu + "\n" + menu_game + "\n" + home + "\n" + install + "/homelink/.bashrc\n" + home +
             "/Projects/applications/kalmio\n");
  // Leftovers and refused lines do not make the run fail; they are named in the closing message
  // instead.
  EXPECT_TRUE(uninstall_run(places, ui));
  for (const char *gone : {"/res", "/bin"}) EXPECT_FALSE(exists(install + gone)) << gone;
  EXPECT_FALSE(exists(shortcut));
  EXPECT_FALSE(exists(menu));
  EXPECT_EQ(read_text(install + "/data/scores"), "scores");
  EXPECT_EQ(read_text(home + "/.bashrc"), "mine");
  EXPECT_EQ(read_text(home + "/Projects/applications/kalmio/notes"), "mine");
  // The expected report goes through the same function that words the message, and the checks
  // after it pin down the parts a user must see.
  RemovalReport expected;
  expected.left = {{install + "/data", "it holds files setup did not make"}};
  expected.refused = {home, install + "/homelink/.bashrc", home + "/Projects/applications/kalmio"};
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0], uninstall_closing_message(expected));
  EXPECT_EQ(ui.messages[0].rfind(UNINSTALL_COMPLETE_MESSAGE, 0), 0u);
  EXPECT_NE(ui.messages[0].find("\n" + install + "/data (it holds files setup did not make)\n"), std::string::npos);
  EXPECT_NE(ui.messages[0].find("\n" + home + "\n"), std::string::npos);

  // A second run finds nothing left to remove and still completes.
  ui.messages.clear();
  // Both paths went in the first run. Missing items are passed over in silence, so the message is
  // the bare completion text.
  write_list(install + "/res\n" + install + "/bin/kalmio\n");
  EXPECT_TRUE(uninstall_run(places, ui));
  EXPECT_EQ(ui.messages, std::vector<std::string>{UNINSTALL_COMPLETE_MESSAGE});
}

TEST(UninstallMessage, NamesTheFirstTwentyAndCountsTheRest) {
  RemovalReport report;
  // Paths 0 to 19 are shown, which leaves 400 - 20 = 380 to be counted.
  for (int i = 0; i < 400; ++i) report.refused.push_back("/x/" + std::to_string(i));
  const std::string message = uninstall_closing_message(report);
  EXPECT_NE(message.find("\n/x/19\nand 380 more"), std::string::npos) << message;
  EXPECT_EQ(message.find("/x/20"), std::string::npos);
}

TEST_F(Uninstall, AnUnusableListIsAnErrorAndNothingIsRemoved) {
  const std::string list = install + "/uninstall.txt";
  // Valid lines that stand before the fault in the last three cases. If lines were acted on while
  // reading, bin/kalmio would be gone before the fault was met.
  const std::string everything = install + "/bin/kalmio\n" + install + "/res/kalmio-48.png\n";
  const struct {
    const char *what;
    // Puts the unusable list in place. The NUL case gives the string's length, 5, because the text
    // would otherwise end at the NUL.
    std::function<void()> make;
    std::string error;
  } cases[] = {
      {"missing", [] {}, "Couldn't open uninstall info file."},
      {"a FIFO", [&] { mkfifo(list.c_str(), 0644); }, "it is not a regular file"},
      {"a folder", [&] { folder_create(list); }, "it is not a regular file"},
      {"a link to a device", [&] { symlink("/dev/zero", list.c_str()); }, "it is not a regular file"},
      {"2 MiB", [&] { write_text(list, everything + std::string(2 << 20, '#')); }, "it is larger than 1 MiB"},
      {"a NUL byte", [&] { write_text(list, everything + std::string("/x\0y\n", 5)); }, "it holds a NUL byte"},
      {"a line longer than a path", [&] { write_text(list, everything + "/" + std::string(5000, 'x') + "\n"); },
       "a line is longer than any path"},
  };
  for (const auto &c : cases) {
    // Clears the previous case's list: unlink takes a file, FIFO or link, rmdir the empty folder.
    // Whichever does not apply fails harmlessly, and /dev/zero is untouched because unlink removes
    // only the link.
    unlink(list.c_str());
    rmdir(list.c_str());
    c.make();
    ui.errors.clear();
    EXPECT_FALSE(uninstall_run(places, ui)) << c.what;
    ASSERT_EQ(ui.errors.size(), 1u) << c.what;
    EXPECT_NE(ui.errors[0].find(c.error), std::string::npos) << c.what << ": " << ui.errors[0];
    EXPECT_TRUE(ui.messages.empty()) << c.what;
    EXPECT_TRUE(exists(install + "/bin/kalmio")) << c.what;
  }
}

TEST(UninstallList, CarriageReturnsBeforeLineFeedsGoAndEmptyLinesStay) {
  TempDir tmp;
  // Covers a CRLF ending, an empty line, a carriage return inside a path, which is kept, and a
  // last line without a line feed, which still counts.
  write_text(tmp / "list", "/a\r\n\n/b\r/c\n/d");
  std::vector<std::string> lines;
  ASSERT_EQ(uninstall_list_read(tmp / "list", lines), "");
  EXPECT_EQ(lines, (std::vector<std::string>{"/a", "", "/b\r/c", "/d"}));
  EXPECT_EQ(uninstall_list_text({"/a", "/b c"}), "/a\n/b c\n");
}
