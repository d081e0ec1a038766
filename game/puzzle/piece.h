// Board cells and playing pieces: one record type for both. A cell is a
// space of the board (drawn into the background once); a playing piece is
// what the player drags onto it. Each piece fits exactly one cell: its knob
// offsets are copied from its target cell. This module creates them, picks
// and places pieces, runs their per-tick animations, and has the study
// view's operations. Main thread only.
#pragma once
#include <cstdint>

struct Image;
struct PuzzleState;

// Piece flags.
enum : uint32_t {
  PIECE_FIXED = 0x00001,             // cannot be picked up; ignored by picking and study clicks
  PIECE_HIGHLIGHTED = 0x00002,       // the colour pulse runs and the piece is drawn tinted
  PIECE_HIGHLIGHT_COUNTDOWN = 0x00004,  // the pulse stops when its countdown runs out
  PIECE_TO_FRONT = 0x00008,          // the next engine tick moves it to the end of the list
  PIECE_FLYING = 0x00010,            // moving home with its velocity
  PIECE_PLACED = 0x00020,            // resting in its cell
  PIECE_HIDDEN = 0x00040,            // not drawn
  PIECE_HIDE_ON_ARRIVAL = 0x00080,   // becomes fixed and hidden when a flight ends
  PIECE_GROWING = 0x00100,           // emerging: drawn at the grow size
  PIECE_WAITING = 0x00200,           // in the deck, eligible to be drawn onto a card
  PIECE_WAIT_ON_ARRIVAL = 0x00400,   // becomes waiting when a flight ends
  PIECE_OUT = 0x00800,               // has left the deck
  PIECE_DEALT = 0x01000,             // was dealt from the deck
  PIECE_REVEALING = 0x02000,         // the knob reveal runs
  PIECE_HIDE_COUNTDOWN = 0x04000,    // hides itself when the hide countdown runs out
  PIECE_FOLLOWING = 0x08000,         // follows the mouse while the follow countdown runs
  PIECE_TOUCHED = 0x10000,           // grabbed by the player (starts the clock)
  PIECE_VANISHING = 0x20000,         // blinks and then hides
  PIECE_SYMBOL_ON_TOP = 0x40000,     // the symbol sits 3 pixels below the top edge
};

// Knob edges, the order of every four-entry array below.
enum { EDGE_TOP = 0, EDGE_RIGHT = 1, EDGE_BOTTOM = 2, EDGE_LEFT = 3 };

constexpr int VANISH_TICKS = 400;
constexpr int HOME_SPEED_GRAB = 700;    // a piece sent home because another was grabbed
constexpr int HOME_SPEED_STUDY = 2800;  // a piece flying into its space in the study view
constexpr int FRAME_GRIP = 16;          // pixels of a dropped piece kept on the frame each way

struct Piece {
  uint32_t flags;
  int picture;            // a cell's cell picture index; 0 for a playing piece
  int x, y;               // a cell: relative to the board; a playing piece: on screen
  int width, height;      // the body picture's size
  int home_x, home_y;     // where send home flies to
  int rest_x, rest_y;     // its place on the deck's top card
  int answer;             // what the keypad must receive (keypad puzzles)
  int column, row;        // a cell's grid position
  int target_column, target_row;  // the cell a playing piece belongs to
  int knob_offset[4];     // top, left: x along the edge; right, bottom: y / x along it
  int knob_size[4];       // top height, right width, bottom height, left width
  Image *body;            // not owned
  Image *symbol;          // not owned; none for cells
  Image *fragment[4];     // not owned: top, right, bottom, left
  uint8_t colour_a[3], colour_b[3], colour[3];  // highlight pulse between A and B
  int highlight_countdown;
  int highlight_direction;  // +1 toward B, -1 toward A
  int velocity_x, velocity_y;    // hundredths of a pixel per tick
  int remainder_x, remainder_y;  // hundredths not yet moved
  char *text;             // owned: the problem text of a keypad piece, or none
  int grow_width, grow_height;
  int reveal_countdown, reveal_phase;
  int reveal_amount[4];   // how far each knob is shown, same order as knob_size
  int reveal_colour[3];
  int hide_countdown;
  int follow_countdown, last_mouse_x, last_mouse_y;
  int vanish_countdown;
};

// A zeroed piece, or none after "Out of memory". piece_free frees its text
// too (the free function of the state's cell and piece lists).
Piece *piece_new();
void piece_free(void *piece);

// Cell (i, j) of the board: position from the grid, knob offsets shared with
// the neighbours already made (random otherwise), cell picture `picture`;
// appended to the state's cells. row_pitch: cell height, + 1 unless rows touch.
// Returns the cell, or none when memory runs out.
Piece *cell_build(PuzzleState *state, int column, int row, int picture, int row_pitch);
// Gives a prepared cell its body and fragments and appends it to the cells.
void cell_make(PuzzleState *state, Piece *cell);
// Gives a prepared playing piece the piece body and the "out" fragments and
// appends it to the pieces.
void piece_make(PuzzleState *state, Piece *piece);
// Knob sizes from the current fragment pictures.
void piece_knob_sizes(Piece *piece);

// Where a piece sits in the cell on screen: its top-left corner.
void cell_place(const PuzzleState *state, const Piece *cell, int *x, int *y);
// The cell at (column, row), or none outside the grid.
Piece *cell_at(const PuzzleState *state, int column, int row);
// The first cell whose rectangle on screen holds the point (edges included),
// or none off every cell.
Piece *cell_under(const PuzzleState *state, int x, int y);
// The topmost piece that is not fixed and whose rectangle holds the point
// (edges included), or none.
Piece *piece_at(const PuzzleState *state, int x, int y);

void piece_highlight(Piece *piece, const uint8_t *a, const uint8_t *b, int countdown);
void piece_unhighlight(Piece *piece);
void piece_to_front(Piece *piece);
// Flies an unplaced piece home at `speed` hundredths of a pixel per tick in
// |dx| + |dy|, with the return sound unless it is already there.
void piece_send_home(Piece *piece, int speed);
void piece_grow(Piece *piece);
void piece_reveal(Piece *piece);
// Hides the piece after `ticks` and sends it to its home; from now on it can
// be neither picked up nor dropped (it is fixed), so the hand lets go of it.
void piece_hide_after(Piece *piece, int ticks);
void piece_follow(Piece *piece, int ticks, int mouse_x, int mouse_y);
void piece_vanish(Piece *piece);
void piece_stop_animations(Piece *piece);

// Whether letting go of the piece may place it: never a piece already placed,
// hidden, or on its way back into the deck (hide countdown), so no piece can
// count twice or be taken from its cell again.
bool piece_droppable(const Piece *piece);
// Moves the piece the least so that FRAME_GRIP x FRAME_GRIP pixels of it stay
// on the frame, where the pointer can grab it again.
void piece_keep_on_frame(Piece *piece);
// The placement test when the player lets go of a piece: nothing for a piece
// that is not droppable; otherwise, by where its centre lies (after keeping it
// on the frame): inside its own cell (or within the snap radius of that
// cell's centre) it snaps in, counts as placed, plays a placement sound and
// glows (and vanishes, turns the deck, burns, as the kind says); inside
// another cell it counts a wrong drop and flies home with the "try again"
// sound; off the board it stays where it was dropped. 1 when placed, else 0.
int piece_drop(PuzzleState *state, Piece *piece);
// One tick of every animation of a cell or piece (the engine tick runs it).
void piece_animate(Piece *piece, int mouse_x, int mouse_y);

// The study view. Study view: the board at its study top, every piece placed.
void puzzle_study_view(PuzzleState *state);
// Every piece in its cell, shown.
void puzzle_fill_board(PuzzleState *state);
// Every piece hidden.
void puzzle_clear_board(PuzzleState *state);
// A click at (x, y) in the study view: the space's piece burns away (sound 3)
// or, when hidden, flies in from a screen edge. Nothing outside every cell.
void puzzle_study_click(PuzzleState *state, int x, int y);
