// The game program: reads its command line, then runs the game with the real
// screen table, or makes the progress report without starting the game.
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "game/base/save_folder.h"
#include "game/display/video.h"
#include "game/screens/play.h"
#include "game/shell/game.h"
#include "game/shell/options.h"
#include "game/shell/report_command.h"
#include "game/shell/screen_table.h"

namespace {

// Tells the player where the game keeps their names and scores, as a full path.
void print_save_folder() {
  if (game_enter_own_folder() < 0 || save_folder_init() < 0) return;
  char full[PATH_MAX];
  const char *folder = save_folder();
  printf("\nNames and scores are saved in %s\n", realpath(folder, full) ? full : folder);
}

}  // namespace

int main(int argc, char **argv) {
  Options options = options_parse(argc, argv);
  if (options.action == OPTIONS_HELP) {
    fputs(OPTIONS_USAGE, stdout);
    print_save_folder();
    return 0;
  }
  if (options.action == OPTIONS_WRONG) {
    fprintf(stderr, "kalmio: unknown argument '%s'\n%s", options.wrong, OPTIONS_USAGE);
    return 2;
  }
  if (options.action == OPTIONS_REPORT) return report_command_write(options.report_file);
  if (options.action == OPTIONS_OPEN_REPORT) return report_command_open();
  video.video_flags = options.fullscreen ? VIDEO_FULLSCREEN : 0;
  video_set_scale_method(options.scale);
  game_set_close_question(play_ask_exit);
  game_main(screen_table);
}
