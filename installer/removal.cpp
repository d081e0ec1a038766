/*
 * Decides which listed paths may go and deletes them in an order that lets folders empty out.
 * remove_listed passes each non-empty line to removal_target, which checks the text, resolves the
 * parent folder and compares the result with the install folder and its entries; remove_paths then
 * gets the accepted targets together. Nothing is deleted recursively, since rmdir fails on a
 * folder that still holds something.
 */
#include "installer/removal.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "installer/paths.h"
#include "installer/shortcuts.h"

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
    // folder_from_text would fold ".." textually, which can differ from where the path really
    // leads through a link, so such a line is refused beforehand.
    if (part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// The root, the home folder and every folder holding it.
bool is_home_or_above(const std::string &path, const std::string &home) {
  return path == "/" || path_within(home, path);
}

bool is_entry_of(const std::string &target, const RemovalPlaces &places) {
  const std::string id = install_id(places.install_folder);
  return target == places.desktop + "/" + game_entry_name(id) || target == places.menu ||
         target == places.menu + "/" + game_entry_name(id) || target == places.menu + "/" + uninstall_entry_name(id);
}

size_t depth(const std::string &path) { return size_t(std::count(path.begin(), path.end(), '/')); }

}  // namespace

std::string removal_target(const std::string &line, const RemovalPlaces &places) {
  if (!clean_absolute(line)) return "";
  std::string path = folder_from_text(line, "");  // drops repeated and trailing slashes
  if (path == "/") return "";
  size_t slash = path.rfind('/');
  char resolved[PATH_MAX];
  if (!realpath(slash == 0 ? "/" : path.substr(0, slash).c_str(), resolved)) return "";
  std::string parent = resolved;
  // Just the parent is resolved, so a link named by the line is itself the target. If /k/data
  // links to /etc, "/k/data/x" becomes "/etc/x" and falls outside the install folder /k.
  std::string target = (parent == "/" ? "" : parent) + path.substr(slash);
  if (is_home_or_above(target, places.home)) return "";

  const std::string &install = places.install_folder;
  if (!is_home_or_above(install, places.home) && path_within(target, install) && target != install) return target;
  if (is_entry_of(target, places)) return target;
  return "";
}

void remove_paths(const std::vector<std::string> &paths, RemovalReport &report) {
  std::vector<std::string> folders;
  for (const std::string &path : paths) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) report.left.emplace_back(path, strerror(errno));
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      // Without this test a folder listed twice that cannot be removed would be reported twice.
      if (std::find(folders.begin(), folders.end(), path) == folders.end()) folders.push_back(path);
    } else if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) {
      if (unlink(path.c_str()) != 0 && errno != ENOENT) report.left.emplace_back(path, strerror(errno));
    } else {
      report.left.emplace_back(path, "not a file or folder setup makes");
    }
  }
  // A child has more slashes than its parent, so /k/a/b (3) is tried before /k/a (2), which may be
  // empty by then.
  std::stable_sort(folders.begin(), folders.end(),
                   [](const std::string &a, const std::string &b) { return depth(a) > depth(b); });
  for (const std::string &folder : folders) {
    if (rmdir(folder.c_str()) == 0 || errno == ENOENT) continue;
    if (errno == ENOTEMPTY || errno == EEXIST) report.left.emplace_back(folder, "it holds files setup did not make");
    else report.left.emplace_back(folder, strerror(errno));
  }
}

RemovalReport remove_listed(const std::vector<std::string> &lines, const RemovalPlaces &places) {
  RemovalReport report;
  std::vector<std::string> targets;
  for (const std::string &line : lines) {
    if (line.empty()) continue;
    std::string target = removal_target(line, places);
    if (!target.empty()) {
      targets.push_back(target);
      continue;
    }
    struct stat st;
    // After an earlier run a line's parent may be gone, which makes realpath fail and the guard
    // refuse it; lstat tells that case from a line that still names something.
    if (line[0] == '/' && lstat(line.c_str(), &st) != 0 && errno == ENOENT) continue;
    report.refused.push_back(line);
  }
  // Removal waits until the whole list is resolved, because deleting a link early could break the
  // parent path of a later line.
  remove_paths(targets, report);
  return report;
}
