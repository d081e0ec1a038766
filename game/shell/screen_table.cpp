// One row per screen, in id order; each screen's module fills its row.
#include "game/shell/screen_table.h"

#include "game/screens/credits.h"
#include "game/screens/dialog.h"
#include "game/screens/play.h"
#include "game/screens/score.h"
#include "game/screens/splash.h"
#include "game/screens/study.h"
#include "game/screens/title.h"

// Binds each screen id to its handlers. The screen manager indexes the array by id, so a row's
// position decides which screen it serves, and rows must keep the order of ScreenId. The tick and
// post slots are null in every row, so the screens' per-tick work goes through input and draw.
const Screen screen_table[SCREEN_COUNT] = {
    {play_load, nullptr, play_input, play_draw, nullptr, nullptr, play_enter, nullptr},  // SCREEN_PLAY
    {title_load, title_unload, title_input, title_draw, nullptr, nullptr, title_enter, title_leave},  // SCREEN_TITLE
    {study_load, study_unload, study_input, study_draw, nullptr, nullptr, study_enter, nullptr},  // SCREEN_STUDY
    {dialog_load, dialog_unload, dialog_input, dialog_draw, nullptr, nullptr, dialog_enter,
     nullptr},  // SCREEN_DIALOG
    {score_load, score_unload, score_input, score_draw, nullptr, nullptr, score_enter, nullptr},  // SCREEN_SCORE
    {credits_load, credits_unload, credits_input, credits_draw, nullptr, nullptr, credits_enter,
     nullptr},  // SCREEN_CREDITS
    {splash_load, splash_unload, splash_input, splash_draw, nullptr, nullptr, splash_enter,
     nullptr},  // SCREEN_SPLASH
};
