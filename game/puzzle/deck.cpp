// The deck, the card slots and their turning animation, pulling and
// revealing pieces, the keypad and the answer entry.
#include "game/puzzle/deck.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "game/audio/sound.h"
#include "game/base/error_log.h"
#include "game/base/list.h"
#include "game/controls/button.h"
#include "game/display/draw.h"
#include "game/display/render_queue.h"
#include "game/display/video.h"
#include "game/effects/effect.h"
#include "game/images/font.h"
#include "game/images/image.h"
#include "game/input/input.h"
#include "game/puzzle/piece.h"
#include "game/puzzle/puzzle_state.h"

namespace {

// Keeps a puzzle's pile of cards filled from a shuffled deck, animates the turning of that pile,
// and checks answers typed on a keypad. Pieces stay in the deck's list for good; the flags on each
// piece and the slots it lies in decide whether it can become a card. deck_turn changes the slots
// at once, and deck_step then plays the matching movement over later calls, with PUZZLE_TURNING
// blocking pulls, submits and further turns meanwhile. A submitted answer is judged immediately,
// but keypad_step acts on it only when the digits have arrived, either revealing the top piece or
// scattering the digits.
constexpr int TURN_SLIDE = 50;     // pixels the leaving card slides out and back
constexpr int PULL_FOLLOW_TICKS = 4;
constexpr uint8_t FREE_PIECE_TINT[3] = {255, 150, 150};
constexpr int KEY_BACKSPACE = 8;

Piece *&top(PuzzleState *s) { return s->slots[SLOT_TOP]; }

bool in_slots(const PuzzleState *s, const Piece *p) {
  return s->slots[SLOT_TOP] == p || s->slots[SLOT_SECOND] == p || s->slots[SLOT_THIRD] == p;
}

// A piece for the back of the pile: waiting in the deck and not on a card
// already, so no piece ever lies in two slots.
Piece *find_waiting(PuzzleState *s) {
  // The limit covers the rest of the current pass plus one full pass after a reshuffle, so a piece
  // that qualifies is found wherever the pass stands. With 10 pieces, 24 draws are allowed and 20
  // would do. Without a limit the loop would never end once no piece qualifies.
  int n = deck_size(s->deck);
  for (int draws = 0; draws < 2 * n + 4; ++draws) {
    Piece *p = deck_draw(s->deck);
    if (!p) return nullptr;
    if ((p->flags & PIECE_WAITING) && !(p->flags & (PIECE_OUT | PIECE_PLACED)) && !in_slots(s, p)) return p;
  }
  return nullptr;
}

// A card's piece goes back among the pieces the deck may draw, unless it
// was placed: a placed piece is never drawn again.
void wait_again(Piece *p) {
  if (p && !(p->flags & PIECE_PLACED)) p->flags |= PIECE_WAITING;
}

// No new card: the pile closes up and turns among the cards it still holds.
void turn_without_new_card(PuzzleState *s) {
  Piece **slot = s->slots;
  // The leaving card is noted before the gaps are closed, so it is the old top even when its piece
  // is out and its slot is emptied below.
  slot[SLOT_LEAVING] = slot[SLOT_TOP];
  int emptied = 0;
  for (int k = SLOT_TOP; k <= SLOT_THIRD; ++k) {
    if (slot[k] && (slot[k]->flags & PIECE_OUT)) {
      slot[k] = nullptr;
      ++emptied;
    }
  }
  if (!slot[SLOT_TOP]) {
    slot[SLOT_TOP] = slot[SLOT_SECOND];
    slot[SLOT_SECOND] = nullptr;
  }
  if (!slot[SLOT_SECOND]) {
    slot[SLOT_SECOND] = slot[SLOT_THIRD];
    slot[SLOT_THIRD] = nullptr;
  }
  if (s->deck_count >= 3) {
    // The old top goes behind the others; empty slots are skipped, so the
    // rotation moves each card once and keeps every piece in one slot.
    Piece *cards[3];
    int n = 0;
    for (int k = SLOT_TOP; k <= SLOT_THIRD; ++k)
      if (slot[k]) cards[n++] = slot[k];
    // With cards A, B, C the slots become B, C, A; with only A and B they become B, A and empty.
    // When n is 0 the test on k comes first, so the remainder is never taken by zero.
    for (int k = 0; k < 3; ++k) slot[k] = k < n ? cards[(k + 1) % n] : nullptr;
  } else if (s->deck_count == 2 && emptied == 0) {
    // The swap is made only if no slot was emptied: when the top piece had gone out, closing up
    // has already brought the next card to the top, and swapping would put it back underneath.
    Piece *t = slot[SLOT_TOP];
    slot[SLOT_TOP] = slot[SLOT_SECOND];
    slot[SLOT_SECOND] = t;
  } else if (s->deck_count == 1) {
    // A single card has no other to pass behind, so no leaving card is kept and deck_draw_cards
    // skips it.
    slot[SLOT_LEAVING] = nullptr;
  }
}

void move(PuzzleState *s, int slot, int dx, int dy) {
  s->slot_x[slot] += dx;
  s->slot_y[slot] += dy;
}

void draw_face(PuzzleState *s, const Piece *p, int x, int y) {
  if (!s->card) return;
  if (!(s->kind & KIND_DECK_TEXT)) {
    if (p->symbol)
      image_draw(p->symbol, x + s->card->width / 2 - p->symbol->width / 2 + s->card_dx,
                 y + s->card->height / 2 - p->symbol->height / 2 + s->card_dy, true);
    return;
  }
  if (!p->text || !s->deck_symbols) return;
  // The first pass only measures. Both passes must skip the same characters, or the row would not
  // be centred; each symbol drawn counts its width plus a 1 pixel gap.
  int total = 0, tallest = 0;
  for (const char *c = p->text; *c; ++c) {
    int k = s->symbol_map[(unsigned char)*c % SYMBOL_MAP_SIZE];
    if (k < 0 || k >= s->deck_symbol_count || !s->deck_symbols[k]) continue;
    total += s->deck_symbols[k]->width + 1;
    if (s->deck_symbols[k]->height > tallest) tallest = s->deck_symbols[k]->height;
  }
  if (total <= 0) return;
  int cx = x + s->card->width / 2 - total / 2;
  // The symbols share a bottom line. On a card 100 high at y 0 with a tallest symbol of 20, bottom
  // is 60, so a symbol 12 high is drawn at y 48.
  int bottom = y + s->card->height / 2 - tallest / 2 + tallest;
  for (const char *c = p->text; *c; ++c) {
    int k = s->symbol_map[(unsigned char)*c % SYMBOL_MAP_SIZE];
    if (k < 0 || k >= s->deck_symbol_count || !s->deck_symbols[k]) continue;
    Image *symbol = s->deck_symbols[k];
    image_draw(symbol, cx, bottom - symbol->height, false);
    cx += symbol->width + 1;
  }
}

void draw_leaving(PuzzleState *s) {
  const Piece *p = s->slots[SLOT_LEAVING];
  image_draw(s->card, s->slot_x[SLOT_LEAVING], s->slot_y[SLOT_LEAVING], true);
  // In the first turn the leaving card was never shown face up, since the pile was still unopened,
  // so its face is left out.
  if (!(s->state & PUZZLE_FIRST_TURN)) draw_face(s, p, s->slot_x[SLOT_LEAVING], s->slot_y[SLOT_LEAVING]);
}

// "Try again" in white on a darkened box, on the answer line where the
// wrong digits were.
void draw_retry(const PuzzleState *s) {
  static constexpr uint8_t WHITE[3] = {255, 255, 255};
  static constexpr const char *TEXT = "Try again";
  int height = 0, top = 0;
  text_measure(TEXT, nullptr, &height, &top);
  const Image *digit = s->entered_digits[0];
  int line_middle = s->answer->y + (digit ? digit->height / 2 : 0);
  text_draw(TEXT, s->answer->x, line_middle + (height - top) / 2, WHITE, TEXT_DARK_BOX | TEXT_ERASE_NEXT);
}

void keypad_action(Button *button, void *data, int value) {
  PuzzleState *state = static_cast<PuzzleState *>(data);
  // Submitting goes through keypad_submit, because the entry itself does not know the top piece
  // whose answer it is compared with.
  if (value == KEYPAD_ERASE)
    answer_erase(state->answer);
  else if (value == KEYPAD_SUBMIT)
    keypad_submit(state);
  else
    answer_type(state->answer, button, value);
}

// Width of the first length digits, with 2 pixels after each. It is also the offset of the next
// digit: with pictures 20 wide, the third digit starts at 44. The text must hold digits only, as
// each character is used as an index into the pictures.
int text_width(const AnswerEntry *e, int length) {
  int width = 0;
  for (int i = 0; i < length; ++i) {
    const Image *digit = e->digits ? e->digits[e->text[i] - '0'] : nullptr;
    width += (digit ? digit->width : 0) + 2;
  }
  return width;
}

void slide_rest(ImageSlide *slide) {
  slide->image = nullptr;
  slide->flags = SLIDE_ARRIVED;
}

}  // namespace

// --- the deck ---

Deck *deck_create() {
  Deck *deck = new (std::nothrow) Deck();
  if (!deck || !(deck->pieces = list_create())) {
    delete deck;
    error_log_out_of_memory();
    return nullptr;
  }
  return deck;
}

void deck_free(Deck *deck) {
  if (!deck) return;
  list_free(deck->pieces);
  // The order array comes from realloc and the deck from new, so each has its own way of being
  // released.
  free(deck->order);
  delete deck;
}

int deck_size(const Deck *deck) { return deck->pieces->count; }

int deck_add(Deck *deck, Piece *piece) {
  // Room in the order array is made before the piece is appended, so a failure in either step
  // leaves the number of pieces and the existing order as they were. Capacity goes 64, 128, 256
  // and so on.
  int n = deck->pieces->count + 1;
  if (n > deck->capacity) {
    int capacity = deck->capacity ? deck->capacity * 2 : 64;
    int *order = static_cast<int *>(realloc(deck->order, sizeof(int) * capacity));
    if (!order) {
      error_log_out_of_memory();
      return -1;
    }
    deck->order = order;
    deck->capacity = capacity;
  }
  if (list_append(deck->pieces, piece) < 0) return -1;
  // The new index takes a random place and the index that was there moves to the end. With order
  // 2, 0, 1 and j = 1, the result is 2, 3, 1, 0: still each index exactly once.
  int j = rand() % n;
  deck->order[n - 1] = deck->order[j];
  deck->order[j] = n - 1;
  return 1;
}

Piece *deck_draw(Deck *deck) {
  int n = deck->pieces->count;
  if (n == 0) return nullptr;
  // A draw only advances the position and removes nothing. When the pass is used up, the order is
  // rebuilt at random, so each piece comes once per pass, though the last of one pass may also be
  // the first of the next.
  if (deck->position >= n) {
    for (int i = 0; i < n; ++i) {
      int j = rand() % (i + 1);
      deck->order[i] = deck->order[j];
      deck->order[j] = i;
    }
    deck->position = 0;
  }
  return static_cast<Piece *>(deck->pieces->items[deck->order[deck->position++]]);
}

void deck_clear(Deck *deck) { list_clear(deck->pieces); }

// --- the cards ---

void deck_turn_forward(PuzzleState *s) {
  // The new card is looked for while the present cards are still in their slots, so in_slots keeps
  // the card about to leave from being picked straight away.
  Piece *found = find_waiting(s);
  if (s->kind & KIND_DECK_TEXT) {
    // In a text deck these two are marked as waiting even when no new card is found; in_slots
    // still keeps them from being drawn while they lie in the pile.
    wait_again(s->slots[SLOT_TOP]);
    wait_again(s->slots[SLOT_SECOND]);
  }
  if (!found) {
    turn_without_new_card(s);
    return;
  }
  wait_again(top(s));
  s->slots[SLOT_LEAVING] = s->slots[SLOT_TOP];
  s->slots[SLOT_TOP] = s->slots[SLOT_SECOND];
  s->slots[SLOT_SECOND] = s->slots[SLOT_THIRD];
  s->slots[SLOT_THIRD] = found;
  found->flags &= ~PIECE_WAITING;
}

void deck_turn(PuzzleState *s) {
  if (!(s->kind & KIND_DECK) || (s->state & PUZZLE_TURNING)) return;
  if ((s->kind & KIND_KEYPAD) && (s->answer->flags & ANSWER_SUBMITTED)) return;
  if (s->state & PUZZLE_UNOPENED) {
    // Each call adds one card at the back, so three calls bring the first piece found up to the
    // top. The regular turn below then sends that one away, and the second piece found becomes the
    // first top card seen.
    for (int i = 0; i < 3; ++i) deck_turn_forward(s);
    s->state = (s->state & ~PUZZLE_UNOPENED) | PUZZLE_FIRST_TURN;
  }
  Piece *old_top = top(s);
  if (old_top) {
    if (s->deck_count == 0) return;
    if (!(old_top->flags & PIECE_PLACED) && (old_top->flags & PIECE_OUT)) {
      // A loose piece goes back to being a card: the count must rise and PIECE_OUT must go before
      // deck_turn_forward, because turn_without_new_card empties the slots of pieces that are out
      // and chooses its case by the count.
      s->deck_count += 1;
      old_top->flags &= ~PIECE_OUT;
    }
  }
  deck_turn_forward(s);
  // The leaving card starts exactly where the top card lay. The other slots keep their positions
  // until phase 0 of deck_step. A counter of 0 makes that phase finish on its first step.
  s->slot_x[SLOT_LEAVING] = s->slot_x[SLOT_TOP];
  s->slot_y[SLOT_LEAVING] = s->slot_y[SLOT_TOP];
  s->turn_counter = 0;
  s->turn_phase = 0;
  s->state |= PUZZLE_TURNING;
  // Only a piece that was loose outside the pile gets the return effect; one still fixed never
  // left its card. If no effect can be created, the piece is still hidden and the sound still
  // plays.
  if (!(s->kind & KIND_DECK_TEXT) && old_top && !(old_top->flags & (PIECE_PLACED | PIECE_FIXED))) {
    piece_hide_after(old_top, RETURN_HIDE_TICKS);
    if (Effect *flare = effect_create(EFFECT_FLARE))
      puzzle_add_effect(s, flare, old_top->x + old_top->width / 2 - flare->width / 2,
                        old_top->y + old_top->height / 2 - flare->height / 2);
    controls_play_sound(SOUND_PIECE_RETURN);
  }
  if (s->kind & KIND_KEYPAD) answer_reset(s->answer);
}

int deck_pull(PuzzleState *s, int x, int y) {
  if (!(s->kind & KIND_DECK) || (s->kind & KIND_DECK_TEXT)) return 0;
  if (s->state & (PUZZLE_TURNING | PUZZLE_UNOPENED)) return 0;
  Piece *p = top(s);
  if (!p || !s->card || (p->flags & PIECE_PLACED)) return 0;
  int tx = s->slot_x[SLOT_TOP], ty = s->slot_y[SLOT_TOP];
  if (x < tx || x >= tx + s->card->width || y < ty || y >= ty + s->card->height) return 0;
  // Only one loose piece is allowed at a time: a single piece in the puzzle that is not fixed
  // refuses the pull.
  int it = list_first();
  while (Piece *q = static_cast<Piece *>(list_next(s->pieces, &it)))
    if (!(q->flags & PIECE_FIXED)) return 0;
  p->flags &= ~(PIECE_WAITING | PIECE_HIDDEN | PIECE_FIXED);
  // PIECE_OUT is set before the piece starts to follow the pointer, so deck_step does not take the
  // movement away from the rest position for a piece leaving the deck by itself.
  p->flags |= PIECE_OUT;
  p->x = p->home_x = p->rest_x = s->deck_x + CARD_INSET;
  p->y = p->home_y = p->rest_y = s->deck_y + CARD_INSET;
  piece_to_front(p);
  piece_reveal(p);
  piece_follow(p, PULL_FOLLOW_TICKS, x, y);
  controls_play_sound(SOUND_PIECE_EMERGE);
  return 1;
}

void deck_reveal_top(PuzzleState *s) {
  answer_reset(s->answer);
  Piece *p = top(s);
  if (!p) return;
  p->flags &= ~(PIECE_HIDDEN | PIECE_FIXED);
  p->x = s->deck_x + CARD_INSET;
  p->y = s->deck_y + CARD_INSET;
  piece_grow(p);
  p->flags |= PIECE_OUT;
  // The count drops before the turn, since turn_without_new_card relies on it. With three cards
  // and no new one, the count becomes 2, the revealed piece's slot is closed up, and the two
  // others keep their order.
  s->deck_count -= 1;
  piece_to_front(p);
  deck_turn_forward(s);
  s->state |= PUZZLE_BUSY;
  s->busy_counter = BUSY_AFTER_REVEAL;
  // This must come after deck_turn_forward, which may mark the old top as waiting again; the
  // revealed piece is out and must not count as waiting in the deck.
  p->flags &= ~PIECE_WAITING;
}

void deck_step(PuzzleState *s) {
  if (s->state & PUZZLE_TURNING) {
    // The counter runs down once per step, and a phase ends on the step that brings it to 0. With
    // three or more cards, a turn takes 1 step for phase 0, 50 out, DECK_SLOT_STEP diagonally, 50
    // back and 1 to clear the flags.
    bool done = --s->turn_counter <= 0;
    if (s->deck_count <= 1) s->turn_phase = TURN_PHASE_DONE;
    bool many = s->deck_count > 2;
    switch (s->turn_phase) {
      case 0:
        // The pieces have already moved up one slot, so each slot takes over the position of the
        // one behind it. The cards therefore stay where they were on screen until phase 2 moves
        // them. The third slot keeps its place, and the new card lies under the second.
        s->slot_x[SLOT_TOP] = s->slot_x[SLOT_SECOND];
        s->slot_y[SLOT_TOP] = s->slot_y[SLOT_SECOND];
        if (many) {
          s->slot_x[SLOT_SECOND] = s->slot_x[SLOT_THIRD];
          s->slot_y[SLOT_SECOND] = s->slot_y[SLOT_THIRD];
        }
        s->turn_counter = TURN_SLIDE;
        if (done) s->turn_phase = 1;
        break;
      case 1:
        move(s, SLOT_LEAVING, 1, 0);
        if (done) {
          s->turn_counter = DECK_SLOT_STEP;
          s->turn_phase = 2;
        }
        break;
      case 2:
        move(s, SLOT_TOP, 1, -1);
        if (many) {
          move(s, SLOT_SECOND, 1, -1);
          move(s, SLOT_THIRD, 1, -1);
        } else {
          for (int k : {SLOT_SECOND, SLOT_THIRD}) {
            s->slot_x[k] = s->slot_x[SLOT_TOP];
            s->slot_y[k] = s->slot_y[SLOT_TOP];
          }
        }
        if (!(s->kind & KIND_DECK_TEXT) && top(s)) {
          Piece *p = top(s);
          // The rest position moves along with the piece, otherwise the check at the end of this
          // function would see a difference and count the piece as having left the deck.
          p->x += 1;
          p->y -= 1;
          p->rest_x = p->x;
          p->rest_y = p->y;
        }
        move(s, SLOT_LEAVING, -1, 1);
        if (done) {
          s->turn_counter = TURN_SLIDE;
          s->turn_phase = 3;
        }
        break;
      case 3:
        move(s, SLOT_LEAVING, -1, 0);
        if (done) {
          // The hindmost card has travelled with the pile and now lies one place too far forward;
          // shifting it back by one slot step restores the spacing for the next turn.
          if (many)
            move(s, SLOT_THIRD, -DECK_SLOT_STEP, DECK_SLOT_STEP);
          else if (s->deck_count == 2)
            move(s, SLOT_SECOND, -DECK_SLOT_STEP, DECK_SLOT_STEP);
          s->turn_counter = 0;
          s->turn_phase = 4;
        }
        break;
      default:
        s->state &= ~(PUZZLE_TURNING | PUZZLE_UNOPENED | PUZZLE_FIRST_TURN);
        break;
    }
  }
  // A piece moved off the top card (without a pull) has left the deck.
  Piece *p = top(s);
  // A piece still counting down to being hidden is left out, so a piece on its way back to the
  // deck is not declared out again.
  if (!(s->kind & KIND_DECK_TEXT) && p && !(p->flags & (PIECE_OUT | PIECE_PLACED | PIECE_HIDE_COUNTDOWN)) &&
      (p->x != p->rest_x || p->y != p->rest_y)) {
    p->flags &= ~(PIECE_HIDDEN | PIECE_FIXED);
    p->flags |= PIECE_OUT | PIECE_DEALT;
  }
}

void deck_draw_cards(PuzzleState *s) {
  if (s->deck_count <= 0) {
    if (s->empty_deck) image_draw(s->empty_deck, s->deck_x, s->deck_y, true);
  } else if (s->card) {
    bool turning = s->state & PUZZLE_TURNING;
    // From phase 2 on the leaving card is drawn before the pile and so passes beneath it; in
    // phases 0 and 1 it is drawn last, on top, while it slides out.
    if (turning && s->turn_phase >= 2 && s->slots[SLOT_LEAVING]) draw_leaving(s);
    int n = s->deck_count < 2 ? s->deck_count : 2;
    // Drawn from the back to the front so that the top card covers the others. Slots without a
    // piece are skipped, except in an unopened pile, which shows plain cards whatever the slots
    // hold.
    for (int k = n; k >= 0; --k) {
      if (s->state & PUZZLE_UNOPENED) {
        image_draw(s->card, s->slot_x[k], s->slot_y[k], true);
      } else if (s->slots[k]) {
        image_draw(s->card, s->slot_x[k], s->slot_y[k], true);
        if (!(s->state & PUZZLE_BUSY)) draw_face(s, s->slots[k], s->slot_x[k], s->slot_y[k]);
      }
    }
    if (turning && s->turn_phase < 2 && s->slots[SLOT_LEAVING]) draw_leaving(s);
    Piece *p = top(s);
    // A top piece that is not fixed is loose, and its card is tinted to show this.
    if (p && !(p->flags & PIECE_FIXED)) {
      EffectCommand tint = {};
      tint.image = s->card;
      tint.x = s->slot_x[SLOT_TOP];
      tint.y = s->slot_y[SLOT_TOP];
      tint.flags = EFFECT_TINT | EFFECT_NO_DIRTY;
      std::memcpy(tint.colour, FREE_PIECE_TINT, 3);
      render_queue_add(CMD_DRAW_EFFECT, &tint);
    }
  }
  if (s->kind & KIND_KEYPAD) {
    for (int i = 0; i < s->answer->capacity; ++i) slide_draw(&s->answer->slides[i]);
    if (s->answer->retry_ticks > 0) draw_retry(s);
  }
}

// --- the answer entry ---

AnswerEntry *answer_create(int capacity) {
  AnswerEntry *e = new (std::nothrow) AnswerEntry();
  if (e) {
    e->capacity = capacity;
    e->slides = new (std::nothrow) ImageSlide[capacity]();
    // One character more than the capacity, for the terminating zero.
    e->text = new (std::nothrow) char[capacity + 1]();
  }
  if (!e || !e->slides || !e->text) {
    // answer_free copes with whichever of the blocks is missing, since deleting a null pointer
    // does nothing.
    answer_free(e);
    error_log_out_of_memory();
    return nullptr;
  }
  answer_reset(e);
  return e;
}

void answer_free(AnswerEntry *e) {
  if (!e) return;
  delete[] e->slides;
  delete[] e->text;
  delete e;
}

void answer_reset(AnswerEntry *e) {
  e->text[0] = 0;
  for (int i = 0; i < e->capacity; ++i) slide_rest(&e->slides[i]);
  // Clearing the flags also lifts ANSWER_BARRED, so typing works again. The retry ticks are left
  // alone, and the "Try again" text runs its full time even if the scattered digits are gone
  // earlier.
  e->flags = 0;
}

void answer_type(AnswerEntry *e, const Button *key, int d) {
  if (e->flags & (ANSWER_SUBMITTED | ANSWER_BARRED)) return;
  if (d < 0 || d > 9) return;
  int len = int(std::strlen(e->text));
  // A zero is refused as the first digit, so no entry has leading zeros.
  if (len >= e->capacity || (len == 0 && d == 0)) return;
  int x = e->x + text_width(e, len);
  e->text[len] = char('0' + d);
  e->text[len + 1] = 0;
  Image *digit = e->digits ? e->digits[d] : nullptr;
  // Without a picture the digit still counts in the text; it just has no slide to wait for.
  if (!digit) return;
  slide_start(&e->slides[len], digit, key->x + key->width / 2 - digit->width / 2,
              key->y + key->height / 2 - digit->height / 2, x, e->y, ANSWER_SLIDE_STEPS);
}

void answer_erase(AnswerEntry *e) {
  if (e->flags & ANSWER_BARRED) return;
  int len = int(std::strlen(e->text));
  if (len == 0) return;
  e->text[len - 1] = 0;
  slide_rest(&e->slides[len - 1]);  // at rest, so nothing waits for it
}

void answer_submit(AnswerEntry *e, int answer) {
  if (e->flags & (ANSWER_SUBMITTED | ANSWER_BARRED)) return;
  // Digits still flying from their keys are put in place first, so the next slide starts from the
  // answer line.
  for (int i = 0; i < e->capacity; ++i)
    if (e->slides[i].image) slide_finish(&e->slides[i]);
  if (std::atoi(e->text) == answer) e->flags |= ANSWER_CORRECT;
  int running = 0;
  for (int i = 0; e->text[i]; ++i) {
    ImageSlide *slide = &e->slides[i];
    if (slide->image) {
      // The digits line up again at the target with 2 pixels between them: pictures 20 wide go to
      // offsets 0, 22 and 44.
      slide_start(slide, slide->image, slide->x, slide->y, e->slide_to_x + running, e->slide_to_y, ANSWER_SLIDE_STEPS);
      running += slide->image->width + 2;
    }
  }
  e->flags |= ANSWER_SUBMITTED;
}

void answer_scatter(AnswerEntry *e) {
  if (e->flags & ANSWER_SCATTERING) return;
  e->flags |= ANSWER_SCATTERING;
  for (int i = 0; i < e->capacity; ++i) {
    ImageSlide *slide = &e->slides[i];
    if (!slide->image) continue;
    int x, y;
    // Half of the digits on average leave for the left or right edge at a random height, the
    // others for the top or bottom edge at a random x.
    if (rand() % 2) {
      x = rand() % 2 ? SCREEN_WIDTH : 0;
      y = rand() % SCREEN_HEIGHT;
    } else {
      x = rand() % SCREEN_WIDTH;
      y = rand() % 2 ? SCREEN_HEIGHT : 0;
    }
    slide_start(slide, slide->image, slide->x, slide->y, x, y, ANSWER_SLIDE_STEPS);
  }
}

bool answer_at_rest(const AnswerEntry *e) {
  for (int i = 0; i < e->capacity; ++i)
    if (e->slides[i].image && !(e->slides[i].flags & SLIDE_ARRIVED)) return false;
  return true;
}

void answer_step(AnswerEntry *e) {
  if (e->retry_ticks > 0) e->retry_ticks -= 1;
  for (int i = 0; i < e->capacity; ++i) slide_step(&e->slides[i]);
  // Arrival is recorded once per submission. The scatter branch is reached only because
  // keypad_step clears ANSWER_SUBMITTED after a wrong answer; when the last digit has reached its
  // edge, the entry is emptied and opened again.
  if ((e->flags & ANSWER_SUBMITTED) && !(e->flags & ANSWER_ARRIVED)) {
    if (answer_at_rest(e)) e->flags |= ANSWER_ARRIVED;
  } else if ((e->flags & ANSWER_SCATTERING) && answer_at_rest(e)) {
    answer_reset(e);
  }
}

// --- the keypad ---

void keypad_add_buttons(PuzzleState *s) {
  static constexpr int VALUES[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, KEYPAD_ERASE, 0, KEYPAD_SUBMIT};
  Image *key = s->key_pictures[0];
  if (!key) return;
  for (int k = 0; k < 12; ++k) {
    Button *b = button_create();
    if (!b) return;
    int value = VALUES[k];
    button_init(b, s->key_pictures[0], s->key_pictures[1], s->key_pictures[2], s->key_symbols[value]);
    button_set_action(b, keypad_action, s, value);
    // Three keys to a row: k = 10, the zero key, lands in column 1 of row 3, between erase and
    // submit.
    b->x = s->keypad_x + KEYPAD_INSET + (k % 3) * (key->width + KEY_GAP_X);
    b->y = s->keypad_y + KEYPAD_INSET + (k / 3) * (key->height + KEY_GAP_Y);
    if (list_append(s->buttons, b) < 0) {
      // A button that did not get into the list is freed here, before the key map could point to
      // it. Keys added earlier stay usable.
      button_free(b);
      return;
    }
    // The keyboard types like the keypad: digit keys (of both key blocks),
    // Backspace, Return and Enter.
    int codes[2] = {'0' + value, KEY_KP_0 + value};
    if (value == KEYPAD_ERASE) codes[0] = codes[1] = KEY_BACKSPACE;
    if (value == KEYPAD_SUBMIT) codes[0] = KEY_RETURN, codes[1] = KEY_KP_ENTER;
    for (int code : codes)
      if (s->key_map && code < s->key_map_size) s->key_map[code] = b;
  }
}

void keypad_submit(PuzzleState *s) {
  Piece *p = top(s);
  // An empty entry is ignored, and so is a submit during a turn, when the top card is still moving
  // into place.
  if (s->deck_count > 0 && p && !(s->state & PUZZLE_TURNING) && s->answer->text[0])
    answer_submit(s->answer, p->answer);
}

void keypad_step(PuzzleState *s) {
  AnswerEntry *e = s->answer;
  answer_step(e);
  if (!(e->flags & ANSWER_ARRIVED)) return;
  int it = list_first();
  // The result waits until no piece is growing any more, so one reveal does not start during
  // another.
  while (Piece *p = static_cast<Piece *>(list_next(s->pieces, &it)))
    if (p->flags & PIECE_GROWING) return;
  if ((e->flags & ANSWER_CORRECT) && top(s)) {
    deck_reveal_top(s);
    return;
  }
  answer_scatter(e);
  // Clearing both flags keeps the same wrong answer from being counted again on the next step and
  // lets answer_step reach its scatter branch. ANSWER_BARRED blocks typing and erasing until
  // answer_reset.
  e->flags = (e->flags & ~(ANSWER_SUBMITTED | ANSWER_ARRIVED)) | ANSWER_BARRED;
  e->retry_ticks = RETRY_SHOW_TICKS;
  s->keypad_errors += 1;
  controls_play_sound(SOUND_INCORRECT_NUMBER);
}
