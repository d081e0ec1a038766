/*
 * Works out the user's folders and does the path arithmetic and small disk operations behind an
 * install. Environment values and the output of xdg-user-dir pass through folder_from_text, which
 * turns text into an absolute path or "". That cleaning is purely textual; real_path_of is the
 * step that consults the disk, and folder_refusal compares paths in both forms. Creating folders
 * and writing files report failure as false.
 */
#include "installer/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

extern char **environ;

namespace {

std::string env_or(const char *name, const std::string &fallback) {
  const char *value = getenv(name);
  return value && *value ? value : fallback;
}

bool has_control_character(const std::string &text) {
  for (unsigned char c : text)
    if (c < 32 || c == 127) return true;
  return false;
}

// The first line `xdg-user-dir DESKTOP` prints, or "" when it cannot run.
std::string xdg_desktop_dir() {
  int fds[2];
  if (pipe(fds) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char tool[] = "xdg-user-dir", which[] = "DESKTOP";
  char *argv[] = {tool, which, nullptr};
  pid_t pid = -1;
  int spawned = posix_spawnp(&pid, tool, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end must be closed before reading: while it stays open, read
  // never reports end of file and the loop below would hang. Reading goes on past the first line
  // so that the child can finish writing before waitpid collects it.
  close(fds[1]);
  std::string out;
  char buffer[512];
  ssize_t n;
  while (spawned == 0 && (n = read(fds[0], buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    out.append(buffer, size_t(n));
  }
  close(fds[0]);
  int status = 0;
  // A tool that was never started leaves no child to wait for, so that test comes first.
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
  out = out.substr(0, out.find('\n'));
  return folder_from_text(out, "");
}

std::vector<std::string> split_components(const std::string &path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    // Empty pieces between slashes are skipped: "/a//b/" gives "a" and "b".
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

UserPlaces user_places_find() {
  UserPlaces places;
  places.home = folder_from_text(env_or("HOME", "/"), "");
  places.desktop = xdg_desktop_dir();
  if (places.desktop.empty()) places.desktop = places.home + "/Desktop";
  // A relative XDG_DATA_HOME comes back as "" and gets the default, just like an unset one.
  std::string data_home = folder_from_text(env_or("XDG_DATA_HOME", ""), "");
  if (data_home.empty()) data_home = places.home + "/.local/share";
  places.menu = data_home + "/applications/kalmio";
  return places;
}

std::string default_install_folder(const std::string &home) { return home + "/Games/Kalmio"; }

std::string self_folder() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  if (length <= 0 || size_t(length) >= sizeof path) return "";  // a cut path names another folder
  // readlink adds no terminating zero, so the length it returned must bound the string.
  std::string exe(path, size_t(length));
  size_t slash = exe.rfind('/');
  return slash == 0 ? "/" : exe.substr(0, slash);
}

std::string folder_from_text(const std::string &text, const std::string &home) {
  if (has_control_character(text)) return "";
  std::string path = text;
  if (path == "~" || path.compare(0, 2, "~/") == 0) {
    if (home.empty()) return "";
    path = home + path.substr(1);
  }
  if (path.empty() || path[0] != '/') return "";
  std::vector<std::string> clean;
  for (const std::string &part : split_components(path)) {
    if (part == ".") continue;
    if (part == "..") {
      // "/a/b/../c" becomes "/a/c", and "/../x" becomes "/x" because ".." at the root has nothing
      // to drop.
      if (!clean.empty()) clean.pop_back();
      continue;
    }
    clean.push_back(part);
  }
  std::string result;
  for (const std::string &part : clean) result += "/" + part;
  return result.empty() ? "/" : result;
}

std::string folder_after_browse(const std::string &chosen) {
  if (!chosen.empty() && chosen.back() == '/') return chosen + "Kalmio";
  return chosen + "/Kalmio";
}

bool path_within(const std::string &path, const std::string &folder) {
  if (folder == "/") return !path.empty() && path[0] == '/';
  // The slash test after the prefix keeps "/data/app2" from counting as inside "/data/app".
  return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                            path[folder.size()] == '/');
}

std::string real_path_of(const std::string &path) {
  // If /a/link leads to /b, "/a/link/new/x" fails to resolve twice, which moves "/x" and then
  // "/new" into the tail; /a/link then resolves and the result is "/b/new/x".
  std::string head = path, tail;
  while (true) {
    char resolved[PATH_MAX];
    if (realpath(head.c_str(), resolved)) {
      std::string base = resolved;
      if (tail.empty()) return base;
      return base == "/" ? tail : base + tail;
    }
    size_t slash = head.rfind('/');
    if (slash == std::string::npos) return path;
    tail = head.substr(slash) + tail;
    head = slash == 0 ? "/" : head.substr(0, slash);
  }
}

std::string folder_refusal(const std::string &folder, const std::string &home, const std::string &medium) {
  const std::string real = real_path_of(folder);
  const std::string real_home = real_path_of(home);
  // The home folder is tested both resolved and as given. If /home/u is a link to /data/u, the
  // real home lies outside /home, yet the textual test still refuses /home.
  if (real == "/" || path_within(real_home, real) || path_within(home, folder))
    return "Kalmio needs a folder of its own: it can't be installed into the root folder, your home folder "
           "or a folder that holds your home folder.";
  if (!medium.empty() && path_within(real, real_path_of(medium)))
    return "Kalmio can't be installed into the folder it is being installed from.";
  return "";
}

bool folder_create(const std::string &folder, std::vector<std::string> *created) {
  if (path_is_directory(folder)) return true;
  size_t slash = folder.rfind('/');
  if (slash == std::string::npos) return false;
  // The recursion ends at the nearest existing ancestor. Folders made before a failure stay in
  // `created`, so the caller can still tell what was added.
  if (slash > 0 && !folder_create(folder.substr(0, slash), created)) return false;
  if (mkdir(folder.c_str(), 0755) == 0) {
    if (created) created->push_back(folder);
    return true;
  }
  // Another process may have made the folder since the first test; that is a success, but the
  // folder is not listed as created.
  return errno == EEXIST && path_is_directory(folder);
}

bool folder_is_empty(const std::string &folder) {
  DIR *dir = opendir(folder.c_str());
  if (!dir) return false;
  bool empty = true;
  while (dirent *entry = readdir(dir))
    if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) empty = false;
  closedir(dir);
  return empty;
}

bool file_write_replacing(const std::string &path, const std::string &text, int mode) {
  std::string temporary = path + ".new";
  // A temporary file left by an interrupted run would make O_EXCL fail, so it is removed first.
  unlink(temporary.c_str());
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
  // A short write or a failing close counts as failure, and close stands first so that it runs
  // even after a failed write.
  ok = close(fd) == 0 && ok;
  if (ok && rename(temporary.c_str(), path.c_str()) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

bool path_is_directory(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool path_exists(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}
