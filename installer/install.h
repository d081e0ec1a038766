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

constexpr const char *INVALID_FOLDER_MESSAGE = "The specified drive has insufficient free space or is invalid.";

// The free-space line for a folder text, as the dialog shows it.
SpaceCheck install_space_check(const std::string &folder_text, const InstallSource &source);

// Runs the install. True when the game was installed and the final message
// shown (the front end then closes); false when the front end stays open
// (a refusal, a No, a failure, each already told to the user).
bool install_run(const InstallChoice &choice, const InstallSource &source, Ui &ui);

// The final message for a finished install.
std::string install_final_message(const std::string &folder, bool desktop, bool menu);
