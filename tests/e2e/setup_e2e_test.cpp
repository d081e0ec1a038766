// setup and uninstall run for real on a copy of the medium, for a user whose
// home is a temporary folder: the scripted and terminal front ends, the GTK
// dialog under Xvfb driven by real X input, and the installed game started
// from its desktop entry.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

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
  }
  void TearDown() override {
    if (!getenv("KALMIO_KEEP_E2E")) fs::remove_all(home);
  }
  Result setup(const std::string &arguments, const std::string &input = "") {
    return run("cd / && printf %s " + quote(input) + " | " + env + quote(medium.root() + "/setup") + " " + arguments);
  }
  Result uninstall(const std::string &folder, const std::string &arguments, const std::string &input = "") {
    return run("cd / && printf %s " + quote(input) + " | " + env + quote(folder + "/uninstall") + " " + arguments);
  }

  e2e::Medium medium;
  std::string home, desktop, menu, env;
};

const char COMPLETE[] = "Uninstall Complete! Some items can't be removed this way and must be deleted manually.";

}  // namespace

TEST_F(SetupE2E, ScriptedInstallPlayUninstallAndReinstall) {
  const std::string folder = home + "/My Games/Kalmio";
  Result installed = setup("--prefix " + quote(folder) + " --yes");
  ASSERT_EQ(installed.status, 0) << installed.output;
  EXPECT_NE(installed.output.find("Installation complete. Click the shortcut on the desktop to play."),
            std::string::npos);

  // The installed tree, its modes and its entries.
  EXPECT_EQ(names_in(folder), (std::set<std::string>{"bin", "data", "res", "uninstall", "uninstall.txt"}));
  EXPECT_EQ(mode_of(folder + "/bin/kalmio"), 0755);
  EXPECT_EQ(mode_of(folder + "/uninstall"), 0755);
  EXPECT_EQ(names_in(folder + "/data"), std::set<std::string>{"data.dar"});
  EXPECT_EQ(names_in(folder + "/res"), (std::set<std::string>{"kalmio-256.png", "kalmio-48.png"}));
  EXPECT_EQ(e2e::read_file(folder + "/uninstall.txt"), folder + "/res\n" + folder + "/data/data.dar\n" + folder +
                                                           "/bin\n" + desktop + "/Kalmio.desktop\n" + menu + "\n");
  EXPECT_EQ(mode_of(desktop + "/Kalmio.desktop") & 0111, 0111);
  EXPECT_EQ(names_in(menu), (std::set<std::string>{"Kalmio.desktop", "Uninstall.desktop"}));
  for (const std::string &entry : {desktop + "/Kalmio.desktop", menu + "/Kalmio.desktop", menu + "/Uninstall.desktop"}) {
    Result valid = run("desktop-file-validate " + quote(entry));
    // Its one hint, that Education and Game are both main categories, is meant.
    EXPECT_EQ(valid.status, 0) << entry << "\n" << valid.output;
    EXPECT_EQ(valid.output.find("error:"), std::string::npos) << valid.output;
    EXPECT_EQ(valid.output.find("warning:"), std::string::npos) << valid.output;
  }

  // The game started as its desktop entry says: the splash shows, and the
  // game saves into the installed data folder.
  const std::string entry = e2e::read_file(desktop + "/Kalmio.desktop");
  const std::string program = exec_program(entry_value(entry, "Exec"));
  EXPECT_EQ(program, folder + "/bin/kalmio");
  EXPECT_EQ(entry_value(entry, "Path"), folder + "/bin");
  EXPECT_EQ(entry_value(entry, "Icon"), folder + "/res/kalmio-256.png");
  {
    e2e::XServer x;
    ASSERT_TRUE(x.ok());
    e2e::Game game(x, program);
    ASSERT_TRUE(game.wait_window());
    const e2e::Rgb panel_cream = {248, 244, 224};
    EXPECT_TRUE(e2e::wait_until(
        [&] { return e2e::screenshot(x, "installed_splash").count_near(300, 150, 400, 20, panel_cream) > 5000; }))
        << "the installed game shows its splash panel";
    e2e::click(x, 659 + 30, 444 + 15);  // the splash's Quit
    EXPECT_EQ(game.wait_exit(5000), 0);
  }
  EXPECT_TRUE(e2e::file_exists(folder + "/data/prefs"));
  EXPECT_TRUE(e2e::file_exists(folder + "/data/scores"));
  const std::string scores = e2e::read_file(folder + "/data/scores");

  // uninstall, started from another folder, leaves only what is not on the list.
  Result removed = uninstall(folder, "--yes");
  EXPECT_EQ(removed.status, 0);
  EXPECT_NE(removed.output.find(COMPLETE), std::string::npos) << removed.output;
  EXPECT_EQ(names_in(folder), (std::set<std::string>{"data", "uninstall", "uninstall.txt"}));
  EXPECT_EQ(names_in(folder + "/data"), (std::set<std::string>{"prefs", "scores"}));
  EXPECT_FALSE(e2e::file_exists(desktop + "/Kalmio.desktop"));
  EXPECT_FALSE(fs::exists(menu));
  EXPECT_TRUE(fs::is_directory(home + "/share/applications"));

  Result again = uninstall(folder, "--yes");
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.output.find(COMPLETE), std::string::npos);
  EXPECT_EQ(again.output.find("left alone"), std::string::npos) << again.output;
  EXPECT_EQ(names_in(folder), (std::set<std::string>{"data", "uninstall", "uninstall.txt"}));

  // A reinstall over the played install drops the preferences, keeps the scores.
  ASSERT_EQ(setup("--prefix " + quote(folder) + " --no-desktop --no-menu --yes").status, 0);
  EXPECT_FALSE(e2e::file_exists(folder + "/data/prefs"));
  EXPECT_EQ(e2e::read_file(folder + "/data/scores"), scores);
  EXPECT_EQ(e2e::read_file(folder + "/uninstall.txt"),
            folder + "/res\n" + folder + "/data/data.dar\n" + folder + "/bin\n");
}

TEST_F(SetupE2E, TerminalFrontEndsThroughAPipe) {
  // Folder, no desktop shortcut, menu entries, then Yes to creating the folder.
  Result installed = setup("", "~/Games/Kalmio\nn\ny\ny\n");
  ASSERT_EQ(installed.status, 0) << installed.output;
  for (const char *shown : {"Kalmio - Setup", "Install Directory [", "Disk /", "MB Free (OK)",
                            "That directory does not exist. Create it? [y/n]", "Copying files... 100%",
                            "Installation complete. Use the new menu entry to play."})
    EXPECT_NE(installed.output.find(shown), std::string::npos) << shown << "\n" << installed.output;
  const std::string folder = home + "/Games/Kalmio";
  EXPECT_TRUE(e2e::file_exists(folder + "/bin/kalmio"));
  EXPECT_FALSE(e2e::file_exists(desktop + "/Kalmio.desktop"));
  EXPECT_TRUE(e2e::file_exists(menu + "/Uninstall.desktop"));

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
  EXPECT_TRUE(e2e::file_exists(desktop + "/Kalmio.desktop"));
  EXPECT_FALSE(fs::exists(menu));
  EXPECT_EQ(e2e::read_file(folder + "/uninstall.txt"), folder + "/res\n" + folder + "/data/data.dar\n" + folder +
                                                           "/bin\n" + desktop + "/Kalmio.desktop\n");

  // The installed uninstaller's dialog: OK, then the closing message.
  e2e::Game uninstall_dialog(x, folder + "/uninstall", user);
  Windows windows(x, "Uninstall Kalmio");
  ASSERT_TRUE(windows.answer_next("uninstall_dialog", "Return"));
  ASSERT_TRUE(windows.answer_next("uninstall_closing_message", "Return"));
  EXPECT_EQ(uninstall_dialog.wait_exit(10000), 0) << uninstall_dialog.output();
  // output.txt is where the harness keeps the program's output.
  EXPECT_EQ(names_in(folder), (std::set<std::string>{"data", "output.txt", "uninstall", "uninstall.txt"}));
  EXPECT_FALSE(e2e::file_exists(desktop + "/Kalmio.desktop"));
}
