// The five per-puzzle operations, as five tables of PUZZLE_COUNT entries
// indexed by puzzle. An empty entry is skipped (puzzles without labels).
// configure fills the state from the puzzle's geometry before its pictures
// load; draw_labels paints the labels into the background; build_board makes
// the cells; deal_pieces makes the playing pieces; show_hints queues the hint
// captions. Main thread only.
#pragma once

#include "game/puzzle/puzzle_geometry.h"

struct PuzzleState;

typedef int (*PuzzleConfigure)(PuzzleState *state);  // 1, or negative on failure
typedef void (*PuzzleOperation)(PuzzleState *state);
typedef void (*PuzzleHints)();

extern const PuzzleConfigure PUZZLE_CONFIGURE[PUZZLE_COUNT];
extern const PuzzleOperation PUZZLE_DRAW_LABELS[PUZZLE_COUNT];
extern const PuzzleOperation PUZZLE_BUILD_BOARD[PUZZLE_COUNT];
extern const PuzzleOperation PUZZLE_DEAL_PIECES[PUZZLE_COUNT];
extern const PuzzleHints PUZZLE_SHOW_HINTS[PUZZLE_COUNT];

// Screen top-left of label picture `picture` centred on the column label
// place of column i (centre line at board y + a) and on the row label place
// of row j (centre x at board x + b, shifted by c): the layout the label
// drawing uses, for tests and the drawing alike.
void label_column_position(const PuzzleState *state, int picture_w, int picture_h, int i, int a, int *x, int *y);
void label_row_position(const PuzzleState *state, int picture_w, int picture_h, int j, int b, int c, int *x, int *y);
