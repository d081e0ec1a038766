// The puzzle table's time limits, for linking the records without the puzzle
// engine. Same values as the game's table.
#include "game/records/scores.h"

int puzzle_time_limit(int puzzle, int limit) {
  static const int LIMITS[SCORE_TABLE_COUNT][4] = {
      {150, 240, 330, 360}, {165, 270, 375, 390}, {150, 240, 330, 360}, {165, 270, 375, 390},
      {150, 225, 320, 360}, {150, 225, 320, 360}, {165, 260, 410, 470}, {190, 260, 345, 405},
      {420, 585, 750, 810}, {150, 240, 330, 390}, {225, 270, 330, 360},
  };
  if (puzzle < 0 || puzzle >= SCORE_TABLE_COUNT || limit < 0 || limit > 3) return 0;
  return LIMITS[puzzle][limit];
}
