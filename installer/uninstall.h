// The uninstall itself, the same for every front end: read the list in the
// install folder, remove what each line names (when the guard in removal.h
// lets it), then say what is left to do by hand.
#pragma once
#include <string>
#include <vector>

#include "installer/removal.h"
#include "installer/ui.h"

constexpr const char *UNINSTALL_COMPLETE_MESSAGE =
    "Uninstall Complete! Some items can't be removed this way and must be deleted manually.";

// The places for the current user with the given install folder, all as real paths.
RemovalPlaces uninstall_places(const std::string &install_folder);

// Reads <install_folder>/uninstall.txt and removes what it names. Without a
// list: "Couldn't open uninstall info file." and nothing is removed. Lines
// that the guard refuses are named in the closing message. Changes the
// working folder to "/" while removing, so no folder being removed is in use.
void uninstall_run(const RemovalPlaces &places, Ui &ui);

// The closing message, naming the refused lines when there are any.
std::string uninstall_closing_message(const std::vector<std::string> &refused);
