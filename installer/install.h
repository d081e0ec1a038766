// The install itself, the same for every front end: the checks, questions
// and messages in their order, the copy, the shortcuts and the uninstall list.
#pragma once
#include <cstdint>
#include <string>

#include "installer/paths.h"
#include "installer/space.h"
#include "installer/ui.h"

// What the user chose in the dialog.
struct InstallChoice {
  std::string folder_text;  // as typed; see folder_from_text
  bool desktop = true;      // "Create Desktop shortcut"
  bool menu = true;         // "Create menu entries"
};

// The medium being installed from and the user's places.
struct InstallSource {
  std::string medium;       // the folder holding setup
  uint64_t medium_bytes;    // medium_size(medium), measured once
  UserPlaces places;
};

constexpr const char *FOLDER_TOO_LONG_MESSAGE = "The folder's name is too long: choose a shorter one.";
// Bytes kept free after the install folder's path for the longest path
// setup makes inside it.
constexpr size_t INSTALLED_PATH_ROOM = 256;
constexpr const char *INVALID_FOLDER_MESSAGE = "The specified drive has insufficient free space or is invalid.";

// The free-space line for a folder text, as the dialog shows it.
SpaceCheck install_space_check(const std::string &folder_text, const InstallSource &source);

enum class InstallOutcome {
  installed,  // the final message was shown; the front end closes
  stay,       // a refusal, a No or a failure, already told: the front end stays open
  cancelled,  // the user cancelled the copy; what it made is removed again
};

// Runs the install. The install folder must be new, empty, or an earlier
// install of the game (holding uninstall.txt and bin/kalmio), which is then
// updated (see is_earlier_install): its scores stay and its list becomes the union of the old one and
// this run's. Any failure removes what this run made and leaves the old list
// as it was.
InstallOutcome install_run(const InstallChoice &choice, const InstallSource &source, Ui &ui);

// True when the folder holds an earlier install of the game: its list, and
// the game or (once uninstalled) the uninstall program.
bool is_earlier_install(const std::string &folder);

// The final message for a finished install.
std::string install_final_message(const std::string &folder, bool desktop, bool menu);
