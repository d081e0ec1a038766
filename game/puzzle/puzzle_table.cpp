// The static table behind every puzzle index.
#include "game/puzzle/puzzle_table.h"

#include "game/records/scores.h"

namespace {

struct PuzzleEntry {
  const char *name;
  const char *folder;
  uint32_t kind;
  int limits[PUZZLE_LIMIT_COUNT];
};

constexpr PuzzleEntry PUZZLES[PUZZLE_COUNT] = {
    {"Counting by 1's - 5's", "puzzle/mult_15", KIND_BOX, {150, 240, 330, 360}},
    {"Multiplication 1 - 5", "puzzle/mult2_15", KIND_DECK | KIND_KEYPAD | KIND_NO_RETURN | KIND_DECK_TEXT,
     {165, 270, 375, 390}},
    {"Counting by 6's - 10's", "puzzle/mult_610", KIND_BOX, {150, 240, 330, 360}},
    {"Multiplication 6 - 10", "puzzle/mult2_610", KIND_DECK | KIND_KEYPAD | KIND_NO_RETURN | KIND_DECK_TEXT,
     {165, 270, 375, 390}},
    {"Division by 1 - 5", "puzzle/div_15", KIND_DECK | KIND_NO_RETURN | KIND_VANISH, {150, 225, 320, 360}},
    {"Division by 6 - 10", "puzzle/div_610", KIND_DECK | KIND_NO_RETURN | KIND_VANISH, {150, 225, 320, 360}},
    {"Consumer Math", "puzzle/consumer", KIND_DECK | KIND_NO_RETURN | KIND_LARGE_BURN, {165, 260, 410, 470}},
    {"Simplifying Fractions", "puzzle/fraction", KIND_DECK | KIND_NO_RETURN | KIND_LARGE_BURN, {190, 260, 345, 405}},
    {"Factors", "puzzle/factor", KIND_DECK | KIND_NO_RETURN, {420, 585, 750, 810}},
    {"Adding Money", "puzzle/money", 0, {150, 240, 330, 390}},
    {"Time", "puzzle/time", KIND_DECK | KIND_NO_RETURN | KIND_LARGE_BURN, {225, 270, 330, 360}},
};

static_assert(SCORE_TABLE_COUNT == PUZZLE_COUNT, "one score table per puzzle");

bool valid(int puzzle) { return puzzle >= 0 && puzzle < PUZZLE_COUNT; }

}  // namespace

const char *puzzle_name(int puzzle) { return valid(puzzle) ? PUZZLES[puzzle].name : ""; }

const char *puzzle_folder(int puzzle) { return valid(puzzle) ? PUZZLES[puzzle].folder : nullptr; }

uint32_t puzzle_kind(int puzzle) { return valid(puzzle) ? PUZZLES[puzzle].kind : 0; }

int puzzle_time_limit(int puzzle, int limit) {
  if (!valid(puzzle) || limit < 0 || limit >= PUZZLE_LIMIT_COUNT) return 0;
  return PUZZLES[puzzle].limits[limit];
}

int puzzle_rank(int puzzle, int seconds) {
  if (!valid(puzzle)) return -1;
  for (int limit = 0; limit < PUZZLE_LIMIT_COUNT; ++limit)
    if (seconds <= PUZZLES[puzzle].limits[limit]) return limit;
  return -1;
}
