// The progress report from the command line: `kalmio --report [FILE]` and
// `kalmio --open-report` (the desktop entries' "Progress report" action).
// Both run before anything of the game starts, so no display and no SDL
// video is needed. Main thread.
#pragma once
#include <string>

// Reads the history files of the data folder and writes the report page to
// file (a path relative to the current folder, or "-" for standard output).
// The exit status: 0, or 1 after a message on standard error.
int report_command_write(const char *file);

// Writes the report as "kalmio-report.html" into the player's documents
// folder and opens it with xdg-open. The exit status: 0, or 1 after a message.
int report_command_open();

// The player's documents folder: what `xdg-user-dir DOCUMENTS` prints, else
// XDG_DOCUMENTS_DIR of $XDG_CONFIG_HOME/user-dirs.dirs (~/.config by default),
// else $HOME; only a folder that exists is taken.
std::string report_documents_folder();
