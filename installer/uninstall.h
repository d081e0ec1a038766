// The uninstall itself, the same for every front end: read the list in the
// install folder, remove what it names (see removal.h), then say what is
// left to do by hand and what was left alone, and why.
#pragma once
#include <string>

#include "installer/removal.h"
#include "installer/ui.h"

constexpr const char *UNINSTALL_COMPLETE_MESSAGE =
    "Uninstall Complete! Some items can't be removed this way and must be deleted manually.";

// How many refused lines or left items the closing message names; it counts the rest.
constexpr size_t UNINSTALL_SHOWN_ITEMS = 20;

// The places for the current user with the given install folder, all as real paths.
RemovalPlaces uninstall_places(const std::string &install_folder);

// Reads <install_folder>/uninstall.txt and removes what it names. A list
// that is missing or unusable (not a regular file, too large, a line longer
// than a path) is an error and nothing is removed. Changes the working
// folder to "/" while removing, so no folder being removed is in use.
// Returns true when the list was read and the removal ran.
bool uninstall_run(const RemovalPlaces &places, Ui &ui);

// The closing message: what was refused and what was left, each with the
// first UNINSTALL_SHOWN_ITEMS named and the rest counted.
std::string uninstall_closing_message(const RemovalReport &report);
