// setup and uninstall run for real on a copy of the medium, for a user whose
// home is a temporary folder: the scripted and terminal front ends, the GTK
// dialog under Xvfb driven by real X input, and the installed game started
// from its desktop entry. The user's own files (a canary tree beside every
// install) must come through every uninstall byte for byte.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/e2e/puzzle_flow.h"

namespace fs = std::filesystem;

namespace {

std::string quote(const std::string &text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct Result {
  int status;
  std::string output;
};

// Runs a shell command, standard output and error together.
// Ends every process running the program at path (found by /proc/<pid>/exe);
// the number ended.
int end_program(const std::string &path) {
  int ended = 0;
  for (const fs::directory_entry &entry : fs::directory_iterator("/proc")) {
    std::error_code error;
    fs::path exe = fs::read_symlink(entry.path() / "exe", error);
    if (error || exe != fs::path(path)) continue;
    ended += kill(std::stoi(entry.path().filename().string()), SIGTERM) == 0;
  }
  return ended;
}

Result run(const std::string &command) {
  FILE *pipe = popen(("(" + command + ") 2>&1").c_str(), "r");
  if (!pipe) return {-1, ""};
  std::string out;
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::set<std::string> names_in(const std::string &folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto &entry : fs::directory_iterator(folder, error)) names.insert(entry.path().filename().string());
  return names;
}

int mode_of(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The value of a key in a desktop entry, with the string escapes undone.
std::string entry_value(const std::string &entry, const std::string &key) {
  std::istringstream lines(entry);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(key + "=", 0) != 0) continue;
    std::string value;
    for (size_t i = key.size() + 1; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      value += line[i];
    }
    return value;
  }
  return "";
}

// The program an Exec value with one quoted argument runs.
std::string exec_program(const std::string &exec) {
  if (exec.size() < 2 || exec.front() != '"' || exec.back() != '"') return "";
  std::string program;
  for (size_t i = 1; i + 1 < exec.size(); ++i) {
    if (exec[i] == '\\') ++i;
    program += exec[i];
  }
  return program;
}

// A user with an empty home in a temporary folder, and a copy of the medium.
class SetupE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(medium.ok()) << "KALMIO_MEDIUM names the build's medium";
    home = medium.root() + "-home";
    fs::create_directories(home);
    desktop = home + "/Desktop";
    menu = home + "/share/applications/kalmio";
    env = "env -u DISPLAY HOME=" + quote(home) + " XDG_DATA_HOME=" + quote(home + "/share") +
          " XDG_CONFIG_HOME=" + quote(home + "/config") + " ";
    // The user's own things, some where a careless uninstall would reach.
    fs::create_directories(desktop);
    write(desktop + "/notes.txt", "my notes");
    write(home + "/.local/bin/mytool", "#!/bin/sh\n");
    write(home + "/Projects/applications/kalmio/plan", "my plan");
    write(home + "/share/applications/mine.desktop", "[Desktop Entry]\n");
    write(home + "/canary/deep/er/file", std::string(3000, 'c'));
    fs::create_symlink("/etc", home + "/canary/etc");
    canary = canary_listing();
  }
  void TearDown() override {
    if (!getenv("KALMIO_KEEP_E2E")) fs::remove_all(home);
  }
  Result setup(const std::string &arguments, const std::string &input = "") {
    return run("cd / && printf %s " + quote(input) + " | " + env + quote(medium.root() + "/setup") + " " + arguments);
  }
  Result uninstall(const std::string &folder, const std::string &arguments, const std::string &input = "") {
    Result result =
        run("cd / && printf %s " + quote(input) + " | " + env + quote(folder + "/uninstall") + " " + arguments);
    EXPECT_EQ(canary_listing(), canary) << "the user's files outside the install changed";
    return result;
  }
  static void write(const std::string &path, const std::string &text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // Every path of the user's own things with its kind and bytes (a link's target).
  std::string canary_listing() const {
    std::string listing;
    for (const std::string &root : {desktop + "/notes.txt", home + "/.local", home + "/Projects", home + "/canary",
                                   home + "/share/applications/mine.desktop"}) {
      std::vector<fs::path> paths = {root};
      std::error_code error;
      if (fs::is_directory(fs::symlink_status(root)))
        for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator();
             it.increment(error))
          paths.push_back(it->path());
      std::sort(paths.begin(), paths.end());
      for (const fs::path &path : paths) {
        fs::file_status status = fs::symlink_status(path);
        listing += path.string() + " " + std::to_string(int(status.type())) + " ";
        if (fs::is_symlink(status)) listing += fs::read_symlink(path).string();
        else if (fs::is_regular_file(status)) listing += e2e::read_file(path.string());
        listing += "\n";
      }
    }
    return listing;
  }
  std::vector<std::string> list_of(const std::string &folder) {
    std::vector<std::string> lines;
    std::istringstream text(e2e::read_file(folder + "/uninstall.txt"));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }
  // The id in this install's entry names: the one kalmio-*.desktop in the
  // menu folder whose Path names the folder.
  std::string entry_of(const std::string &folder, const std::string &place) {
    for (const std::string &name : names_in(place)) {
      if (name.size() != 23 || name.rfind("kalmio-", 0) != 0) continue;
      std::string path = place + "/" + name;
      if (entry_value(e2e::read_file(path), "Path") == folder + "/bin") return path;
    }
    return "";
  }

  e2e::Medium medium;
  std::string home, desktop, menu, env, canary;
};

const char COMPLETE[] = "Uninstall Complete! Some items can't be removed this way and must be deleted manually.";

}  // namespace

TEST_F(SetupE2E, ScriptedInstallPlayUninstallAndReinstall) {
  const std::string folder = home + "/My Games/Kalmio";
  Result installed = setup("--prefix " + quote(folder) + " --yes");
  ASSERT_EQ(installed.status, 0) << installed.output;
  EXPECT_NE(installed.output.find("Installation complete. Click the shortcut on the desktop to play."),
            std::string::npos);

  // The installed tree, its modes, its entries and the list of what setup made.
  EXPECT_EQ(names_in(folder), (std::set<std::string>{"bin", "data", "res", "uninstall", "uninstall.txt"}));
  EXPECT_EQ(mode_of(folder + "/bin/kalmio"), 0755);
  EXPECT_EQ(mode_of(folder + "/uninstall"), 0755);
  EXPECT_EQ(names_in(folder + "/data"), std::set<std::string>{"data.dar"});
  EXPECT_EQ(names_in(folder + "/res"), (std::set<std::string>{"kalmio-256.png", "kalmio-48.png"}));
  const std::string shortcut = entry_of(folder, desktop), game_entry = entry_of(folder, menu);
  ASSERT_NE(shortcut, "");
  ASSERT_EQ(fs::path(game_entry).filename(), fs::path(shortcut).filename());
  const std::string uninstall_entry = game_entry.substr(0, game_entry.size() - 8) + "-uninstall.desktop";
  const std::vector<std::string> listed = list_of(folder);
  for (const std::string &path : {folder + "/bin", folder + "/bin/kalmio", folder + "/data/data.dar",
                                  folder + "/res/kalmio-48.png", shortcut, menu, game_entry, uninstall_entry})
    EXPECT_NE(std::find(listed.begin(), listed.end(), path), listed.end()) << path << " is not listed";
  for (const std::string &path : listed) EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << path;
  EXPECT_EQ(mode_of(shortcut) & 0111, 0111);
  EXPECT_EQ(names_in(menu).size(), 2u);
  for (const std::string &entry : {shortcut, game_entry, uninstall_entry}) {
    Result valid = run("desktop-file-validate " + quote(entry));
    EXPECT_EQ(valid.status, 0) << entry << "\n" << valid.output;
    EXPECT_EQ(valid.output.find("error:"), std::string::npos) << valid.output;
    EXPECT_EQ(valid.output.find("warning:"), std::string::npos) << valid.output;
  }
  EXPECT_EQ(entry_value(e2e::read_file(uninstall_entry), "Categories"), "Settings;PackageManager;");

  // The game started as its desktop entry says: the splash shows, and the
  // game saves into the installed data folder.
  const std::string entry = e2e::read_file(shortcut);
  const std::string program = exec_program(entry_value(entry, "Exec"));
  EXPECT_EQ(program, folder + "/bin/kalmio");
  EXPECT_EQ(entry_value(entry, "Path"), folder + "/bin");
  EXPECT_EQ(entry_value(entry, "Icon"), folder + "/res/kalmio-256.png");
  EXPECT_EQ(entry_value(entry, "StartupWMClass"), "kalmio");
  {
    e2e::XServer x;
    ASSERT_TRUE(x.ok());
    e2e::Game game(x, program);
    ASSERT_TRUE(game.wait_window());
    // The installed game shows its splash panel, and its Quit ends the game.
    EXPECT_TRUE(e2e::press_splash_button(x, e2e::SPLASH_QUIT_X, e2e::SPLASH_QUIT_Y));
    EXPECT_EQ(game.wait_exit(5000), 0);
  }
  EXPECT_TRUE(e2e::file_exists(folder + "/data/prefs"));
  EXPECT_TRUE(e2e::file_exists(folder + "/data/scores"));
  const std::string scores = e2e::read_file(folder + "/data/scores");

  // uninstall, started from another folder, leaves only what is not on the
  // list and says why the data folder stays, and bin/, which holds the
  // output the test harness kept of the game.
  Result removed = uninstall(folder, "--yes");
  EXPECT_EQ(removed.status, 0);
  EXPECT_NE(removed.output.find(COMPLETE), std::string::npos) << removed.output;
  EXPECT_NE(removed.output.find(folder + "/data (it holds files setup did not make)"), std::string::npos)
      << removed.output;
  EXPECT_EQ(names_in(folder), (std::set<std::string>{"bin", "data", "uninstall", "uninstall.txt"}));
  EXPECT_EQ(names_in(folder + "/bin"), std::set<std::string>{"output.txt"});
  EXPECT_EQ(names_in(folder + "/data"), (std::set<std::string>{"prefs", "scores"}));
  EXPECT_FALSE(e2e::file_exists(shortcut));
  EXPECT_FALSE(fs::exists(menu));
  EXPECT_TRUE(fs::is_directory(home + "/share/applications"));

  Result again = uninstall(folder, "--yes");
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.output.find(COMPLETE), std::string::npos);
  EXPECT_EQ(again.output.find("left alone"), std::string::npos) << again.output;
  EXPECT_EQ(names_in(folder), (std::set<std::string>{"bin", "data", "uninstall", "uninstall.txt"}));

  // A reinstall over the played install drops the preferences, keeps the scores.
  Result reinstalled = setup("--prefix " + quote(folder) + " --no-desktop --no-menu --yes");
  ASSERT_EQ(reinstalled.status, 0) << reinstalled.output;
  EXPECT_NE(reinstalled.output.find("holds an earlier Kalmio install. Update it?"), std::string::npos);
  EXPECT_FALSE(e2e::file_exists(folder + "/data/prefs"));
  EXPECT_EQ(e2e::read_file(folder + "/data/scores"), scores);
  for (const std::string &path : list_of(folder)) EXPECT_TRUE(path.rfind(folder + "/", 0) == 0) << path;
}

TEST_F(SetupE2E, FoldersThatAreNotTheGamesOwnAreRefused) {
  write(home + "/Games/Kalmio/canary", "mine");
  const std::string before = canary_listing();
  for (const std::string &folder : {home + "/Games/Kalmio", home + "/.local", home + "/canary"}) {
    Result refused = setup("--prefix " + quote(folder) + " --yes");
    EXPECT_EQ(refused.status, 1) << folder;
    EXPECT_NE(refused.output.find(folder + " is not empty."), std::string::npos) << refused.output;
    EXPECT_FALSE(e2e::file_exists(folder + "/uninstall.txt")) << folder;
  }
  EXPECT_EQ(names_in(home + "/Games/Kalmio"), std::set<std::string>{"canary"});
  EXPECT_EQ(canary_listing(), before);
  EXPECT_FALSE(fs::exists(menu));
}

TEST_F(SetupE2E, TwoInstallsNeverTouchEachOthersEntries) {
  const std::string a = home + "/Games/A", b = home + "/Games/100% B";
  ASSERT_EQ(setup("--prefix " + quote(a) + " --yes").status, 0);
  Result installed_b = setup("--prefix " + quote(b) + " --yes");
  ASSERT_EQ(installed_b.status, 0) << installed_b.output;
  const std::string b_shortcut = entry_of(b, desktop), b_entry = entry_of(b, menu);
  ASSERT_NE(b_shortcut, "");
  ASSERT_NE(b_entry, "");
  EXPECT_NE(entry_of(a, desktop), b_shortcut);
  // A "%" in the folder survives into an entry that GLib's launcher accepts.
  Result launched = run("timeout 20 " + env + "gio launch " + quote(b_shortcut) + " >/dev/null 2>&1 && echo launched");
  EXPECT_EQ(launched.output, "launched\n") << launched.output;
  // The launcher started the real game; it ends with the test.
  EXPECT_TRUE(e2e::wait_until([&] { return end_program(fs::canonical(b).string() + "/bin/kalmio") > 0; }, 10000));
  EXPECT_EQ(run("desktop-file-validate " + quote(b_entry)).status, 0);

  Result removed = uninstall(a, "--yes");
  EXPECT_EQ(removed.status, 0) << removed.output;
  EXPECT_EQ(entry_of(a, desktop), "");
  EXPECT_EQ(entry_of(a, menu), "");
  EXPECT_TRUE(e2e::file_exists(b_shortcut));
  EXPECT_TRUE(e2e::file_exists(b_entry));
  for (const std::string &path : list_of(b)) EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << path;

  // A reinstall of B without the desktop box takes its old shortcut away.
  ASSERT_EQ(setup("--prefix " + quote(b) + " --no-desktop --yes").status, 0);
  EXPECT_FALSE(e2e::file_exists(b_shortcut));
  EXPECT_TRUE(e2e::file_exists(b_entry));
  const std::vector<std::string> listed = list_of(b);
  EXPECT_EQ(std::find(listed.begin(), listed.end(), b_shortcut), listed.end());
  for (const std::string &path : listed) EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << path;

  ASSERT_EQ(uninstall(b, "--yes").status, 0);
  EXPECT_FALSE(fs::exists(menu));
  EXPECT_TRUE(e2e::file_exists(desktop + "/notes.txt"));
}

TEST_F(SetupE2E, HostileListsAreReadSafelyAndShownEscaped) {
  const std::string folder = home + "/Games/Kalmio";
  ASSERT_EQ(setup("--prefix " + quote(folder) + " --no-desktop --no-menu --yes").status, 0);
  const std::string kept = e2e::read_file(folder + "/uninstall.txt");
  write(home + "/canary/\x1b]0;owned\x07\xff", "a name with a terminal title sequence");
  canary = canary_listing();
  std::string hostile = kept + home + "/Projects/applications/kalmio\n" + home + "/canary/\x1b]0;owned\x07\xff\n" +
                        home + "/.local/bin/mytool\n" + home + "\n/\n" + folder + "/../../canary\n";
  for (int i = 0; i < 400; ++i) hostile += home + "/canary/deep/er/file\n";
  write(folder + "/uninstall.txt", hostile);
  Result refused = uninstall(folder, "--yes");
  EXPECT_EQ(refused.status, 0);
  EXPECT_EQ(refused.output.find('\x1b'), std::string::npos) << "no terminal control reaches the output";
  EXPECT_NE(refused.output.find("/canary/\\x1B]0;owned\\x07\\xFF"), std::string::npos) << refused.output;
  EXPECT_NE(refused.output.find("\nand 386 more"), std::string::npos) << refused.output;
  EXPECT_FALSE(e2e::file_exists(folder + "/bin/kalmio"));

  // Lists that are not lists: nothing is removed and the reason is given.
  ASSERT_EQ(setup("--prefix " + quote(folder) + " --no-desktop --no-menu --yes").status, 0);
  fs::remove(folder + "/uninstall.txt");
  ASSERT_EQ(mkfifo((folder + "/uninstall.txt").c_str(), 0644), 0);
  Result fifo = uninstall(folder, "--yes");
  EXPECT_EQ(fifo.status, 1);
  EXPECT_NE(fifo.output.find("uninstall.txt can't be used: it is not a regular file"), std::string::npos)
      << fifo.output;
  fs::remove(folder + "/uninstall.txt");
  fs::create_symlink("/dev/zero", folder + "/uninstall.txt");
  EXPECT_EQ(uninstall(folder, "--yes").status, 1);
  EXPECT_TRUE(e2e::file_exists(folder + "/bin/kalmio"));
}

TEST_F(SetupE2E, AFullDiskIsAFailureAndLeavesNothingBehind) {
  // A file size limit stands in for the full disk: the copy's writes fail part-way.
  const std::string folder = home + "/Games/Kalmio";
  Result failed = run("cd / && trap '' XFSZ && ulimit -f 64 && " + env + quote(medium.root() + "/setup") +
                      " --prefix " + quote(folder) + " --yes");
  EXPECT_EQ(failed.status, 1) << failed.output;
  EXPECT_NE(failed.output.find("File too large"), std::string::npos) << failed.output;
  EXPECT_EQ(failed.output.find("Installation complete"), std::string::npos) << failed.output;
  EXPECT_FALSE(fs::exists(home + "/Games"));
  EXPECT_FALSE(fs::exists(menu));
  EXPECT_EQ(canary_listing(), canary);
}

TEST_F(SetupE2E, TerminalFrontEndsThroughAPipe) {
  // A folder too long for any path is refused as soon as it is read, then the
  // real answers: folder, no desktop shortcut, menu entries, Yes to creating the folder.
  Result installed = setup("", std::string(100000, 'x') + "\n~/Games/Kalmio\nn\ny\ny\n");
  ASSERT_EQ(installed.status, 0) << installed.output.substr(0, 2000);
  EXPECT_LT(installed.output.size(), 5000u) << "the long answer is not echoed back";
  for (const char *shown : {"Kalmio - Setup", "Install Directory [", "that answer is longer than any folder name",
                            "Disk /", "MB Free (OK)", "That directory does not exist. Create it? [y/n]",
                            "Copying files... 100%", "Installation complete. Use the new menu entry to play."})
    EXPECT_NE(installed.output.find(shown), std::string::npos) << shown << "\n" << installed.output;
  const std::string folder = home + "/Games/Kalmio";
  EXPECT_TRUE(e2e::file_exists(folder + "/bin/kalmio"));
  EXPECT_EQ(entry_of(folder, desktop), "");
  EXPECT_NE(entry_of(folder, menu), "");

  // A relative folder is refused and asked again; the end of input cancels.
  Result refused = setup("", "Games/Kalmio\ny\ny\n");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.output.find("The specified drive has insufficient free space or is invalid."),
            std::string::npos);

  Result cancelled = uninstall(folder, "", "n\n");
  EXPECT_EQ(cancelled.status, 1);
  EXPECT_TRUE(e2e::file_exists(folder + "/bin/kalmio"));
  Result removed = uninstall(folder, "", "y\n");
  EXPECT_EQ(removed.status, 0);
  EXPECT_NE(removed.output.find("Are you sure you want to uninstall Kalmio? [y/n]"), std::string::npos);
  EXPECT_NE(removed.output.find(COMPLETE), std::string::npos);
  EXPECT_FALSE(e2e::file_exists(folder + "/bin"));
  EXPECT_FALSE(fs::exists(menu));

  // Without its list, uninstall removes nothing.
  fs::remove(folder + "/uninstall.txt");
  Result no_list = uninstall(folder, "--yes");
  EXPECT_EQ(no_list.status, 1);
  EXPECT_NE(no_list.output.find("Couldn't open uninstall info file."), std::string::npos);
  EXPECT_TRUE(e2e::file_exists(folder + "/uninstall"));
}

// Answers the windows of one title as they come, with real key presses.
class Windows {
 public:
  Windows(const e2e::XServer &x, const std::string &title) : x_(x), title_(title) {}

  // Waits for a window of the title not seen before, focuses it (without a
  // window manager nothing else does), keeps a screenshot and presses the key.
  bool answer_next(const std::string &shot, const std::string &key) {
    std::string id;
    e2e::wait_until(
        [&] {
          std::istringstream ids(e2e::capture_on(x_, "xdotool search --onlyvisible --name " + quote("^" + title_ + "$")));
          for (std::string w; ids >> w;)
            if (!seen_.count(w)) id = w;
          return !id.empty();
        },
        20000);
    if (id.empty()) return false;
    seen_.insert(id);
    e2e::sleep_ms(300);
    e2e::screenshot(x_, shot);
    return e2e::run_on(x_, "xdotool windowfocus --sync " + id) == 0 && e2e::key(x_, key);
  }

 private:
  const e2e::XServer &x_;
  std::string title_;
  std::set<std::string> seen_;
};

TEST_F(SetupE2E, GtkDialogsWithRealInput) {
  e2e::XServer x;
  ASSERT_TRUE(x.ok());
  const std::vector<std::string> user = {"HOME=" + home, "XDG_DATA_HOME=" + home + "/share",
                                         "XDG_CONFIG_HOME=" + home + "/config", "NO_AT_BRIDGE=1"};
  const std::string folder = home + "/Dialog Games/Kalmio";
  {
    e2e::Game setup_dialog(x, medium.root() + "/setup", user);
    Windows windows(x, "Kalmio - Setup");
    ASSERT_TRUE(windows.answer_next("setup_dialog", "ctrl+a")) << "the dialog opens";
    ASSERT_EQ(e2e::run_on(x, "xdotool type --delay 20 " + quote(folder)), 0);
    e2e::key(x, "alt+m");  // untick "Create menu entries"
    e2e::sleep_ms(300);
    e2e::screenshot(x, "setup_dialog_filled");
    e2e::key(x, "Return");  // OK
    ASSERT_TRUE(windows.answer_next("setup_question", "alt+y")) << "That directory does not exist. Create it?";
    ASSERT_TRUE(windows.answer_next("setup_final_message", "Return"));
    EXPECT_EQ(setup_dialog.wait_exit(10000), 0) << setup_dialog.output();
  }
  EXPECT_TRUE(e2e::file_exists(folder + "/bin/kalmio"));
  const std::string shortcut = entry_of(folder, desktop);
  ASSERT_NE(shortcut, "");
  EXPECT_FALSE(fs::exists(menu));
  EXPECT_EQ(list_of(folder).back(), shortcut);

  // The installed uninstaller's dialog: OK, then the closing message.
  e2e::Game uninstall_dialog(x, folder + "/uninstall", user);
  Windows windows(x, "Uninstall Kalmio");
  ASSERT_TRUE(windows.answer_next("uninstall_dialog", "Return"));
  ASSERT_TRUE(windows.answer_next("uninstall_closing_message", "Return"));
  EXPECT_EQ(uninstall_dialog.wait_exit(10000), 0) << uninstall_dialog.output();
  // output.txt is where the harness keeps the program's output; the data
  // folder went too, as nothing had been played.
  EXPECT_EQ(names_in(folder), (std::set<std::string>{"output.txt", "uninstall", "uninstall.txt"}));
  EXPECT_FALSE(e2e::file_exists(shortcut));
  EXPECT_EQ(canary_listing(), canary);
}

TEST_F(SetupE2E, ClosingTheProgressWindowCancelsTheCopyCleanly) {
  e2e::XServer x;
  ASSERT_TRUE(x.ok());
  ASSERT_TRUE(x.start_window_manager());
  // A large file makes the copy last long enough to be caught.
  ASSERT_EQ(run("truncate -s 400M " + quote(medium.root() + "/data/filler")).status, 0);
  const std::vector<std::string> user = {"HOME=" + home, "XDG_DATA_HOME=" + home + "/share",
                                         "XDG_CONFIG_HOME=" + home + "/config", "NO_AT_BRIDGE=1"};
  const std::string folder = home + "/Games/Kalmio";
  e2e::Game setup_dialog(x, medium.root() + "/setup", user, {"--prefix", folder});
  Windows windows(x, "Kalmio - Setup");
  ASSERT_TRUE(windows.answer_next("cancel_setup_dialog", "Return"));
  ASSERT_TRUE(windows.answer_next("cancel_setup_question", "alt+y"));
  std::string progress;
  ASSERT_TRUE(e2e::wait_until(
      [&] {
        progress = e2e::capture_on(x, "xdotool search --onlyvisible --name '^Copying files[.][.][.]$' | head -n 1");
        return !progress.empty();
      },
      20000));
  // Held still while the window manager is asked to close the window, so the
  // request surely lands during the copy.
  ASSERT_TRUE(setup_dialog.signal(SIGSTOP));
  progress = progress.substr(0, progress.find('\n'));
  e2e::screenshot(x, "cancel_progress_window");
  e2e::run_on(x, "xdotool windowactivate --sync " + progress + " mousemove --window " + progress + " 20 20");
  e2e::key(x, "ctrl+alt+Escape");  // evilwm: close the window
  e2e::sleep_ms(300);
  ASSERT_TRUE(setup_dialog.signal(SIGCONT));
  EXPECT_EQ(setup_dialog.wait_exit(20000), 1) << setup_dialog.output();
  const std::string output = setup_dialog.output();
  EXPECT_EQ(output.find("CRITICAL"), std::string::npos) << output;
  EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
  EXPECT_FALSE(fs::exists(home + "/Games")) << "the cancelled copy leaves nothing";
  EXPECT_FALSE(fs::exists(menu));
  EXPECT_EQ(canary_listing(), canary);
}
