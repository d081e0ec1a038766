// Removing what an uninstall list names. The list is a plain text file that
// anyone may have edited, so each line passes a guard first, and then only
// what setup itself makes is removed: files and links (never what a link
// points to), and folders only once they are empty.
#pragma once
#include <string>
#include <utility>
#include <vector>

// Where removal may act. Paths are real paths (no links), without a
// trailing slash.
struct RemovalPlaces {
  std::string install_folder;  // the folder holding the uninstall program
  std::string home;
  std::string desktop;         // the user's desktop folder
  std::string menu;            // $XDG_DATA_HOME/applications/kalmio
};

// The real path a list line may remove, or "" when the line is refused. A
// line passes when it is absolute, has no "." or ".." part and no control
// character, fits in PATH_MAX, and, with its parent folders resolved (the
// last part itself is never followed), lies inside the install folder or is
// exactly one of the entries setup writes for this install folder: its
// desktop shortcut, the menu folder or one of its two menu entries. Never the
// root, the home folder or a folder holding it; nothing inside the install
// folder when the install folder is one of those.
std::string removal_target(const std::string &line, const RemovalPlaces &places);

// What a removal left in place, each with the reason.
struct RemovalReport {
  std::vector<std::string> refused;                        // lines the guard refused
  std::vector<std::pair<std::string, std::string>> left;   // path, why it stays
};

// Removes the paths: regular files and links first, in order, then folders
// that are empty by then, deepest first. Anything else (a folder still
// holding something, a device, a FIFO) stays and is added to the report's
// `left`; a path that no longer exists is nothing to do.
void remove_paths(const std::vector<std::string> &paths, RemovalReport &report);

// The lines of a list through the guard, then remove_paths on what passed.
// A refused line that names nothing at all is not reported (a second run).
RemovalReport remove_listed(const std::vector<std::string> &lines, const RemovalPlaces &places);
