// The loaded puzzle's state and its life: the record the session owns, the
// loading of a puzzle's pictures, the start of a fresh game, one engine tick,
// the clock, and the two drawing operations the play and study screens call.
// Cells and pieces are in piece.h, the deck and keypad in deck.h.
//
// Life cycle: puzzle_state_create at start-up (the session's hook), then per
// screen entry puzzle_enter (loads the selected puzzle once), puzzle_start
// for a fresh game, puzzle_tick every tick, puzzle_draw_background on a
// redraw and puzzle_draw_frame every draw step; puzzle_state_free at exit.
// Main thread only; drawing only queues commands for the render thread.
#pragma once
#include <cstdint>

#include "game/puzzle/deck.h"
#include "game/puzzle/puzzle_table.h"

struct Button;
struct Effect;
struct Image;
struct Piece;
struct PtrList;

// PuzzleState::state bits.
enum : uint32_t {
  PUZZLE_COMPLETE = 0x01,
  PUZZLE_TURNING = 0x02,       // the deck's turning animation runs
  PUZZLE_BUSY = 0x04,          // cards show blank faces until the busy counter runs out
  PUZZLE_UNOPENED = 0x08,      // the deck was not opened yet
  PUZZLE_FIRST_TURN = 0x10,    // the first turn of the deck runs
  PUZZLE_STUDY = 0x20,         // study view
  PUZZLE_CLOCK_RUNNING = 0x40,
};

constexpr int PUZZLE_NONE = 255;           // `puzzle` when nothing is loaded
constexpr uint32_t CLOCK_LIMIT_MS = 5999000;  // the clock stops changing after 99:59
constexpr int CONSOLE_PICTURES = 6;
constexpr int KEY_PICTURES = 6;
constexpr int KEY_SYMBOLS = 12;
constexpr int ENTERED_DIGITS = 10;
constexpr int FRAGMENTS = 4;
constexpr int SYMBOL_MAP_SIZE = 255;

// The four fragment sets.
enum { FRAGMENTS_BOARD_POSITIVE = 0, FRAGMENTS_BOARD_NEGATIVE = 1, FRAGMENTS_PIECE_OUT = 2, FRAGMENTS_PIECE_IN = 3 };

struct PuzzleState {
  int puzzle;                // the loaded puzzle, PUZZLE_NONE when none is
  uint32_t state;            // PUZZLE_* bits
  uint32_t kind;             // KIND_* flags of the loaded puzzle
  uint32_t clock_start;      // milliseconds (puzzle_clock_now)
  int elapsed;               // whole seconds
  int board_x, board_y;      // top-left of the board picture on screen
  int columns, rows;
  int top_play, top_study;
  int board_width, board_height;
  int cell_width, cell_height;
  int origin_x, origin_y;    // top-left of cell (0, 0) on the board
  int rows_touch;            // rows are not separated: the row pitch is the cell height
  int piece_count;           // pictures in piece_pictures
  Image **piece_pictures;    // owned, "piece/symbols/"
  int label_count;
  Image **label_pictures;    // owned, "board/symbols/"
  int cell_count;
  Image **cell_pictures;     // owned, "board/pieces/"
  PtrList *cells;            // Piece, owning
  PtrList *pieces;           // Piece, owning, in drawing order (last on top)
  char *folder;              // owned
  Image *fragments[4][FRAGMENTS];  // FRAGMENTS_* sets: top, right, bottom, left
  int snap_radius;
  int placed_count;          // pieces placed so far; the pieces' PIECE_PLACED flags decide completion
  int wrong_drops;           // pieces dropped on a cell not their own, this game
  int keypad_errors;         // wrong answers typed on the keypad, this game
  Image *board, *piece_body, *box, *card, *keypad_base, *next, *empty_deck, *begin_prompt;
  Image *key_pictures[KEY_PICTURES];
  Image *console_pictures[CONSOLE_PICTURES];
  Image *key_symbols[KEY_SYMBOLS];
  Image *entered_digits[ENTERED_DIGITS];
  int console_x[2], console_y[2];
  PtrList *buttons;          // Button, owning
  int keypad_x, keypad_y;
  int deck_symbol_count;
  Deck *deck;
  AnswerEntry *answer;
  int busy_counter;
  Button **key_map;          // by key code, key_map_size entries; allocated at the first start
  int key_map_size;
  int deck_count;            // pieces still in the deck
  int box_x, box_y;
  int deck_x, deck_y;
  Piece *slots[SLOT_COUNT];  // top card, second, third, leaving card
  int slot_x[SLOT_COUNT], slot_y[SLOT_COUNT];
  int symbol_map[SYMBOL_MAP_SIZE];  // character -> deck symbol picture, -1 none
  int card_dx, card_dy;      // offset of a piece's picture on its card
  Image **deck_symbols;      // owned, "deck/symbols/"
  int turn_counter, turn_phase;
  PtrList *effects;          // Effect, owning
  PtrList *new_effects;      // Effect, not owning: join effects at the end of the tick
  char *timer_text;          // owned, "m:ss"
};

// A zeroed state with nothing loaded and its lists, deck and answer entry, or
// none when memory runs out (logged). The session's create hook.
PuzzleState *puzzle_state_create();
// Unloads every picture and frees the lists, deck, answer entry, key map and
// texts; none allowed. The session's free hook.
void puzzle_state_free(PuzzleState *state);

// Loads puzzle `index`: configures the state and loads every picture of the
// puzzle's folder, then the background. 1, or -1 on an invalid index or at
// the first picture that cannot be loaded (the image loader logs which); a
// failed load leaves no puzzle loaded (puzzle PUZZLE_NONE, pictures freed).
int puzzle_load(PuzzleState *state, int index);
// Screen entry: loads `selected` unless it is already loaded, then puts the
// board at its play position. Returns the loaded puzzle (the caller stores it
// as the selected one), or -1 when no puzzle could be loaded: the caller must
// not enter the screen then.
int puzzle_enter(PuzzleState *state, int selected);
// A fresh game of the loaded puzzle: cells, pieces, deck, console buttons
// (button 0: hints, button 1: return, key Escape), keypad and next button
// (key Space). The two console buttons run these actions with `data`; the
// play screen sets them before starting. Nothing without a loaded puzzle.
void puzzle_set_console_actions(void (*hints)(Button *, void *, int), void (*ask_return)(Button *, void *, int),
                                void *data);
void puzzle_start(PuzzleState *state);
// One engine tick: animations, buttons, effects, deck and keypad steps, the
// keyboard's mapped keys, the clock and the completion check (complete when
// every piece is placed).
void puzzle_tick(PuzzleState *state);
// Adds an effect at (x, y); it joins the drawn effects at the end of the tick.
void puzzle_add_effect(PuzzleState *state, Effect *effect, int x, int y);
// A burn (large in KIND_LARGE_BURN puzzles) centred on the rectangle.
void puzzle_add_burn(PuzzleState *state, int x, int y, int w, int h);

bool puzzle_complete(const PuzzleState *state);
bool puzzle_clock_running(const PuzzleState *state);
// Rank of the elapsed time of the loaded puzzle: 0 to 3, or -1.
int puzzle_state_rank(const PuzzleState *state);
// Marks the puzzle complete (developer key c).
void puzzle_set_complete(PuzzleState *state);

// The millisecond clock the puzzle clock reads; none restores the steady
// system clock. Tests install their own.
typedef uint32_t (*PuzzleClock)();
void puzzle_set_clock(PuzzleClock clock);
uint32_t puzzle_clock_now();

// The engine's background picture ("bg/%.3i.xpm"): start-up resets the
// wanted and loaded numbers, shutdown frees the picture.
void puzzle_background_reset();
void puzzle_background_free();
// Sets the wanted background number (configure sets 1).
void puzzle_background_set(int number);
// The loaded background picture, or none.
Image *puzzle_background_picture();

// Drawing, inside the draw step. Background: the board, labels, cells and
// knobs (and outside the study view keypad base, buttons and box) into the
// background frame. Frame: buttons, deck, pieces and effects (the study view:
// pieces and effects only), each wiped again next frame.
void puzzle_draw_background(PuzzleState *state);
void puzzle_draw_frame(PuzzleState *state);
// One piece with its knobs (nothing when hidden).
void puzzle_draw_piece(const Piece *piece);

// The puzzle's hint captions: clears the caption list, queues the loaded
// puzzle's captions and starts them. Nothing while captions run.
void puzzle_show_hints(const PuzzleState *state);

// Developer keys of the play screen. a: reveal the top card (keypad puzzles,
// deck standing, no piece growing); w: put the first loose piece on its cell
// and drop it; d: the same for all but 3 of the unplaced pieces, then three
// turns forward (only when more than 3 are left).
void puzzle_dev_reveal(PuzzleState *state);
void puzzle_dev_place_one(PuzzleState *state);
void puzzle_dev_place_all_but_three(PuzzleState *state);
