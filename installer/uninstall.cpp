/*
 * Turns one uninstall into a single pass: the list file becomes lines, remove_listed works through
 * them, and its report becomes the closing text handed to the Ui. uninstall_places builds the
 * resolved folders that uninstall_run takes.
 */
#include "installer/uninstall.h"

#include <unistd.h>

#include <cstdio>

#include "installer/paths.h"
#include "installer/uninstall_list.h"

namespace {

// A line as shown: long ones are cut, their end is no help to the reader.
std::string shown(const std::string &line) {
  // Counted in bytes: a line of 201 bytes is shown as its first 200 and three dots.
  const size_t most = 200;
  return line.size() > most ? line.substr(0, most) + "..." : line;
}

// With 23 items this adds "and 3 more", with exactly 20 nothing. The test also keeps the unsigned
// subtraction from wrapping.
void add_more(std::string &message, size_t count) {
  if (count > UNINSTALL_SHOWN_ITEMS) message += "\nand " + std::to_string(count - UNINSTALL_SHOWN_ITEMS) + " more";
}

}  // namespace

RemovalPlaces uninstall_places(const std::string &install_folder) {
  UserPlaces user = user_places_find();
  // Filled by position, so this order must match that of RemovalPlaces.
  return {real_path_of(install_folder), real_path_of(user.home), real_path_of(user.desktop), real_path_of(user.menu)};
}

std::string uninstall_closing_message(const RemovalReport &report) {
  std::string message = UNINSTALL_COMPLETE_MESSAGE;
  if (!report.left.empty()) {
    message += "\n\nThese were left in place:";
    for (size_t i = 0; i < report.left.size() && i < UNINSTALL_SHOWN_ITEMS; ++i)
      message += "\n" + shown(report.left[i].first) + " (" + report.left[i].second + ")";
    add_more(message, report.left.size());
  }
  if (!report.refused.empty()) {
    message += "\n\nThese lines of " + std::string(UNINSTALL_LIST_NAME) +
               " were left alone because they name something Kalmio's setup does not make:";
    for (size_t i = 0; i < report.refused.size() && i < UNINSTALL_SHOWN_ITEMS; ++i)
      message += "\n" + shown(report.refused[i]);
    add_more(message, report.refused.size());
  }
  return message;
}

bool uninstall_run(const RemovalPlaces &places, Ui &ui) {
  std::vector<std::string> lines;
  // An empty string means success here; any other text is the message to show.
  std::string unreadable = uninstall_list_read(places.install_folder + "/" + UNINSTALL_LIST_NAME, lines);
  if (!unreadable.empty()) {
    ui.error(unreadable);
    return false;
  }
  // No folder being removed stays in use as the working folder; removal uses absolute paths.
  if (chdir("/") != 0) std::perror("uninstall: can't leave the install folder");
  ui.inform(uninstall_closing_message(remove_listed(lines, places)));
  // Items left or refused still count as a completed run; only an unusable list gives false.
  return true;
}
