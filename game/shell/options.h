// The game program's command line: full screen (the default) or a window, how
// a full screen is scaled, a help text, and the progress report. Parsed by main
// before anything starts.
#pragma once

#include "game/display/screen_scale.h"

enum OptionsAction {
  OPTIONS_RUN,    // start the game
  OPTIONS_HELP,   // print OPTIONS_USAGE to standard output and end with 0
  OPTIONS_WRONG,  // print the wrong argument and OPTIONS_USAGE to standard error, end with 2
  OPTIONS_REPORT,       // write the progress report to report_file, without video
  OPTIONS_OPEN_REPORT,  // write the progress report into the documents folder and open it
};

struct Options {
  OptionsAction action;
  bool fullscreen;    // the mode to open first; the last of --window / --fullscreen wins
  const char *wrong;  // the first argument not understood (OPTIONS_WRONG), else null
  const char *report_file;  // OPTIONS_REPORT: the page to write, "-" for standard output
  ScaleMethod scale;  // --scale=sharp (the default) or --scale=nearest; the last one wins
};

// Reads argv[1] to argv[argc - 1]; argv stays the caller's.
Options options_parse(int argc, char **argv);

extern const char OPTIONS_USAGE[];
