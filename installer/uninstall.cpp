#include "installer/uninstall.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "installer/paths.h"
#include "installer/uninstall_list.h"

RemovalPlaces uninstall_places(const std::string &install_folder) {
  UserPlaces user = user_places_find();
  return {real_path_of(install_folder), real_path_of(user.home), real_path_of(user.desktop)};
}

std::string uninstall_closing_message(const std::vector<std::string> &refused) {
  std::string message = UNINSTALL_COMPLETE_MESSAGE;
  if (refused.empty()) return message;
  message += "\n\nThese lines of " + std::string(UNINSTALL_LIST_NAME) +
             " were left alone because they name something Kalmio's setup does not make:";
  for (const std::string &line : refused) {
    const size_t shown = 200;
    message += "\n" + (line.size() > shown ? line.substr(0, shown) + "..." : line);
  }
  return message;
}

void uninstall_run(const RemovalPlaces &places, Ui &ui) {
  std::vector<std::string> lines;
  if (!uninstall_list_read(places.install_folder + "/" + UNINSTALL_LIST_NAME, lines)) {
    ui.inform("Couldn't open uninstall info file.");
    return;
  }
  // No folder being removed stays in use as the working folder; removal uses absolute paths.
  if (chdir("/") != 0) std::perror("uninstall: can't leave the install folder");
  std::vector<std::string> refused;
  for (const std::string &line : lines) {
    if (line.empty()) continue;
    std::string target = removal_target(line, places);
    if (!target.empty()) {
      remove_tree(target);
      continue;
    }
    // An absolute line naming nothing (a second run) has nothing to guard against.
    struct stat st;
    if (line[0] == '/' && lstat(line.c_str(), &st) != 0 && errno == ENOENT) continue;
    refused.push_back(line);
  }
  ui.inform(uninstall_closing_message(refused));
}
