// The Debian package for real: built from this build tree, installed with
// dpkg into the machine's /usr, played by two accounts under their own X
// servers, then removed. Needs root and a machine that may be changed, so it
// is only registered when the build is configured as root.
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/e2e/puzzle_flow.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned char SCRAMBLE = 0x4B;

// The output of a shell command run as root, or "" when it fails.
std::string shell(const std::string &command, int *status = nullptr) {
  std::string text;
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return text;
  char block[4096];
  size_t n;
  while ((n = fread(block, 1, sizeof block, pipe)) > 0) text.append(block, n);
  int result = pclose(pipe);
  if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return text;
}

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// A player account; made when the machine does not have it yet.
struct Player {
  std::string user, name;
  uid_t uid = 0;
  gid_t gid = 0;
  std::string home;
  std::string saves() const { return home + "/.local/share/kalmio"; }
};

bool ensure_player(Player &player) {
  if (!getpwnam(player.user.c_str()) &&
      std::system(("useradd --create-home --shell /bin/sh " + player.user + " >/dev/null 2>&1").c_str()) != 0)
    return false;
  struct passwd *entry = getpwnam(player.user.c_str());
  if (!entry) return false;
  player.uid = entry->pw_uid;
  player.gid = entry->pw_gid;
  player.home = entry->pw_dir;
  std::error_code ignored;
  fs::remove_all(player.saves(), ignored);  // a fresh start, whatever an earlier run left
  return fs::is_directory(player.home);
}

// The preferences file starts with marker 1 and the scrambled last name.
std::string stored_name_start(const std::string &name) {
  std::string bytes = {0, 0, 0, 1, 0, 0, 0, static_cast<char>(name.size())};
  for (char c : name) bytes += static_cast<char>(static_cast<unsigned char>(c) + SCRAMBLE);
  return bytes;
}

// A folder for the test's own files that the players can read (their games'
// start script, the sanitizer's suppressions), removed at the end.
class SharedFolder {
 public:
  SharedFolder() {
    char pattern[] = "/tmp/kalmio-package-XXXXXX";
    if (mkdtemp(pattern)) path_ = pattern;
    if (!path_.empty()) chmod(path_.c_str(), 0755);
  }
  ~SharedFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const std::string &path() const { return path_; }

 private:
  std::string path_;
};

// The environment a player's game gets: their own home and name, no XDG
// folder of root's, and suppressions the sanitizer build can read as them.
std::vector<std::string> player_env(const Player &player, const SharedFolder &shared) {
  std::vector<std::string> env = {"HOME=" + player.home, "USER=" + player.user, "LOGNAME=" + player.user,
                                  "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XAUTHORITY"};
  const char *lsan = std::getenv("LSAN_OPTIONS");
  const char *at = lsan ? std::strstr(lsan, "suppressions=") : nullptr;
  if (at) {
    std::string from(at + std::strlen("suppressions="));
    from = from.substr(0, from.find(':'));
    std::string to = shared.path() + "/lsan.supp";
    std::error_code ignored;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ignored);
    chmod(to.c_str(), 0644);
    env.push_back("LSAN_OPTIONS=suppressions=" + to + ":print_suppressions=0");
  }
  return env;
}

// Starts the installed game as the player under its own X server, goes from
// the splash screen to the title, enters the name and ends it with SIGTERM,
// which saves the normal way.
void play_as(const Player &player, const SharedFolder &shared) {
  SCOPED_TRACE(player.user);
  std::string script = shared.path() + "/play_as_" + player.user;
  std::ofstream(script) << "#!/bin/sh\nexec setpriv --reuid=" << player.uid << " --regid=" << player.gid
                        << " --init-groups -- /usr/games/kalmio --window\n";
  chmod(script.c_str(), 0755);

  e2e::XServer x;
  ASSERT_TRUE(x.ok());
  e2e::Game game(x, script, player_env(player, shared));
  ASSERT_TRUE(game.wait_window()) << game.output();
  ASSERT_TRUE(e2e::press_splash_button(x, e2e::SPLASH_LOWER_X, e2e::SPLASH_LOWER_Y));
  ASSERT_TRUE(e2e::wait_until([&] { return e2e::title_shown(x); }, 5000));
  e2e::screenshot(x, "package_title_" + player.user);
  e2e::click(x, 795 - 40, 580 - 4 * 36 + 18);  // the title's Name button
  e2e::move(x, 320, 560);
  e2e::sleep_ms(1000);
  for (char c : player.name) e2e::key(x, std::string(1, c));
  e2e::key(x, "Return");
  e2e::sleep_ms(500);
  e2e::screenshot(x, "package_named_" + player.user);
  ASSERT_TRUE(game.signal(SIGTERM));
  EXPECT_EQ(game.wait_exit(10000), 0) << game.output();

  std::string prefs = e2e::read_file(player.saves() + "/prefs");
  EXPECT_EQ(prefs.substr(0, 8 + player.name.size()), stored_name_start(player.name));
  std::string help = shell("env -u XDG_DATA_HOME HOME=" + player.home + " setpriv --reuid=" +
                           std::to_string(player.uid) + " --regid=" + std::to_string(player.gid) +
                           " --init-groups -- /usr/games/kalmio --help");
  EXPECT_NE(help.find("Names and scores are saved in " + player.saves() + "\n"), std::string::npos) << help;
  struct stat info;
  ASSERT_EQ(stat(player.saves().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u) << "a player's folder is theirs alone";
  EXPECT_EQ(info.st_uid, player.uid);
}

TEST(PackageE2E, InstallsPlaysForTwoAccountsAndRemovesCleanly) {
  const char *package_script = KALMIO_SOURCE_DIR "/scripts/package.sh";
  int status = -1;
  std::string deb = shell("bash " + std::string(package_script) + " " KALMIO_BUILD_DIR " 2>&1", &status);
  ASSERT_EQ(status, 0) << deb;
  deb = deb.substr(0, deb.find('\n'));

  std::string installed = shell("dpkg -i " + deb + " 2>&1", &status);
  ASSERT_EQ(status, 0) << installed;
  std::vector<std::string> package_paths = lines_of(shell("dpkg -L kalmio"));
  ASSERT_FALSE(package_paths.empty());
  EXPECT_TRUE(fs::exists("/usr/games/kalmio"));

  Player players[2] = {{"kalmio-ann", "ann", 0, 0, ""}, {"kalmio-bob", "bob", 0, 0, ""}};
  for (Player &player : players) ASSERT_TRUE(ensure_player(player)) << player.user;

  SharedFolder shared;
  ASSERT_FALSE(shared.path().empty());
  std::string since = shared.path() + "/installed";
  std::ofstream(since) << "";
  e2e::sleep_ms(1100);  // modification times have one-second steps on some file systems
  for (const Player &player : players) play_as(player, shared);

  // Nothing the games wrote lands under /usr: no file of a player's there,
  // nothing changed in the installed folders.
  EXPECT_EQ(shell("find /usr -xdev \\( -user " + std::to_string(players[0].uid) + " -o -user " +
                  std::to_string(players[1].uid) + " \\) 2>/dev/null"),
            "");
  EXPECT_EQ(shell("find /usr/lib/kalmio /usr/share/games/kalmio /usr/games -newer " + since), "");

  std::string removed = shell("dpkg -r kalmio 2>&1", &status);
  ASSERT_EQ(status, 0) << removed;
  // What stays of the package's list is only folders other packages own or
  // fill: the shared ones such as /usr/share/applications.
  std::vector<std::string> remaining;
  std::string listed;
  for (const std::string &path : package_paths) {
    if (!fs::exists(fs::symlink_status(path))) continue;
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(path))) << path << " left behind by the removal";
    remaining.push_back(path);
    listed += " " + path;
  }
  std::set<std::string> owned_by_others;
  for (const std::string &line : lines_of(shell("dpkg -S" + listed + " 2>/dev/null")))
    owned_by_others.insert(line.substr(line.find(": ") + 2));
  for (const std::string &path : remaining)
    EXPECT_TRUE(owned_by_others.count(path) || !fs::is_empty(path)) << path << " left behind by the removal";
  for (const Player &player : players) {
    std::string prefs = e2e::read_file(player.saves() + "/prefs");
    EXPECT_EQ(prefs.substr(0, 8 + player.name.size()), stored_name_start(player.name))
        << "the players' saves stay: " << player.user;
  }
}

}  // namespace
