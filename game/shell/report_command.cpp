// The report commands: find the history, write the page, hand it to the desktop.
#include "game/shell/report_command.h"

#include <limits.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

#include "game/base/save_folder.h"
#include "game/puzzle/puzzle_table.h"
#include "game/records/history.h"
#include "game/records/prefs.h"
#include "game/report/report.h"
#include "game/shell/game.h"

namespace {

constexpr const char REPORT_FILE_NAME[] = "kalmio-report.html";

bool is_folder(const std::string &path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The path as seen from the current folder, so that entering the program's
// own folder does not move it.
std::string absolute_path(const char *path) {
  char here[PATH_MAX];
  if (path[0] == '/' || !getcwd(here, sizeof here)) return path;
  return std::string(here) + "/" + path;
}

// The page for every game in the data folder's history files, oldest first.
bool make_page(std::string *page) {
  if (game_enter_own_folder() < 0) fprintf(stderr, "kalmio: could not find the program's own folder\n");
  // The history lies where this player's saves do (beside the program, or in
  // their own data folder for a system install).
  if (save_folder_init() < 0) {
    fprintf(stderr, "kalmio: out of memory\n");
    return false;
  }
  char *folder = nullptr;
  if (data_folder(&folder) < 0) {
    fprintf(stderr, "kalmio: out of memory\n");
    return false;
  }
  // Messages name the files the way a person finds them from anywhere.
  char *found = realpath(folder, nullptr);
  std::string history_folder = found ? found : folder;
  std::free(found);
  std::free(folder);
  std::string earlier = history_folder + "/" + HISTORY_EARLIER_FILE;
  std::string current = history_folder + "/" + HISTORY_FILE;
  ReportPuzzle puzzles[PUZZLE_COUNT];
  for (int row = 0; row < PUZZLE_COUNT; ++row) {
    int puzzle = PUZZLE_LIST_ORDER[row];
    puzzles[row] = {puzzle_name(puzzle), puzzle_time_limit(puzzle, PUZZLE_LIMIT_COUNT - 1)};
  }
  Report *report = report_create(puzzles, PUZZLE_COUNT);
  bool ok = true;
  for (const std::string &path : {earlier, current}) {
    if (report_read_history(report, path.c_str()) < 0) {
      fprintf(stderr, "kalmio: could not read the game history %s\n", path.c_str());
      ok = false;
    }
  }
  if (ok) *page = report_html(report, time(nullptr));
  report_free(report);
  return ok;
}

bool write_page(const std::string &path, const std::string &page) {
  FILE *file = path == "-" ? stdout : fopen(path.c_str(), "w");
  bool ok = file && fwrite(page.data(), 1, page.size(), file) == page.size();
  ok = (file == stdout ? fflush(file) == 0 : file && fclose(file) == 0) && ok;
  if (!ok) fprintf(stderr, "kalmio: could not write the report %s: %s\n", path.c_str(), strerror(errno));
  return ok;
}

// Runs the program with its arguments (no shell) and returns what it printed
// on standard output, or -1 when it could not run or failed.
int run_program(const char *const argv[], std::string *output) {
  int pipe_ends[2] = {-1, -1};
  if (output && pipe(pipe_ends) < 0) return -1;
  pid_t child = fork();
  if (child < 0) {
    if (output) close(pipe_ends[0]), close(pipe_ends[1]);
    return -1;
  }
  if (child == 0) {
    if (output) {
      dup2(pipe_ends[1], STDOUT_FILENO);
      close(pipe_ends[0]);
      close(pipe_ends[1]);
    }
    execvp(argv[0], const_cast<char *const *>(argv));
    _exit(127);
  }
  if (output) {
    close(pipe_ends[1]);
    char block[512];
    ssize_t n;
    while ((n = read(pipe_ends[0], block, sizeof block)) > 0 || (n < 0 && errno == EINTR))
      if (n > 0) output->append(block, size_t(n));
    close(pipe_ends[0]);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" (or an absolute path) from user-dirs.dirs.
std::string documents_from_user_dirs(const std::string &home) {
  const char *config = getenv("XDG_CONFIG_HOME");
  std::string path = (config && config[0] == '/' ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
  std::ifstream file(path);
  std::string line;
  const std::string key = "XDG_DOCUMENTS_DIR=\"";
  while (std::getline(file, line)) {
    if (line.compare(0, key.size(), key) != 0) continue;
    size_t end = line.rfind('"');
    if (end <= key.size()) return "";
    std::string value = line.substr(key.size(), end - key.size());
    if (value.compare(0, 5, "$HOME") == 0) return home + value.substr(5);
    return value[0] == '/' ? value : "";
  }
  return "";
}

}  // namespace

std::string report_documents_folder() {
  const char *home_env = getenv("HOME");
  std::string home = home_env ? home_env : "";
  std::string folder;
  const char *const ask[] = {"xdg-user-dir", "DOCUMENTS", nullptr};
  if (run_program(ask, &folder) == 0) {
    while (!folder.empty() && (folder.back() == '\n' || folder.back() == '/')) folder.pop_back();
    if (is_folder(folder)) return folder;
  }
  folder = documents_from_user_dirs(home);
  if (is_folder(folder)) return folder;
  return home;
}

int report_command_write(const char *file) {
  std::string path = strcmp(file, "-") == 0 ? std::string("-") : absolute_path(file);
  std::string page;
  if (!make_page(&page) || !write_page(path, page)) return 1;
  if (path != "-") printf("kalmio: the progress report is in %s\n", path.c_str());
  return 0;
}

int report_command_open() {
  std::string folder = report_documents_folder();
  if (folder.empty()) {
    fprintf(stderr, "kalmio: no documents folder and no HOME to write the report into\n");
    return 1;
  }
  std::string path = folder + "/" + REPORT_FILE_NAME;
  std::string page;
  if (!make_page(&page) || !write_page(path, page)) return 1;
  const char *const open[] = {"xdg-open", path.c_str(), nullptr};
  if (run_program(open, nullptr) < 0) {
    fprintf(stderr, "kalmio: could not open %s with xdg-open; open it in a web browser\n", path.c_str());
    return 1;
  }
  return 0;
}
