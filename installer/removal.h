// Removing what an uninstall list names. The list is a plain text file that
// anyone may have edited, so each line passes a guard first: only what setup
// could have made is ever removed.
#pragma once
#include <string>

// Where removal may act. Paths are real paths (no links), without a
// trailing slash.
struct RemovalPlaces {
  std::string install_folder;  // the folder holding the uninstall program
  std::string home;
  std::string desktop;         // the user's desktop folder
};

// The real path a list line may remove, or "" when the line is refused. A
// line passes when it is absolute, has no "." or ".." part and no control
// character, fits in PATH_MAX, and, with its parent folders resolved (the
// last part itself is never followed), lies inside the install folder, or is
// exactly Kalmio.desktop in the desktop folder, or exactly a "kalmio" folder
// in an "applications" folder. Never the root, the home folder or a folder
// holding it; nothing at all when the install folder is one of those.
std::string removal_target(const std::string &line, const RemovalPlaces &places);

// Removes a file, a link (not what it points to) or a folder with everything
// in it, never following a link on the way. Failures are silent: whatever
// cannot be removed stays.
void remove_tree(const std::string &path);
