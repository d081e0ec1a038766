// The eleven puzzles as plain constant data: names, archive folders, kind
// flags, time limits, and every position and size the boards, decks, keypads
// and boxes are built from. The game configures a puzzle from this table and
// the data generator draws the puzzle's pictures from it, so the pictures and
// the places the game puts them cannot drift apart. No code, no other include
// of ours: the generator includes this header on its own.
#pragma once
#include <cstdint>

constexpr int PUZZLE_COUNT = 11;
constexpr int PUZZLE_LIMIT_COUNT = 4;  // limit 3 is the master time

// Kind flags: how a puzzle's pieces reach the player and behave on the board.
enum : uint32_t {
  KIND_DECK = 0x01,        // pieces wait in a face-down deck beside the board
  KIND_KEYPAD = 0x02,      // a card's piece is revealed by typing its answer
  KIND_BOX = 0x04,         // all pieces start laid out in a box under the board
  KIND_NO_RETURN = 0x08,   // grabbing a piece never sends the previous one home
  KIND_DECK_TEXT = 0x10,   // cards show the problem text, not the piece
  KIND_LARGE_BURN = 0x20,  // burn effects use the large pictures
  KIND_VANISH = 0x40,      // a placed piece blinks and vanishes
};

// Where the label pictures go around the grid (board coordinates, centres).
struct LabelPlacement {
  int column_y;         // centre line of the column labels; 0 = no labels
  int row_x;            // centre of the row labels
  int row_dy;           // extra vertical shift of the row labels
  int first_row_label;  // picture index of row 0's label
  int second_row_x;     // a second row-label column (consumer maths), 0 = none
  int bottom_y;         // column labels again along the bottom (money), 0 = none
  int right_x;          // row labels again down the right (money), 0 = none
};

// One puzzle. Positions are screen pixels unless the comment says "board"
// (relative to the board picture's top-left corner); -1 where the puzzle has
// no such part.
struct PuzzleGeometry {
  const char *name;    // shown to the player
  const char *folder;  // archive folder of the puzzle's pictures
  uint32_t kind;       // KIND_* flags
  int limits[PUZZLE_LIMIT_COUNT];  // seconds, ascending
  int columns, rows;
  int cell_w, cell_h;
  int origin_x, origin_y;  // board: top-left of cell (0, 0)
  int top_play, top_study; // the board's top edge; it is centred horizontally
  int piece_count, cell_count, label_count;  // pictures in the puzzle's sets
  bool rows_touch;         // rows are not separated by a grid line
  int deck_x, deck_y;
  int keypad_x, keypad_y;
  int answer_x, answer_y, answer_to_x, answer_to_y;  // the answer line and where it slides on submit
  int box_x, box_y;
  int deck_symbols;        // pictures in the deck symbol set (keypad puzzles)
  int card_dx, card_dy;    // offset of a piece's picture on its card
  LabelPlacement labels;
};

// clang-format off
constexpr PuzzleGeometry PUZZLE_GEOMETRY[PUZZLE_COUNT] = {
  {"Counting by 1's - 5's", "puzzle/mult_15", KIND_BOX, {150, 240, 330, 360},
   10, 5, 44, 34, 58, 76, 5, 100, 50, 5, 15, false,
   -1, -1, -1, -1, -1, -1, -1, -1, 94, 295, 0, 0, 0, {57, 35, 2, 10, 0, 0, 0}},
  {"Multiplication 1 - 5", "puzzle/mult2_15", KIND_DECK | KIND_KEYPAD | KIND_NO_RETURN | KIND_DECK_TEXT,
   {165, 270, 375, 390},
   10, 5, 44, 34, 60, 76, 50, 100, 50, 5, 15, false,
   330, 345, 330, 390, 405, 358, 342, 358, -1, -1, 11, 0, 0, {59, 38, 2, 10, 0, 0, 0}},
  {"Counting by 6's - 10's", "puzzle/mult_610", KIND_BOX, {150, 240, 330, 360},
   10, 5, 44, 35, 65, 77, 5, 100, 50, 5, 15, true,
   -1, -1, -1, -1, -1, -1, -1, -1, 94, 295, 0, 0, 0, {58, 40, 4, 10, 0, 0, 0}},
  {"Multiplication 6 - 10", "puzzle/mult2_610", KIND_DECK | KIND_KEYPAD | KIND_NO_RETURN | KIND_DECK_TEXT,
   {165, 270, 375, 390},
   10, 5, 44, 34, 60, 76, 50, 100, 50, 5, 15, false,
   330, 345, 330, 390, 405, 358, 342, 358, -1, -1, 11, 0, 0, {58, 35, 2, 10, 0, 0, 0}},
  {"Division by 1 - 5", "puzzle/div_15", KIND_DECK | KIND_NO_RETURN | KIND_VANISH, {150, 225, 320, 360},
   10, 5, 44, 34, 64, 80, 100, 100, 50, 5, 15, false,
   380, 415, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, {64, 39, 5, 10, 0, 0, 0}},
  {"Division by 6 - 10", "puzzle/div_610", KIND_DECK | KIND_NO_RETURN | KIND_VANISH, {150, 225, 320, 360},
   10, 5, 44, 34, 62, 80, 100, 100, 50, 5, 15, false,
   380, 415, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, {63, 38, 4, 10, 0, 0, 0}},
  {"Consumer Math", "puzzle/consumer", KIND_DECK | KIND_NO_RETURN | KIND_LARGE_BURN, {165, 260, 410, 470},
   6, 6, 67, 60, 76, 101, 5, 5, 36, 36, 6, false,
   350, 495, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, {66, 42, 2, 0, 523, 0, 0}},
  {"Simplifying Fractions", "puzzle/fraction", KIND_DECK | KIND_NO_RETURN | KIND_LARGE_BURN, {190, 260, 345, 405},
   10, 4, 55, 50, 23, 45, 100, 100, 40, 40, 0, false,
   370, 395, -1, -1, -1, -1, -1, -1, -1, -1, 0, 3, 2, {0, 0, 0, 0, 0, 0, 0}},
  {"Factors", "puzzle/factor", KIND_DECK | KIND_NO_RETURN, {420, 585, 750, 810},
   10, 10, 44, 34, 61, 75, 5, 5, 100, 10, 10, false,
   384, 481, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, {59, 36, 2, 0, 0, 0, 0}},
  {"Adding Money", "puzzle/money", 0, {150, 240, 330, 390},
   6, 6, 55, 50, 77, 93, 2, 2, 36, 36, 6, false,
   -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, {61, 42, 1, 0, 0, 427, 442}},
  {"Time", "puzzle/time", KIND_DECK | KIND_NO_RETURN | KIND_LARGE_BURN, {225, 270, 330, 360},
   8, 6, 67, 63, 16, 44, 5, 5, 48, 48, 0, false,
   370, 476, -1, -1, -1, -1, -1, -1, -1, -1, 0, 3, 2, {0, 0, 0, 0, 0, 0, 0}},
};
// clang-format on

// The second row-label column (consumer maths): the label picture of row j.
constexpr int SECOND_ROW_LABELS[6] = {2, 5, 1, 4, 0, 3};

// Shared by every puzzle.
constexpr int CONSOLE_X = 730;                 // the two console buttons' left edge
constexpr int CONSOLE_Y[2] = {5, 35};
constexpr int SNAP_RADIUS = 5;                 // a dropped piece snaps this close to its cell
constexpr int CARD_INSET = 4;                  // a piece on a card lies this far in from its corner
constexpr int DECK_SLOT_STEP = 2;              // each card of the pile lies this far left and down
constexpr int NEXT_BUTTON_DX = -60;            // the next button, left of the deck
constexpr int NEXT_BUTTON_DY = 4;              // below the card's middle
constexpr int KEYPAD_INSET = 3;                // the first key, in from the keypad base's corner
constexpr int KEY_GAP_X = 1, KEY_GAP_Y = 3;    // between keys

// The box deal: row r, column k of the 5 x 10 places is centred on
// (x0 + BOX_PLACE_DX k, y0 + BOX_PLACE_DY r), (x0, y0) per box puzzle.
constexpr int BOX_PLACE_ROWS = 5, BOX_PLACE_COLUMNS = 10;
constexpr int BOX_PLACE_DX = 61, BOX_PLACE_DY = 51;
constexpr int BOX_PLACE_X0 = 126, BOX_PLACE_Y0 = 323;              // puzzle 0
constexpr int BOX_PLACE_X0_TOUCHING = 127, BOX_PLACE_Y0_TOUCHING = 324;  // puzzle 2, rows touch

// The deal around the board (no deck, no box): top-left corners. Two columns
// of six on the left and two on the right, then two rows of six below.
constexpr int AROUND_COLUMN_X[4] = {18, 86, 655, 723};
constexpr int AROUND_COLUMN_Y0 = 100, AROUND_COLUMN_DY = 70;
constexpr int AROUND_ROW_Y[2] = {485, 545};
constexpr int AROUND_ROW_X0 = 180, AROUND_ROW_DX = 77;
constexpr int AROUND_PER_LINE = 6;
