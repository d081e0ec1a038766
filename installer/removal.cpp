#include "installer/removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "installer/paths.h"

namespace {

bool clean_absolute(const std::string &line) {
  if (line.empty() || line[0] != '/' || line.size() >= PATH_MAX) return false;
  for (unsigned char c : line)
    if (c < 32 || c == 127) return false;
  size_t start = 1;
  while (start <= line.size()) {
    size_t end = line.find('/', start);
    if (end == std::string::npos) end = line.size();
    std::string part = line.substr(start, end - start);
    if (part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// The root, the home folder and every folder holding it.
bool is_home_or_above(const std::string &path, const std::string &home) {
  return path == "/" || path_within(home, path);
}

std::string last_part(const std::string &path) { return path.substr(path.rfind('/') + 1); }

void remove_at(int dir_fd, const char *name) {
  struct stat st;
  if (fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    unlinkat(dir_fd, name, 0);
    return;
  }
  int fd = openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  DIR *dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return;
  }
  std::vector<std::string> children;
  while (dirent *entry = readdir(dir))
    if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) children.push_back(entry->d_name);
  for (const std::string &child : children) remove_at(dirfd(dir), child.c_str());
  closedir(dir);
  unlinkat(dir_fd, name, AT_REMOVEDIR);
}

}  // namespace

std::string removal_target(const std::string &line, const RemovalPlaces &places) {
  if (!clean_absolute(line)) return "";
  std::string path = folder_from_text(line, "");  // drops repeated and trailing slashes
  if (path == "/") return "";
  size_t slash = path.rfind('/');
  char resolved[PATH_MAX];
  if (!realpath(slash == 0 ? "/" : path.substr(0, slash).c_str(), resolved)) return "";
  std::string parent = resolved;
  std::string target = (parent == "/" ? "" : parent) + path.substr(slash);
  if (is_home_or_above(target, places.home)) return "";

  const std::string &install = places.install_folder;
  if (!is_home_or_above(install, places.home) && path_within(target, install) && target != install) return target;
  struct stat st;
  bool is_folder = lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  if (last_part(target) == "Kalmio.desktop" && parent == places.desktop && !is_folder) return target;
  if (last_part(target) == "kalmio" && last_part(parent) == "applications") return target;
  return "";
}

void remove_tree(const std::string &path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return;
  std::string parent = slash == 0 ? "/" : path.substr(0, slash);
  int fd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  remove_at(fd, path.c_str() + slash + 1);
  close(fd);
}
