// The game program's command line.
#include "game/shell/options.h"

#include <cstring>

// Turns the argument list into one Options record and holds the usage text. The parser makes a
// single pass from left to right and prints nothing itself; main acts on the action it returns.
// Help and an argument it does not know end the pass at once, whatever came before them.
const char OPTIONS_USAGE[] =
    "Usage: kalmio [OPTION]\n"
    "   or: kalmio --report [FILE]\n"
    "Arithmetic puzzles for children.\n"
    "\n"
    "  --fullscreen  fill the screen, keeping the monitor's resolution (the default)\n"
    "  --window      play in an 800x600 window\n"
    "  --scale=sharp|nearest\n"
    "                how a full screen larger than the game is scaled: sharp (the\n"
    "                default) keeps edges crisp and strokes even, nearest shows\n"
    "                square pixels\n"
    "  --help        show this text and exit\n"
    "  --report [FILE]  write the players' progress report, an HTML page, to FILE\n"
    "                (kalmio-report.html in the current folder; - for standard output)\n"
    "  --open-report write the progress report into the documents folder and open it\n"
    "\n"
    "While playing, F11 or Alt+Enter switches between full screen and the window.\n";

Options options_parse(int argc, char **argv) {
  // The values follow the field order of Options: action, fullscreen, wrong, report_file, scale.
  Options options = {OPTIONS_RUN, true, nullptr, nullptr, SCALE_SHARP};
  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i];
    if (strcmp(arg, "--fullscreen") == 0) {
      options.fullscreen = true;
    } else if (strcmp(arg, "--window") == 0) {
      options.fullscreen = false;
    } else if (strcmp(arg, "--scale=sharp") == 0) {
      options.scale = SCALE_SHARP;
    } else if (strcmp(arg, "--scale=nearest") == 0) {
      options.scale = SCALE_NEAREST;
    } else if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0) {
      options.action = OPTIONS_HELP;
      return options;
    } else if (strcmp(arg, "--report") == 0) {
      options.action = OPTIONS_REPORT;
      // Stands unless the test below finds a file name. After "--report --window" the default
      // stays and --window is parsed in the next round; after "--report -" the lone dash is the
      // file, and ++i keeps the loop from parsing it again.
      options.report_file = "kalmio-report.html";
      // The file is optional: the next argument is taken unless it is another option.
      if (i + 1 < argc && (argv[i + 1][0] != '-' || strcmp(argv[i + 1], "-") == 0)) options.report_file = argv[++i];
    } else if (strcmp(arg, "--open-report") == 0) {
      options.action = OPTIONS_OPEN_REPORT;
    } else {
      options.action = OPTIONS_WRONG;
      // Points into argv, so it is valid only as long as the caller's arguments are.
      options.wrong = arg;
      return options;
    }
  }
  return options;
}
