// One row per screen, in id order; each screen's module fills its row.
#include "game/shell/screen_table.h"

const Screen screen_table[SCREEN_COUNT] = {
    {},  // SCREEN_PLAY
    {},  // SCREEN_TITLE
    {},  // SCREEN_STUDY
    {},  // SCREEN_DIALOG
    {},  // SCREEN_SCORE
    {},  // SCREEN_CREDITS
    {},  // SCREEN_SPLASH
};
