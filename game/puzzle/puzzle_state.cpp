// The loaded puzzle's state: create and free, loading pictures, starting a
// game, the engine tick, the clock and the background picture.
#include "game/puzzle/puzzle_state.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "game/base/error_log.h"
#include "game/base/list.h"
#include "game/base/text.h"
#include "game/controls/button.h"
#include "game/controls/captions.h"
#include "game/display/video.h"
#include "game/effects/effect.h"
#include "game/images/image.h"
#include "game/images/xpm.h"
#include "game/input/input.h"
#include "game/puzzle/piece.h"
#include "game/puzzle/puzzle_ops.h"

namespace {

constexpr int KEY_SPACE = 32;
// The key map is indexed directly by key code, so it must be at least this long even when
// key_count still reports a smaller number.
constexpr int KEY_MAP_MIN = 512;  // room for every SDL 1.2 key code even before input starts

// One background picture shared by whichever puzzle is loaded. Setting a number changes only
// wanted; load_background later compares it with loaded and does the work. In both, -1 means none.
struct Background {
  int wanted = -1;
  int loaded = -1;
  Image *picture = nullptr;
};
Background background;

// Null selects the steady clock.
PuzzleClock clock_source = nullptr;

// What the two console buttons do. puzzle_start copies these into the buttons it makes, so they
// have to be set before it runs, and a later change shows only from the next start.
struct ConsoleActions {
  ButtonAction hints = nullptr;
  ButtonAction ask_return = nullptr;
  void *data = nullptr;
};
ConsoleActions console_actions;

// Milliseconds cut to 32 bits, so the value wraps after about 49.7 days; callers may only use
// differences between two readings.
uint32_t steady_ms() {
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void free_effect(void *effect) { free(effect); }

// Load steps: each fails the load at the first picture that is missing.
int load_one(Image **slot, const char *folder, const char *file) {
  char *name = nullptr;
  if (text_format(&name, "%s/%s", folder, file) < 0) return -1;
  *slot = xpm_load(name);
  free(name);
  return *slot ? 1 : -1;
}

// The set name is a path prefix and keeps its trailing slash; imageset_load gets the joined prefix
// and the number of pictures wanted.
int load_set(Image **images, int count, const char *folder, const char *set) {
  char *prefix = nullptr;
  if (text_format(&prefix, "%s/%s", folder, set) < 0) return -1;
  int result = imageset_load(images, count, prefix);
  free(prefix);
  return result;
}

// Allocates the pointer array and fills it. A count of zero is a success that leaves the array
// null, as for puzzles without labels. The old pointer is overwritten, so the previous array must
// have been freed first, which puzzle_load does through unload_pictures. The array starts zeroed,
// so a load that stops halfway can still be released by free_array.
int load_array(Image ***array, int count, const char *folder, const char *set) {
  if (count <= 0) return 1;
  *array = static_cast<Image **>(calloc(count, sizeof(Image *)));
  if (!*array) {
    error_log_out_of_memory();
    return -1;
  }
  return load_set(*array, count, folder, set);
}

// The count must be the one the array was loaded with.
void free_array(Image ***array, int count) {
  if (!*array) return;
  imageset_free(*array, count);
  free(*array);
  *array = nullptr;
}

// The game's cells, pieces, buttons and effects point at the pictures, so
// they go with them.
void clear_game(PuzzleState *s) {
  list_clear(s->cells);
  list_clear(s->pieces);
  list_clear(s->buttons);
  list_clear(s->effects);
  // The list of new effects has no free function of its own, so its entries are freed by hand
  // before it is cleared.
  int it = list_first();
  while (void *effect = list_next(s->new_effects, &it)) free(effect);
  list_clear(s->new_effects);
  deck_clear(s->deck);
  answer_reset(s->answer);
  for (Piece *&slot : s->slots) slot = nullptr;
  // The shortcuts point at the buttons just cleared above and would dangle if they stayed.
  if (s->key_map)
    for (int k = 0; k < s->key_map_size; ++k) s->key_map[k] = nullptr;
}

// Releases the game first and then the pictures, leaving each pointer null so that it can run
// again or after a partial load. It relies on the counts in the state still being those of the
// loaded puzzle, and ends with no puzzle loaded.
void unload_pictures(PuzzleState *s) {
  clear_game(s);
  for (Image **single : {&s->board, &s->piece_body, &s->box, &s->card, &s->keypad_base, &s->next, &s->empty_deck,
                         &s->begin_prompt}) {
    image_free(*single);
    *single = nullptr;
  }
  free_array(&s->piece_pictures, s->piece_count);
  free_array(&s->label_pictures, s->label_count);
  free_array(&s->cell_pictures, s->cell_count);
  free_array(&s->deck_symbols, s->deck_symbol_count);
  for (auto &set : s->fragments) imageset_free(set, FRAGMENTS);
  imageset_free(s->key_pictures, KEY_PICTURES);
  imageset_free(s->console_pictures, CONSOLE_PICTURES);
  imageset_free(s->key_symbols, KEY_SYMBOLS);
  imageset_free(s->entered_digits, ENTERED_DIGITS);
  // The answer only borrows the digit pictures, which have just been freed.
  s->answer->digits = nullptr;
  s->puzzle = PUZZLE_NONE;
  s->board_width = s->board_height = 0;
}

// Loads the pictures the kind flags call for and stops at the first failure. It does not clean up
// after itself: puzzle_load releases whatever was loaded before the failure.
int load_pictures(PuzzleState *s) {
  const char *f = s->folder;
  uint32_t kind = s->kind;
  if (load_one(&s->board, f, "board/base.xpm") < 0 || load_one(&s->piece_body, f, "piece/base.xpm") < 0 ||
      load_one(&s->begin_prompt, f, "begin.xpm") < 0)
    return -1;
  // A deck without a keypad needs these too, because its next button is drawn from pictures 3 to 5
  // of this set.
  if ((kind & (KIND_DECK | KIND_KEYPAD)) && load_set(s->key_pictures, KEY_PICTURES, f, "input/keys/") < 0) return -1;
  if (kind & KIND_DECK) {
    if ((kind & KIND_DECK_TEXT) && load_array(&s->deck_symbols, s->deck_symbol_count, f, "deck/symbols/") < 0)
      return -1;
    if (load_one(&s->card, f, "deck/base.xpm") < 0 || load_one(&s->next, f, "deck/next.xpm") < 0 ||
        load_one(&s->empty_deck, f, "deck/over.xpm") < 0)
      return -1;
  }
  if ((kind & KIND_BOX) && load_one(&s->box, f, "box/base.xpm") < 0) return -1;
  if (kind & KIND_KEYPAD) {
    if (load_one(&s->keypad_base, f, "input/base.xpm") < 0 ||
        load_set(s->key_symbols, KEY_SYMBOLS, f, "input/symbols/keys/") < 0 ||
        load_set(s->entered_digits, ENTERED_DIGITS, f, "input/symbols/entered/") < 0)
      return -1;
    s->answer->digits = s->entered_digits;
  }
  if (load_set(s->fragments[FRAGMENTS_PIECE_OUT], FRAGMENTS, f, "piece/fragments/out/") < 0 ||
      load_set(s->fragments[FRAGMENTS_PIECE_IN], FRAGMENTS, f, "piece/fragments/in/") < 0 ||
      load_set(s->fragments[FRAGMENTS_BOARD_NEGATIVE], FRAGMENTS, f, "board/fragments/negative/") < 0 ||
      load_set(s->fragments[FRAGMENTS_BOARD_POSITIVE], FRAGMENTS, f, "board/fragments/positive/") < 0)
    return -1;
  if (load_array(&s->label_pictures, s->label_count, f, "board/symbols/") < 0 ||
      load_array(&s->piece_pictures, s->piece_count, f, "piece/symbols/") < 0 ||
      load_array(&s->cell_pictures, s->cell_count, f, "board/pieces/") < 0 ||
      load_set(s->console_pictures, CONSOLE_PICTURES, f, "console/") < 0)
    return -1;
  return 1;
}

// Does nothing while the wanted picture is already the loaded one, so moving between puzzles with
// the same background keeps it.
void load_background() {
  if (background.wanted == background.loaded) return;
  image_free(background.picture);
  background.picture = nullptr;
  if (background.wanted >= 0) {
    char *name = nullptr;
    if (text_format(&name, "bg/%.3i.xpm", background.wanted) >= 0) background.picture = xpm_load(name);
    free(name);
  }
  // Recorded even if the picture could not be loaded: the background is then null and is not tried
  // again until the number changes or the record is reset.
  background.loaded = background.wanted;
}

// Makes a button from three pictures and hands it to the button list, which owns it from then on.
// A key of zero or more also becomes its keyboard shortcut; -1 means none. Without a key map the
// button still exists, just without a shortcut.
Button *add_button(PuzzleState *s, Image *const *pictures, int x, int y, ButtonAction action, void *data, int key) {
  Button *b = button_create();
  if (!b) return nullptr;
  button_init(b, pictures[0], pictures[1], pictures[2], nullptr);
  button_set_action(b, action, data, 0);
  b->x = x;
  b->y = y;
  if (list_append(s->buttons, b) < 0) {
    button_free(b);
    return nullptr;
  }
  if (key >= 0 && s->key_map && key < s->key_map_size) s->key_map[key] = b;
  return b;
}

void turn_action(Button *, void *data, int) { deck_turn(static_cast<PuzzleState *>(data)); }

// The board is finished when each piece lies in its cell; placed_count only
// keeps the running figure for the engine's own decisions.
bool every_piece_placed(const PuzzleState *s) {
  // The first unplaced piece settles the answer; an empty list counts as finished.
  int it = list_first();
  while (Piece *p = static_cast<Piece *>(list_next(s->pieces, &it)))
    if (!(p->flags & PIECE_PLACED)) return false;
  return true;
}

}  // namespace

PuzzleState *puzzle_state_create() {
  PuzzleState *s = new (std::nothrow) PuzzleState();
  if (!s) {
    error_log_out_of_memory();
    return nullptr;
  }
  s->puzzle = PUZZLE_NONE;
  s->snap_radius = SNAP_RADIUS;
  s->cells = list_create();
  s->pieces = list_create();
  s->buttons = list_create();
  s->effects = list_create();
  s->new_effects = list_create();
  s->deck = deck_create();
  s->answer = answer_create(ANSWER_CAPACITY);
  // puzzle_state_free accepts a state with some of these parts missing.
  if (!s->cells || !s->pieces || !s->buttons || !s->effects || !s->new_effects || !s->deck || !s->answer) {
    puzzle_state_free(s);
    return nullptr;
  }
  // These four lists own their entries. new_effects gets no free function because puzzle_tick
  // moves its entries into effects and then clears it, which must not free them.
  list_set_free_func(s->cells, piece_free);
  list_set_free_func(s->pieces, piece_free);
  list_set_free_func(s->buttons, button_free);
  list_set_free_func(s->effects, free_effect);
  for (int &entry : s->symbol_map) entry = -1;
  return s;
}

void puzzle_state_free(PuzzleState *s) {
  if (!s) return;
  // unload_pictures uses all of these parts, so it is skipped when creation failed partway; no
  // pictures have been loaded by then.
  if (s->cells && s->pieces && s->buttons && s->effects && s->new_effects && s->deck && s->answer) unload_pictures(s);
  list_free(s->cells);
  list_free(s->pieces);
  list_free(s->buttons);
  list_free(s->effects);
  list_free(s->new_effects);
  deck_free(s->deck);
  answer_free(s->answer);
  free(s->key_map);
  free(s->folder);
  free(s->timer_text);
  delete s;
}

// Replaces the loaded puzzle. An index out of range changes nothing, while any later failure
// leaves no puzzle loaded. A missing background does not count as a failure.
int puzzle_load(PuzzleState *s, int index) {
  if (index < 0 || index >= PUZZLE_COUNT) return -1;
  // Must come before configure, which overwrites the picture counts: the old arrays have to be
  // freed with their old lengths.
  unload_pictures(s);
  s->kind = 0;
  // configure writes only the entries its card texts use, and only for puzzles with such texts, so
  // the previous puzzle's entries are wiped here.
  for (int &entry : s->symbol_map) entry = -1;
  if (PUZZLE_CONFIGURE[index](s) < 0) return -1;
  if (load_pictures(s) < 0) {
    error_log_write("Puzzle %i (%s) cannot be loaded\n", index, s->folder ? s->folder : "");
    unload_pictures(s);
    return -1;
  }
  s->puzzle = index;
  load_background();
  s->board_width = s->board->width;
  s->board_height = s->board->height;
  return 1;
}

// Loads the selected puzzle unless it is already the current one, then places the board for play.
// Returns the index of the puzzle now loaded, or -1 if there is none.
int puzzle_enter(PuzzleState *s, int selected) {
  if (selected != s->puzzle) puzzle_load(s, selected);
  if (s->puzzle == PUZZLE_NONE) return -1;
  // Centred horizontally: a board 500 wide on a screen 800 wide would start at 150.
  s->board_x = (SCREEN_WIDTH - s->board_width) / 2;
  s->board_y = s->top_play;
  return s->puzzle;
}

void puzzle_set_console_actions(ButtonAction hints, ButtonAction ask_return, void *data) {
  console_actions = {hints, ask_return, data};
}

// Starts a fresh game of the loaded puzzle; calling it again restarts. The pictures stay loaded,
// while cells, pieces, buttons and effects are made anew.
void puzzle_start(PuzzleState *s) {
  if (s->puzzle == PUZZLE_NONE) return;
  // Allocated once and kept for later games. If memory runs out the game goes on without
  // shortcuts, and the next start tries again.
  if (!s->key_map) {
    int size = key_count() > KEY_MAP_MIN ? key_count() : KEY_MAP_MIN;
    s->key_map = static_cast<Button **>(calloc(size, sizeof(Button *)));
    s->key_map_size = s->key_map ? size : 0;
    if (!s->key_map) error_log_out_of_memory();
  }
  clear_game(s);
  // The board comes before the deal, because each new piece copies its knob offsets from the cell
  // it belongs in.
  PUZZLE_BUILD_BOARD[s->puzzle](s);
  PUZZLE_DEAL_PIECES[s->puzzle](s);
  s->placed_count = 0;
  s->wrong_drops = 0;
  s->keypad_errors = 0;
  s->deck_count = 0;
  s->state = 0;
  s->clock_start = puzzle_clock_now();
  s->elapsed = 0;
  text_copy(&s->timer_text, "0:00");
  Image *const *console = s->console_pictures;
  // The console set interleaves the two buttons: even pictures belong to the first, odd ones to
  // the second.
  Image *const first[3] = {console[0], console[2], console[4]}, *const second[3] = {console[1], console[3], console[5]};
  add_button(s, first, s->console_x[0], s->console_y[0], console_actions.hints, console_actions.data, -1);
  add_button(s, second, s->console_x[1], s->console_y[1], console_actions.ask_return, console_actions.data,
             KEY_ESCAPE);
  if (s->kind & KIND_KEYPAD) keypad_add_buttons(s);
  if (s->kind & KIND_DECK) {
    Image *const *keys = s->key_pictures;
    int card_h = s->card ? s->card->height : 0, key_h = keys[3] ? keys[3]->height : 0;
    Image *const next[3] = {keys[3], keys[4], keys[5]};
    // Centred on the card's height, then lowered a little. With the deck at y = 415, a card 100
    // high and a key 40 high, the button lands at 415 + 50 - 20 + 4 = 449.
    add_button(s, next, s->deck_x + NEXT_BUTTON_DX, s->deck_y + card_h / 2 - key_h / 2 + NEXT_BUTTON_DY, turn_action, s,
               KEY_SPACE);
    for (int k = SLOT_TOP; k <= SLOT_THIRD; ++k) {
      // With the deck at (380, 415), k = 2 gives (376, 419).
      s->slot_x[k] = s->deck_x - DECK_SLOT_STEP * k;
      s->slot_y[k] = s->deck_y + DECK_SLOT_STEP * k;
    }
    s->state |= PUZZLE_UNOPENED;
  }
}

// Advances the game by one engine tick. Animations run first, then deck and keypad, shortcuts,
// clock and the completion check, so each sees what the earlier steps did in the same tick.
void puzzle_tick(PuzzleState *s) {
  if (s->puzzle == PUZZLE_NONE) return;
  int mx = mouse_x(), my = mouse_y();
  // Pieces: animations, the deck count and the pieces to bring to the front.
  s->deck_count = s->pieces->count;
  bool touched = false;
  int it = list_first();
  while (Piece *p = static_cast<Piece *>(list_next(s->pieces, &it))) {
    piece_animate(p, mx, my);
    if (p->flags & PIECE_OUT) s->deck_count -= 1;
    if (p->flags & PIECE_TOUCHED) touched = true;
  }
  // Pieces asking to come to the front move to the end, in their order.
  void **items = s->pieces->items;
  int count = s->pieces->count, moved = 0;
  // Entries from count - moved onwards were moved during this pass and are not looked at again.
  // After a move the next piece has slid into place i, so i stays put. With A, B, C, D and both A
  // and C asking, the result is B, D, A, C.
  for (int i = 0; i < count - moved;) {
    Piece *p = static_cast<Piece *>(items[i]);
    if (p && (p->flags & PIECE_TO_FRONT)) {
      p->flags &= ~PIECE_TO_FRONT;
      std::memmove(items + i, items + i + 1, sizeof(void *) * (count - i - 1));
      items[count - 1] = p;
      ++moved;
    } else {
      ++i;
    }
  }
  it = list_first();
  while (Piece *cell = static_cast<Piece *>(list_next(s->cells, &it))) piece_animate(cell, mx, my);
  it = list_first();
  while (Button *b = static_cast<Button *>(list_next(s->buttons, &it))) button_tick(b);
  it = list_first();
  while (Effect *e = static_cast<Effect *>(list_next(s->effects, &it))) effect_tick(e);
  bool study = s->state & PUZZLE_STUDY;
  // The deck and keypad stand still in study mode; the animations above do not.
  if ((s->kind & KIND_DECK) && !study) deck_step(s);
  if ((s->kind & KIND_KEYPAD) && !study) keypad_step(s);
  // A counter of 3 keeps the state busy until the third tick from now.
  if ((s->state & PUZZLE_BUSY) && --s->busy_counter <= 0) s->state &= ~PUZZLE_BUSY;
  // Keyboard shortcuts press their buttons, which spring back by themselves.
  if (s->key_map && !study && !captions_running()) {
    // The map keeps the size it was allocated with, while key_count may have changed since, so the
    // smaller of the two bounds the loop.
    int keys = key_count() < s->key_map_size ? key_count() : s->key_map_size;
    for (int k = 0; k < keys; ++k) {
      if (s->key_map[k] && key_pressed(k)) {
        button_press(s->key_map[k]);
        button_flash(s->key_map[k]);
      }
    }
  }
  // The clock counts from the first deck turn or the first touch of a piece.
  uint32_t now = puzzle_clock_now();
  if (s->state & PUZZLE_CLOCK_RUNNING) {
    // Unsigned subtraction gives the right span even if the millisecond count wrapped in between.
    uint32_t ms = now - s->clock_start;
    // Past the limit the time and its text simply stay at their last values.
    if (ms <= CLOCK_LIMIT_MS) {
      int seconds = int(ms / 1000);
      s->elapsed = seconds;
      // 125400 ms is 125 whole seconds and reads "2:05".
      text_format(&s->timer_text, "%i:%.2i", seconds / 60, seconds % 60);
    }
  } else {
    if ((s->state & PUZZLE_TURNING) || touched) s->state |= PUZZLE_CLOCK_RUNNING;
    // Moved along on every tick until the clock runs, so time spent before the first move is not
    // counted.
    s->clock_start = now;
  }
  // Runs once, on the tick that finds the last piece placed, and strips the flags that could leave
  // a piece hidden or in mid-effect on the finished board.
  if (!(s->state & PUZZLE_COMPLETE) && every_piece_placed(s)) {
    s->state |= PUZZLE_COMPLETE;
    it = list_first();
    while (Piece *p = static_cast<Piece *>(list_next(s->pieces, &it))) {
      p->flags &= ~(PIECE_HIGHLIGHTED | PIECE_HIDDEN | PIECE_REVEALING | PIECE_VANISHING);
    }
  }
  // Finished effects go; this tick's new ones join the drawn list.
  it = list_first();
  while (Effect *e = static_cast<Effect *>(list_next(s->effects, &it))) {
    if (e->flags & EFFECT_FINISHED) {
      list_remove(s->effects, e);
      free(e);
    }
  }
  // Compacting waits until the walk is over, so entries do not shift under the iterator.
  list_compact_ordered(s->effects);
  it = list_first();
  // Ownership passes to the drawn list. An effect added this tick gets its first effect_tick on
  // the next one.
  while (Effect *e = static_cast<Effect *>(list_next(s->new_effects, &it)))
    if (list_append(s->effects, e) < 0) free(e);
  list_clear(s->new_effects);
}

// Takes ownership of the effect, freeing it if it cannot be queued. It goes to the waiting list,
// not the drawn one, so pieces and effects can add more while puzzle_tick walks its lists.
void puzzle_add_effect(PuzzleState *s, Effect *effect, int x, int y) {
  effect->x = x;
  effect->y = y;
  if (list_append(s->new_effects, effect) < 0) free(effect);
}

// Centres a burn on the given rectangle. The size is switched before the position is worked out,
// since that uses the burn's own width and height.
void puzzle_add_burn(PuzzleState *s, int x, int y, int w, int h) {
  Effect *burn = effect_create(EFFECT_BURN);
  if (!burn) return;
  if (s->kind & KIND_LARGE_BURN) effect_burn_large(burn);
  puzzle_add_effect(s, burn, x + w / 2 - burn->width / 2, y + h / 2 - burn->height / 2);
}

bool puzzle_complete(const PuzzleState *s) { return s->state & PUZZLE_COMPLETE; }
bool puzzle_clock_running(const PuzzleState *s) { return s->state & PUZZLE_CLOCK_RUNNING; }
// Ranks by whole elapsed seconds, which stop growing at the clock limit.
int puzzle_state_rank(const PuzzleState *s) { return puzzle_rank(s->puzzle, s->elapsed); }
// Sets only the flag. The next tick then takes the game as already complete and skips clearing the
// pieces' flags.
void puzzle_set_complete(PuzzleState *s) { s->state |= PUZZLE_COMPLETE; }

// The new source should be in place before a game starts: clock_start holds a reading of the old
// one, and the two need not share an origin.
void puzzle_set_clock(PuzzleClock clock) { clock_source = clock; }
uint32_t puzzle_clock_now() { return clock_source ? clock_source() : steady_ms(); }

// Forgets both numbers but keeps the picture, which is released when the next numbered background
// is loaded.
void puzzle_background_reset() {
  background.wanted = -1;
  background.loaded = -1;
}

// Keeps the wanted number, so the next puzzle load brings the picture back.
void puzzle_background_free() {
  image_free(background.picture);
  background.picture = nullptr;
  background.loaded = -1;
}

// Only notes the number; the picture changes when puzzle_load reaches load_background.
void puzzle_background_set(int number) { background.wanted = number; }

Image *puzzle_background_picture() { return background.picture; }

// --- developer keys ---

namespace {

bool any_growing(const PuzzleState *s) {
  int it = list_first();
  while (Piece *p = static_cast<Piece *>(list_next(s->pieces, &it)))
    if (p->flags & PIECE_GROWING) return true;
  return false;
}

// Puts the piece exactly on its cell, out of the deck, and drops it there.
void place_on_cell(PuzzleState *s, Piece *p) {
  Piece *cell = cell_at(s, p->target_column, p->target_row);
  if (cell) {
    // Cells are kept relative to the board, pieces in screen coordinates.
    p->x = s->board_x + cell->x;
    p->y = s->board_y + cell->y;
  }
  // A piece still in the deck is hidden and fixed; these flags have to go before it can be dropped
  // like one the player moved.
  p->flags &= ~(PIECE_WAITING | PIECE_HIDDEN | PIECE_FIXED | PIECE_HIDE_COUNTDOWN);
  p->flags |= PIECE_OUT;
  piece_drop(s, p);
}

}  // namespace

void puzzle_dev_reveal(PuzzleState *s) {
  // Refused while a card is turning, when no card is on top, or while a piece is still growing.
  if ((s->kind & KIND_KEYPAD) && !(s->state & PUZZLE_TURNING) && s->slots[SLOT_TOP] && !any_growing(s))
    deck_reveal_top(s);
}

void puzzle_dev_place_one(PuzzleState *s) {
  int it = list_first();
  while (Piece *p = static_cast<Piece *>(list_next(s->pieces, &it))) {
    // Pieces still waiting in the deck are fixed, so this picks the first one already in the
    // player's reach.
    if (!(p->flags & (PIECE_PLACED | PIECE_FIXED))) {
      place_on_cell(s, p);
      return;
    }
  }
}

void puzzle_dev_place_all_but_three(PuzzleState *s) {
  int unplaced = 0;
  int it = list_first();
  while (Piece *p = static_cast<Piece *>(list_next(s->pieces, &it)))
    if (!(p->flags & PIECE_PLACED)) ++unplaced;
  if (unplaced <= 3) return;
  // With 10 unplaced pieces, 7 are placed; with three or fewer the function has already returned.
  int to_place = unplaced - 3;
  it = list_first();
  while (to_place > 0) {
    Piece *p = static_cast<Piece *>(list_next(s->pieces, &it));
    if (!p) break;
    // Pieces already placed do not use up the count.
    if (p->flags & PIECE_PLACED) continue;
    // A piece the cards show goes too; the cards move on below.
    place_on_cell(s, p);
    --to_place;
  }
  for (int i = 0; i < 3; ++i) deck_turn_forward(s);
}
