// The install flow on a small medium: questions and messages in order, the
// copy, the player files, the shortcuts, the manifest it lists, updates of
// an earlier install and the undoing of a failed or cancelled run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "installer/copy.h"
#include "installer/install.h"
#include "installer/removal.h"
#include "installer/shortcuts.h"
#include "installer/uninstall_list.h"
#include "tests/setup/fixture.h"

namespace {

// Puts a small medium and a user's home side by side in one temporary folder and runs install_run
// against them. The front end is a RecordingUi, so a test can queue answers beforehand and read
// the questions, errors and messages afterwards.
class InstallFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    medium = tmp / "medium";
    // The sizes matter to the block count: 5000 bytes take two 4 KiB blocks and the 9000 of
    // data.dar take three.
    write_text(medium + "/bin/kalmio", std::string(5000, 'k'), 0755);
    // The log, like prefs and scores below, belongs to whoever played from the medium and must not
    // reach an install.
    write_text(medium + "/bin/errorlog.log", "a player's log");
    write_text(medium + "/data/data.dar", std::string(9000, 'd'));
    write_text(medium + "/data/prefs", "a player's name");
    write_text(medium + "/data/scores", "a player's scores");
    write_text(medium + "/res/kalmio-256.png", "png");
    write_text(medium + "/uninstall", "u", 0755);
    write_text(medium + "/setup", "s", 0755);
    // A link leading out of the medium, which the copy must leave behind.
    symlink("/etc/passwd", (medium + "/res/outside").c_str());
    places = {tmp / "home", tmp / "home/Desktop", tmp / "home/.local/share/applications/kalmio"};
    // Only the desktop folder is made beforehand, because setup makes no shortcut without it. The
    // menu folder is missing, so an install that wants menu entries has to create it and list it.
    folder_create(places.desktop);
  }

  // Measures the medium again on each call, so a test may change its files before installing.
  InstallSource source() const { return {medium, medium_size(medium), places}; }
  InstallOutcome install(const std::string &folder, bool desktop, bool menu) {
    return install_run({folder, desktop, menu}, source(), ui);
  }
  std::vector<std::string> list_of(const std::string &folder) {
    std::vector<std::string> lines;
    // An empty string from uninstall_list_read means success; otherwise it is the error text,
    // which the failed check prints.
    EXPECT_EQ(uninstall_list_read(folder + "/uninstall.txt", lines), "");
    return lines;
  }
  // What the copy lists for an install folder, in the order it makes them.
  static std::vector<std::string> copied(const std::string &folder) {
    // The uninstall program is copied as well but has no line here.
    return {folder + "/bin", folder + "/bin/kalmio", folder + "/res", folder + "/res/kalmio-256.png",
            folder + "/data", folder + "/data/data.dar"};
  }

  TempDir tmp;
  std::string medium;
  UserPlaces places;
  RecordingUi ui;
};

}  // namespace

// The blocks add up to 10, so the expected size is 40960 bytes. The log, prefs, scores, setup
// itself and the outside link add nothing, since they are not copied.
TEST_F(InstallFlow, MediumSizeCountsWhatIsCopiedInBlocks) {
  // kalmio, data.dar, the png and uninstall, each in 4 KiB blocks, and the three folders.
  EXPECT_EQ(medium_size(medium), uint64_t(2 + 3 + 1 + 1 + 3) * 4096);
}

TEST_F(InstallFlow, AsksOnceCreatesNestedFoldersCopiesWithModesAndListsWhatItMade) {
  // The same folder the test types with a tilde, spelled out: setup has to resolve "~" to
  // places.home and not to the home of whoever runs the tests.
  const std::string folder = places.home + "/a/b/Kalmio";
  ASSERT_EQ(install("~/a/b/Kalmio", false, false), InstallOutcome::installed);
  // Three levels are missing (a, b and Kalmio), yet there is a single question.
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
  // Every file and folder setup made, folders before what they hold; the
  // install folder, which keeps the list and the scores, is not on it.
  EXPECT_EQ(list_of(folder), copied(folder));
}

TEST_F(InstallFlow, NoToTheQuestionCreatesNothing) {
  // Without a queued answer RecordingUi says Yes, so the No has to be given here.
  ui.answers = {false};
  EXPECT_EQ(install("~/Games/Kalmio", true, true), InstallOutcome::stay);
  EXPECT_FALSE(exists(places.home + "/Games"));
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(InstallFlow, RefusalsStayInTheDialogAndTouchNothing) {
  // The two folders that already hold someone's files, used by the "is not empty" cases below.
  // .local holds its file two levels down, and Projects/Kalmio shows that a folder named Kalmio
  // alone does not pass for an earlier install.
  write_text(places.home + "/.local/bin/mytool", "mine", 0755);
  write_text(places.home + "/Projects/Kalmio/canary", "mine");
  const std::string not_empty = " is not empty. Kalmio needs a folder of its own: choose a new or an empty folder.";
  const struct {
    std::string folder, error;
  } cases[] = {
      {"Games/Kalmio", INVALID_FOLDER_MESSAGE},
      {"", INVALID_FOLDER_MESSAGE},
      {"~", "Kalmio needs a folder of its own: it can't be installed into the root folder, your home folder or a "
            "folder that holds your home folder."},
      {medium + "/inside", "Kalmio can't be installed into the folder it is being installed from."},
      {"~/.local", places.home + "/.local" + not_empty},
      {"~/Projects/Kalmio", places.home + "/Projects/Kalmio" + not_empty},
      {"~/" + std::string(3000, 'a') + "/" + std::string(1000, 'b'), FOLDER_TOO_LONG_MESSAGE},
  };
  // Both boxes are ticked in each case, so comparing the whole tree also shows that no shortcut or
  // menu folder was made.
  const std::vector<std::string> before = tree_of(tmp.path());
  for (const auto &c : cases) {
    // Errors are cleared for each case but questions are not, so the check after the loop covers
    // all the cases at once.
    ui.errors.clear();
    EXPECT_EQ(install(c.folder, true, true), InstallOutcome::stay) << c.folder;
    EXPECT_EQ(ui.errors, std::vector<std::string>{c.error}) << c.folder;
  }
  EXPECT_TRUE(ui.questions.empty());
  EXPECT_EQ(tree_of(tmp.path()), before);
}

TEST_F(InstallFlow, AFileInTheWayFailsToCreate) {
  // The install folder's parent is a plain file. The creation question gets the default Yes, and
  // only then does making the folder fail.
  write_text(places.home + "/Games", "not a folder");
  EXPECT_EQ(install("~/Games/Kalmio", true, true), InstallOutcome::stay);
  EXPECT_EQ(ui.errors, std::vector<std::string>{"Failed to create the specified directory."});
}

TEST_F(InstallFlow, ShortcutsAndListForEachChoice) {
  const std::string folder = places.home + "/Games/Kalmio";
  // The id comes from the install folder alone, so the entry names can be worked out before
  // anything is installed.
  const std::string id = install_id(folder);
  const std::string shortcut = places.desktop + "/kalmio-" + id + ".desktop";
  const std::string game = places.menu + "/kalmio-" + id + ".desktop";
  const std::string remover = places.menu + "/kalmio-" + id + "-uninstall.desktop";
  const std::vector<std::string> base = copied(folder);
  // Puts the copied files in front of the expected entries, because the list keeps the order in
  // which things were made: copy first, then desktop shortcut, then menu folder and its entries.
  const auto with = [&](std::vector<std::string> more) {
    more.insert(more.begin(), base.begin(), base.end());
    return more;
  };
  const struct {
    bool desktop, menu;
    std::vector<std::string> list;
    // The closing sentence names one way to start the game; with both boxes ticked the desktop
    // shortcut wins over the menu.
    std::string ending;
  } cases[] = {
      {false, false, base, " Run " + folder + "/bin/kalmio to play."},
      {true, false, with({shortcut}), " Click the shortcut on the desktop to play."},
      {false, true, with({places.menu, game, remover}), " Use the new menu entry to play."},
      {true, true, with({shortcut, places.menu, game, remover}), " Click the shortcut on the desktop to play."},
  };
  for (const auto &c : cases) {
    // Wipes the home between cases. Otherwise the second case would meet the first one's install
    // and run as an update, and entries left over would upset the exists checks.
    std::filesystem::remove_all(places.home);
    folder_create(places.desktop);
    ui.messages.clear();
    ASSERT_EQ(install(folder, c.desktop, c.menu), InstallOutcome::installed);
    EXPECT_EQ(list_of(folder), c.list);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Installation complete." + c.ending});
    EXPECT_EQ(exists(shortcut), c.desktop);
    if (c.desktop) {
      EXPECT_EQ(mode_of(shortcut) & 0100, 0100) << "the desktop shortcut is executable";
    }
    EXPECT_EQ(exists(game), c.menu);
    EXPECT_EQ(exists(remover), c.menu);
  }
  // The last install made both; the uninstall entry runs from the install folder.
  std::string entry = read_text(remover);
  EXPECT_NE(entry.find("\nName=Uninstall Kalmio\n"), std::string::npos);
  // The path is expected in quotes here but bare in the Path line.
  EXPECT_NE(entry.find("\nExec=\"" + folder + "/uninstall\"\n"), std::string::npos);
  EXPECT_NE(entry.find("\nPath=" + folder + "\n"), std::string::npos);
}

TEST_F(InstallFlow, NoDesktopFolderMeansNoShortcutAndSaysSo) {
  // A missing desktop folder is not an error: the install succeeds, does not create the folder,
  // and adds a sentence to the closing message.
  std::filesystem::remove_all(places.desktop);
  const std::string folder = places.home + "/Games/Kalmio";
  ASSERT_EQ(install(folder, true, false), InstallOutcome::installed);
  EXPECT_FALSE(exists(places.desktop));
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Installation complete. Run " + folder +
                                                  "/bin/kalmio to play. No desktop shortcut was made: there is no "
                                                  "desktop folder " + places.desktop + "."});
  EXPECT_EQ(list_of(folder), copied(folder));
}

TEST_F(InstallFlow, ReinstallDropsPrefsKeepsScoresAndNeverWritesThroughLinks) {
  const std::string folder = tmp / "Kalmio";
  ASSERT_EQ(install(folder, false, false), InstallOutcome::installed);
  // Player files as a played install would hold them: the update has to drop the first and keep
  // the second.
  write_text(folder + "/data/prefs", "old name");
  write_text(folder + "/data/scores", "kept scores");
  write_text(tmp / "victim", "untouched");
  // Replaces the installed program with a link to a file outside, and below the res folder with a
  // link to tmp. A copy that followed them would overwrite victim and drop kalmio-256.png into
  // tmp, which the checks at the end would show.
  unlink((folder + "/bin/kalmio").c_str());
  ASSERT_EQ(symlink((tmp / "victim").c_str(), (folder + "/bin/kalmio").c_str()), 0);
  std::filesystem::remove_all(folder + "/res");
  ASSERT_EQ(symlink(tmp.path().c_str(), (folder + "/res").c_str()), 0);

  // Forgets the first install's creation question, so only the update question is compared.
  ui.questions.clear();
  ASSERT_EQ(install(folder, false, false), InstallOutcome::installed);
  EXPECT_EQ(ui.questions,
            std::vector<std::string>{folder + " holds an earlier Kalmio install. Update it? The players' scores are kept."});
  EXPECT_FALSE(exists(folder + "/data/prefs"));
  EXPECT_EQ(read_text(folder + "/data/scores"), "kept scores");
  EXPECT_EQ(read_text(tmp / "victim"), "untouched");
  EXPECT_EQ(read_text(folder + "/bin/kalmio"), std::string(5000, 'k'));
  // symlink_status does not follow links, so this holds only if a real folder has taken the place
  // of the link.
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::symlink_status(folder + "/res")));
  EXPECT_FALSE(exists(tmp / "kalmio-256.png"));
}

TEST_F(InstallFlow, ReinstallWithFewerBoxesRemovesTheEntriesItNoLongerWants) {
  const std::string folder = places.home + "/Games/Kalmio";
  const std::string id = install_id(folder);
  ASSERT_EQ(install(folder, true, true), InstallOutcome::installed);
  // An old list may name what is gone by now and lines setup never writes.
  std::string old = read_text(folder + "/uninstall.txt");
  // Adds one path inside the install that does not exist and one of the user's own files. The
  // update must cope with the first and must not delete the second, though the list names it.
  write_text(folder + "/uninstall.txt", old + folder + "/gone\n" + places.home + "/.bashrc\n");
  write_text(places.home + "/.bashrc", "mine");

  ASSERT_EQ(install(folder, false, true), InstallOutcome::installed);
  EXPECT_FALSE(exists(places.desktop + "/kalmio-" + id + ".desktop"));
  EXPECT_TRUE(exists(places.menu + "/kalmio-" + id + ".desktop"));
  std::vector<std::string> listed = list_of(folder);
  // The three extra lines are the menu folder, the game entry and the uninstall entry, so 9 in
  // all. Neither the dropped shortcut nor the two added lines may be carried over.
  EXPECT_EQ(listed.size(), copied(folder).size() + 3);
  for (const std::string &path : listed) EXPECT_TRUE(exists(path)) << path << " is listed but not there";
  EXPECT_EQ(read_text(places.home + "/.bashrc"), "mine");

  // The menu folder was created by the first install and not by this run, so its removal depends
  // on the list having carried it through the update in between.
  ASSERT_EQ(install(folder, false, false), InstallOutcome::installed);
  EXPECT_FALSE(exists(places.menu)) << "the menu folder this install made goes with its last entry";
  EXPECT_EQ(list_of(folder), copied(folder));
}

TEST_F(InstallFlow, AFailedOrCancelledRunRemovesWhatItMade) {
  // The list can't be written (a folder sits where its temporary file goes):
  // the update fails and what it added goes again.
  const std::string folder = places.home + "/Games/Kalmio";
  // Builds an earlier install by hand: a program and a list that names it, which is enough to be
  // taken for an update.
  write_text(folder + "/bin/kalmio", "old program", 0755);
  write_text(folder + "/uninstall.txt", folder + "/bin/kalmio\n");
  // The folder inside keeps uninstall.txt.new from being empty, so it can't simply be removed or
  // replaced by a file.
  folder_create(folder + "/uninstall.txt.new/busy");
  const std::vector<std::string> before = tree_of(places.home);
  EXPECT_EQ(install(folder, true, true), InstallOutcome::stay);
  ASSERT_EQ(ui.errors.size(), 1u);
  // rfind with position 0 tests for a prefix; the system's reason follows it and is left open. The
  // list is written after the copy, so there is work to undo by then.
  EXPECT_EQ(ui.errors[0].rfind("Can't write the uninstall list " + folder + "/uninstall.txt: ", 0), 0u) << ui.errors[0];
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(tree_of(places.home), before);
  // tree_of compares names only, so the old list's text is checked separately.
  EXPECT_EQ(read_text(folder + "/uninstall.txt"), folder + "/bin/kalmio\n");
  std::filesystem::remove_all(places.home + "/Games");

  // Cancelled during the copy: nothing of the run stays, and nothing is said.
  ui = RecordingUi();
  // Progress calls 0 and 1 return true and call 2 returns false, which cancels in the middle of
  // the run.
  ui.cancel_after = 2;
  EXPECT_EQ(install("~/Games/Kalmio", true, true), InstallOutcome::cancelled);
  EXPECT_TRUE(ui.errors.empty());
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_FALSE(exists(places.home + "/Games"));

  // The disk fills up in the middle of the copy (a file size limit stands
  // in for it, in a child process so the limit stays there).
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ kills a process that writes past its file size limit. Ignored, it lets
    // the write fail with EFBIG, whose text is the "File too large" looked for below.
    signal(SIGXFSZ, SIG_IGN);
    // The 5000 bytes of bin/kalmio fit under 6000 but the 9000 of data.dar do not, so the copy
    // fails after bin and res have been made.
    struct rlimit limit = {6000, 6000};
    setrlimit(RLIMIT_FSIZE, &limit);
    RecordingUi child_ui;
    InstallOutcome outcome = install_run({"~/Games/Kalmio", true, true}, source(), child_ui);
    bool told = child_ui.errors.size() == 1 && child_ui.errors[0].find("File too large") != std::string::npos;
    // _exit skips destructors and exit handlers: a normal exit could run test cleanup in the child
    // as well. The exit code is the only result the parent gets, since the child's memory is its
    // own.
    _exit(outcome == InstallOutcome::stay && told && child_ui.messages.empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a failed copy is told as an error";
  EXPECT_FALSE(exists(places.home + "/Games"));
  // Even the .local folders above the menu folder must be gone or never made.
  EXPECT_EQ(tree_of(places.home), std::vector<std::string>{"Desktop"});
}
