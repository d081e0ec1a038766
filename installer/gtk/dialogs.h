// The GTK 3 front ends: the "Kalmio - Setup" and "Uninstall Kalmio" dialogs
// with their message boxes and the copy's progress window. Call after
// gtk_init_check() succeeded; each runs until its dialog closes.
#pragma once
#include <string>

#include "installer/install.h"
#include "installer/removal.h"

// Returns 0 when the game was installed, 1 when the dialog or the copy was cancelled.
int gtk_setup_run(const InstallChoice &initial, const InstallSource &source);

// Returns 0 when the uninstall ran, 1 when cancelled or the list could not be used.
int gtk_uninstall_run(const RemovalPlaces &places);
