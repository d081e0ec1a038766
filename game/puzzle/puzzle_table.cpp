// The static table behind every puzzle index.
#include "game/puzzle/puzzle_table.h"

#include "game/records/scores.h"

namespace {

// Bounds-checked reads of PUZZLE_GEOMETRY: each lookup tests its index first and answers a bad one
// with a fallback value.
static_assert(SCORE_TABLE_COUNT == PUZZLE_COUNT, "one score table per puzzle");

// PUZZLE_NONE (255) fails here too, so a lookup with nothing loaded gets the fallback.
bool valid(int puzzle) { return puzzle >= 0 && puzzle < PUZZLE_COUNT; }

}  // namespace

const char *puzzle_name(int puzzle) { return valid(puzzle) ? PUZZLE_GEOMETRY[puzzle].name : ""; }

const char *puzzle_folder(int puzzle) { return valid(puzzle) ? PUZZLE_GEOMETRY[puzzle].folder : nullptr; }

uint32_t puzzle_kind(int puzzle) { return valid(puzzle) ? PUZZLE_GEOMETRY[puzzle].kind : 0; }

int puzzle_time_limit(int puzzle, int limit) {
  if (!valid(puzzle) || limit < 0 || limit >= PUZZLE_LIMIT_COUNT) return 0;
  return PUZZLE_GEOMETRY[puzzle].limits[limit];
}

int puzzle_rank(int puzzle, int seconds) {
  if (!valid(puzzle)) return -1;
  // The first match wins, so limits must ascend: with 60, 120, 180, 240, a time of 120 ranks 1,
  // 121 ranks 2.
  for (int limit = 0; limit < PUZZLE_LIMIT_COUNT; ++limit)
    if (seconds <= PUZZLE_GEOMETRY[puzzle].limits[limit]) return limit;
  return -1;
}
