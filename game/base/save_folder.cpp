// Where the player's own files live, decided once at start-up.
#include "game/base/save_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "game/base/text.h"

namespace {

const char *const BESIDE_FOLDER = "../data";
const char *const BESIDE_ERROR_LOG = "errorlog.log";

// Set by save_folder_init; an empty place means the files stay beside the program.
SavePlace current = {SAVES_BESIDE_PROGRAM, nullptr, nullptr};

bool is_absolute(const char *path) { return path && path[0] == '/'; }

// Package managers install under /usr, which nothing writes while a program runs.
bool under_usr(const char *folder) {
  return std::strncmp(folder, "/usr/", 5) == 0 || std::strcmp(folder, "/usr") == 0;
}

int place_beside(SavePlace *place) {
  place->layout = SAVES_BESIDE_PROGRAM;
  if (text_copy(&place->folder, BESIDE_FOLDER) < 0 || text_copy(&place->error_log, BESIDE_ERROR_LOG) < 0) return -1;
  return 1;
}

// The player's home: $HOME when it is an absolute path, else the password file's.
const char *home_folder() {
  const char *home = std::getenv("HOME");
  if (is_absolute(home)) return home;
  struct passwd *entry = ::getpwuid(::getuid());
  return entry && is_absolute(entry->pw_dir) ? entry->pw_dir : nullptr;
}

}  // namespace

int save_place_decide(const SaveFacts *facts, SavePlace *place) {
  *place = SavePlace{};
  bool shared_copy = !facts->data_folder_writable || under_usr(facts->program_folder);
  // A relative XDG_DATA_HOME is invalid and ignored, as the XDG rules say.
  bool xdg_usable = is_absolute(facts->xdg_data_home);
  int result;
  if (!shared_copy || (!xdg_usable && !is_absolute(facts->home))) {
    result = place_beside(place);
  } else {
    place->layout = SAVES_PER_USER;
    result = xdg_usable ? text_format(&place->folder, "%s/kalmio", facts->xdg_data_home)
                        : text_format(&place->folder, "%s/.local/share/kalmio", facts->home);
    if (result >= 0) result = text_format(&place->error_log, "%s/errorlog.log", place->folder);
  }
  if (result < 0) {
    save_place_free(place);
    return -1;
  }
  return 1;
}

void save_place_free(SavePlace *place) {
  std::free(place->folder);
  std::free(place->error_log);
  *place = SavePlace{};
}

int save_folder_init() {
  char program[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
  program[length > 0 ? length : 0] = '\0';
  if (char *slash = std::strrchr(program, '/')) *slash = '\0';

  char *data = nullptr;
  if (text_format(&data, "%s/%s", program, BESIDE_FOLDER) < 0) return -1;
  SaveFacts facts = {program, ::access(data, W_OK | X_OK) == 0, std::getenv("XDG_DATA_HOME"), home_folder()};
  std::free(data);

  SavePlace place;
  if (save_place_decide(&facts, &place) < 0) return -1;
  save_place_free(&current);
  current = place;
  return 1;
}

const char *save_folder() { return current.folder ? current.folder : BESIDE_FOLDER; }
const char *save_folder_error_log() { return current.error_log ? current.error_log : BESIDE_ERROR_LOG; }
SaveLayout save_folder_layout() { return current.folder ? current.layout : SAVES_BESIDE_PROGRAM; }

int save_folder_make() {
  if (save_folder_layout() != SAVES_PER_USER) return 1;
  char *path = nullptr;
  if (text_copy(&path, current.folder) < 0) {
    errno = ENOMEM;
    return -1;
  }
  // Each component in turn, so missing parents get the same private mode.
  int result = 1;
  for (char *slash = path + 1;; ++slash) {
    bool end = *slash == '\0';
    if (!end && *slash != '/') continue;
    *slash = '\0';
    if (::mkdir(path, 0700) != 0 && errno != EEXIST) {
      result = -1;
      break;
    }
    if (end) break;
    *slash = '/';
  }
  // mkdir also says EEXIST for a file of the folder's name.
  struct stat info;
  if (result == 1 && ::stat(path, &info) != 0) result = -1;
  if (result == 1 && !S_ISDIR(info.st_mode)) {
    errno = ENOTDIR;
    result = -1;
  }
  int saved_errno = errno;
  std::free(path);
  errno = saved_errno;
  return result;
}
