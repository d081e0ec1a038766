// The puzzle table: lookups of the eleven puzzles' names, archive folders,
// kind flags and time limits (puzzle_geometry.h holds the data), and the order
// in which lists show them. A puzzle is named by
// its index 0 to PUZZLE_COUNT - 1 everywhere (sessions, score tables, masks
// with bit p = 1 << p). Constant data; any thread.
#pragma once
#include <cstdint>

#include "game/puzzle/puzzle_geometry.h"

// Lists (title, splash) show the puzzles in this order: row r is puzzle
// PUZZLE_LIST_ORDER[r].
constexpr int PUZZLE_LIST_ORDER[PUZZLE_COUNT] = {0, 10, 2, 9, 1, 3, 4, 5, 6, 7, 8};

// The name shown to the player; the caller keeps index within 0 to 10.
const char *puzzle_name(int puzzle);
// The archive folder holding the puzzle's pictures ("puzzle/mult_15"), or
// none outside 0 to 10.
const char *puzzle_folder(int puzzle);
// The OR of the puzzle's KIND_* flags, 0 outside 0 to 10.
uint32_t puzzle_kind(int puzzle);
// Limit 0 to 3 of the puzzle in seconds, ascending; 0 when either index is
// out of range. Declared for the score tables in game/records/scores.h too.
int puzzle_time_limit(int puzzle, int limit);
// The rank of a finished game: the first limit (0 to 3) that the elapsed whole
// seconds do not exceed, else -1 (also for a puzzle outside 0 to 10). The play
// screen passes the loaded puzzle's index and elapsed seconds.
int puzzle_rank(int puzzle, int seconds);
