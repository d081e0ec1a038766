// The game program: reads its command line, then runs the game with the real
// screen table.
#include <cstdio>

#include "game/display/video.h"
#include "game/screens/play.h"
#include "game/shell/game.h"
#include "game/shell/options.h"
#include "game/shell/screen_table.h"

int main(int argc, char **argv) {
  Options options = options_parse(argc, argv);
  if (options.action == OPTIONS_HELP) {
    fputs(OPTIONS_USAGE, stdout);
    return 0;
  }
  if (options.action == OPTIONS_WRONG) {
    fprintf(stderr, "kalmio: unknown argument '%s'\n%s", options.wrong, OPTIONS_USAGE);
    return 2;
  }
  video.video_flags = options.fullscreen ? VIDEO_FULLSCREEN : 0;
  game_set_close_question(play_ask_exit);
  game_main(screen_table);
}
