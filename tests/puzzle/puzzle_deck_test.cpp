// The deck's draw order, the cards turning, pulling pieces, and the keypad
// with its answer entry, on the real puzzles of the medium's archive.
#include <cstring>
#include <set>
#include <string>

#include "game/audio/sound.h"
#include "game/images/font.h"
#include "tests/base/queued_commands.h"
#include "tests/puzzle/puzzle_fixture.h"

namespace {

using Cards = PuzzleEnv;

bool is_permutation(const Deck *deck) {
  int n = deck_size(deck);
  std::set<int> seen(deck->order, deck->order + n);
  return int(seen.size()) == n && *seen.begin() == 0 && *seen.rbegin() == n - 1;
}

TEST(Deck, DrawsEveryPieceOncePerPermutationForever) {
  srand(3);
  Deck *deck = deck_create();
  ASSERT_NE(deck, nullptr);
  EXPECT_EQ(deck_draw(deck), nullptr);
  Piece pieces[7] = {};
  for (Piece &p : pieces) {
    ASSERT_EQ(deck_add(deck, &p), 1);
    EXPECT_TRUE(is_permutation(deck));
  }
  std::vector<std::vector<Piece *>> rounds;
  for (int round = 0; round < 4; ++round) {
    std::vector<Piece *> drawn;
    for (int k = 0; k < 7; ++k) drawn.push_back(deck_draw(deck));
    std::set<Piece *> once(drawn.begin(), drawn.end());
    EXPECT_EQ(once.size(), 7u) << round;
    EXPECT_EQ(once.count(nullptr), 0u);
    EXPECT_TRUE(is_permutation(deck));
    rounds.push_back(drawn);
  }
  EXPECT_TRUE(rounds[0] != rounds[1] || rounds[1] != rounds[2]);  // reshuffled
  deck_clear(deck);
  EXPECT_EQ(deck_draw(deck), nullptr);
  deck_free(deck);
}

// The slots after a turn forward hold no piece twice.
void expect_distinct_slots(const PuzzleState *s) {
  for (int a = SLOT_TOP; a <= SLOT_THIRD; ++a)
    for (int b = a + 1; b <= SLOT_THIRD; ++b)
      if (s->slots[a]) {
        EXPECT_NE(s->slots[a], s->slots[b]) << a << " " << b;
      }
}

// Takes every piece but `keep` out of the deck (placed), as a game near its end.
void leave_in_deck(PuzzleState *s, std::initializer_list<Piece *> keep) {
  for (int k = 0; k < s->pieces->count; ++k) {
    Piece *p = static_cast<Piece *>(s->pieces->items[k]);
    bool kept = false;
    for (Piece *q : keep) kept |= p == q;
    if (!kept) p->flags = (p->flags & ~PIECE_WAITING) | PIECE_OUT | PIECE_PLACED | PIECE_FIXED;
  }
}

TEST_F(Cards, TurnForwardFillsRotatesAndEmptiesTheSlots) {
  start(4);
  for (int i = 0; i < 3; ++i) deck_turn_forward(state);
  Piece *a = state->slots[SLOT_TOP], *b = state->slots[SLOT_SECOND], *c = state->slots[SLOT_THIRD];
  ASSERT_TRUE(a && b && c);
  expect_distinct_slots(state);
  // Many left: a new card comes in behind, the old top goes back under the pile.
  deck_turn_forward(state);
  EXPECT_EQ(state->slots[SLOT_LEAVING], a);
  EXPECT_EQ(state->slots[SLOT_TOP], b);
  EXPECT_EQ(state->slots[SLOT_SECOND], c);
  EXPECT_NE(state->slots[SLOT_THIRD], nullptr);
  EXPECT_TRUE(a->flags & PIECE_WAITING);
  a = b, b = c, c = state->slots[SLOT_THIRD];

  struct Case {
    const char *name;
    int deck_count;
    Piece *out;  // a slot's piece lying on the table
    Piece *expect[3];
    Piece *leaving;
  };
  leave_in_deck(state, {a, b, c});
  for (Piece *p : {a, b, c}) p->flags &= ~(PIECE_WAITING | PIECE_OUT | PIECE_PLACED);
  const Case cases[] = {
      {"three left: the cards rotate", 3, nullptr, {b, c, a}, a},
      {"two left: top and second swap", 2, nullptr, {b, a, c}, a},
      {"one left: no leaving card", 1, nullptr, {a, b, c}, nullptr},
      {"top out, two left: the pile closes up", 2, a, {b, c, nullptr}, a},
      {"top out, three counted: no piece twice", 3, a, {c, b, nullptr}, a},
      {"none left: out cards leave the slots", 0, b, {a, c, nullptr}, a},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    state->slots[SLOT_TOP] = a;
    state->slots[SLOT_SECOND] = b;
    state->slots[SLOT_THIRD] = c;
    for (Piece *p : {a, b, c}) p->flags &= ~PIECE_OUT;
    if (k.out) k.out->flags |= PIECE_OUT;
    state->deck_count = k.deck_count;
    deck_turn_forward(state);
    expect_distinct_slots(state);
    for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(state->slots[slot], k.expect[slot]) << slot;
    EXPECT_EQ(state->slots[SLOT_LEAVING], k.leaving);
  }
}

// Random play on both kinds of deck: the slots never hold one piece twice and
// never hold a placed piece as the new back card.
TEST_F(Cards, TurnForwardNeverPutsOnePieceInTwoSlots) {
  for (int puzzle : {1, 4}) {
    SCOPED_TRACE(puzzle);
    start(puzzle);
    for (int i = 0; i < 3; ++i) deck_turn_forward(state);
    for (int step = 0; step < 600; ++step) {
      Piece *top = state->slots[SLOT_TOP];
      int r = rand() % 4;
      if (r == 0 && top && !(top->flags & PIECE_PLACED)) top->flags |= PIECE_OUT | PIECE_PLACED;
      if (r == 1 && top) top->flags |= PIECE_OUT;
      int in_deck = 0;
      for (int k = 0; k < state->pieces->count; ++k) in_deck += !(piece(k)->flags & PIECE_OUT);
      state->deck_count = in_deck;
      deck_turn_forward(state);
      expect_distinct_slots(state);
      for (int slot = SLOT_TOP; slot <= SLOT_THIRD; ++slot)
        if (state->slots[slot]) {
          EXPECT_FALSE(state->slots[slot]->flags & PIECE_PLACED) << "slot " << slot;
        }
      if (HasFailure()) return;
    }
  }
}

TEST_F(Cards, TurnAnimatesAndPullTakesThePieceOffTheTopCard) {
  start(4);
  ASSERT_EQ(state->deck_count, 0);
  tick();
  EXPECT_EQ(state->deck_count, 50);
  EXPECT_TRUE(state->state & PUZZLE_UNOPENED);
  int tx = state->slot_x[SLOT_TOP] + 10, ty = state->slot_y[SLOT_TOP] + 10;
  EXPECT_EQ(deck_pull(state, tx, ty), 0);  // nothing to pull from an unopened deck
  deck_turn(state);
  EXPECT_TRUE(state->state & PUZZLE_TURNING);
  EXPECT_TRUE(state->slots[SLOT_TOP] && state->slots[SLOT_SECOND] && state->slots[SLOT_THIRD]);
  int turning = 0;
  for (; turning < 200 && (state->state & PUZZLE_TURNING); ++turning) tick();
  EXPECT_GT(turning, 100);  // about two seconds
  EXPECT_FALSE(state->state & (PUZZLE_TURNING | PUZZLE_UNOPENED | PUZZLE_FIRST_TURN));
  for (int k = SLOT_TOP; k <= SLOT_THIRD; ++k) {
    EXPECT_EQ(state->slot_x[k], state->deck_x - 2 * k);
    EXPECT_EQ(state->slot_y[k], state->deck_y + 2 * k);
  }

  Piece *top = state->slots[SLOT_TOP];
  sounds_played.clear();
  EXPECT_EQ(deck_pull(state, state->slot_x[SLOT_TOP] - 1, ty), 0);  // beside the card
  ASSERT_EQ(deck_pull(state, tx, ty), 1);
  EXPECT_EQ(count_sound(SOUND_PIECE_EMERGE), 1);
  EXPECT_TRUE(top->flags & PIECE_OUT);
  EXPECT_FALSE(top->flags & (PIECE_HIDDEN | PIECE_FIXED | PIECE_WAITING));
  EXPECT_EQ(top->x, state->deck_x + 4);
  EXPECT_EQ(deck_pull(state, tx, ty), 0);  // a piece lies free on the table
  tick();
  EXPECT_EQ(state->deck_count, 49);

  // Next with the piece free: it goes back with a flare and hides 10 ticks later.
  sounds_played.clear();
  deck_turn(state);
  EXPECT_EQ(count_sound(SOUND_PIECE_RETURN), 1);
  EXPECT_EQ(state->new_effects->count, 1);
  EXPECT_EQ(static_cast<Effect *>(state->new_effects->items[0])->kind, EFFECT_FLARE);
  EXPECT_FALSE(top->flags & PIECE_OUT);
  ticks(10);
  EXPECT_TRUE(top->flags & PIECE_HIDDEN);
  EXPECT_TRUE(top->flags & PIECE_FIXED);
  EXPECT_EQ(state->deck_count, 50);
}

TEST_F(Cards, PlacingADealtPieceTurnsTheCardsWithABurn) {
  start(6);
  deck_turn(state);
  while (state->state & PUZZLE_TURNING) tick();
  Piece *top = state->slots[SLOT_TOP], *second = state->slots[SLOT_SECOND];
  ASSERT_EQ(deck_pull(state, state->slot_x[SLOT_TOP] + 5, state->slot_y[SLOT_TOP] + 5), 1);
  ticks(5);
  Piece *c = cell(top->target_column, top->target_row);
  top->x = home_x(c);
  top->y = home_y(c);
  ASSERT_EQ(piece_drop(state, top), 1);
  EXPECT_EQ(state->slots[SLOT_TOP], second);
  // The placed piece's glow, then the burn on the card.
  ASSERT_EQ(state->new_effects->count, 2);
  EXPECT_EQ(static_cast<Effect *>(state->new_effects->items[0])->kind, EFFECT_GLOW);
  EXPECT_EQ(static_cast<Effect *>(state->new_effects->items[1])->kind, EFFECT_BURN);
}

TEST_F(Cards, OneCardLeftTurnsWithoutAnimation) {
  start(4);
  deck_turn(state);
  while (state->state & PUZZLE_TURNING) tick();
  Piece *last = state->slots[SLOT_TOP];
  leave_in_deck(state, {last});
  tick();
  ASSERT_EQ(state->deck_count, 1);
  deck_turn(state);
  tick();
  EXPECT_FALSE(state->state & PUZZLE_TURNING);
  EXPECT_EQ(state->slots[SLOT_TOP], last);
}

// --- keypad puzzles ---

Button *key(PuzzleState *s, int value) {
  for (int k = 0; k < s->buttons->count; ++k) {
    Button *b = static_cast<Button *>(s->buttons->items[k]);
    if (b->action_data == s && b->action_value == value && b->icon == s->key_symbols[value]) return b;
  }
  return nullptr;
}

class Keypad : public PuzzleEnv {
 protected:
  // The keypad writes "Try again" with the bitmap font.
  void SetUp() override {
    PuzzleEnv::SetUp();
    ASSERT_EQ(font_load(), 1);
  }
  void TearDown() override {
    font_free();
    PuzzleEnv::TearDown();
  }
  void open(int puzzle) {
    start(puzzle);
    deck_turn(state);
    while (state->state & PUZZLE_TURNING) tick();
    ticks(BUTTON_FLASH_TICKS);
  }
  void click(int value) {
    Button *b = key(state, value);
    ASSERT_NE(b, nullptr) << value;
    button_press(b);
    button_release(b);
  }
  void type(const char *digits) {
    for (const char *d = digits; *d; ++d) click(*d - '0');
  }
  const char *text() const { return state->answer->text; }
  // A key held for one tick, then time for its button to spring back.
  void press_key(int code) {
    tick({code});
    ticks(BUTTON_FLASH_TICKS);
  }
};

TEST_F(Keypad, ProblemTextsAndAnswersComeFromTheTargetCell) {
  start(1);
  EXPECT_STREQ(piece_for(9, 4)->text, "5x10");
  EXPECT_EQ(piece_for(9, 4)->answer, 50);
  EXPECT_STREQ(piece_for(0, 0)->text, "1x1");
  start(3);
  EXPECT_STREQ(piece_for(9, 4)->text, "10x10");
  EXPECT_EQ(piece_for(9, 4)->answer, 100);
  EXPECT_EQ(state->buttons->count, 2 + 12 + 1);  // console, keypad, next
}

TEST_F(Keypad, TypingRefusesALeadingZeroAndAFifthDigitAndErases) {
  open(1);
  click(0);
  EXPECT_STREQ(text(), "");
  type("1204");
  EXPECT_STREQ(text(), "1204");
  click(7);
  EXPECT_STREQ(text(), "1204");
  click(KEYPAD_ERASE);
  click(KEYPAD_ERASE);
  EXPECT_STREQ(text(), "12");
  // The digits fly from the key to their places on the answer line.
  ticks(ANSWER_SLIDE_STEPS + 1);
  EXPECT_EQ(state->answer->slides[0].target_x, state->answer->x);
  EXPECT_EQ(state->answer->slides[1].target_x, state->answer->x + state->entered_digits[1]->width + 2);
  EXPECT_EQ(state->answer->slides[1].target_y, state->answer->y);
  EXPECT_EQ(state->answer->slides[2].image, nullptr);
  click(KEYPAD_ERASE);
  click(KEYPAD_ERASE);
  click(KEYPAD_SUBMIT);  // nothing typed: nothing happens
  EXPECT_EQ(state->answer->flags, 0u);
}

TEST_F(Keypad, WrongAnswerScattersTheDigitsAndBarsTheKeypadUntilTheyAreGone) {
  open(1);
  int answer = state->slots[SLOT_TOP]->answer;
  char wrong[16];
  snprintf(wrong, sizeof wrong, "%d", answer + 1);
  type(wrong);
  click(KEYPAD_SUBMIT);
  EXPECT_TRUE(state->answer->flags & ANSWER_SUBMITTED);
  deck_turn(state);  // next does nothing while the answer flies
  EXPECT_FALSE(state->state & PUZZLE_TURNING);
  sounds_played.clear();
  int t = 0;
  for (; t < 40 && !(state->answer->flags & ANSWER_BARRED); ++t) tick();
  ASSERT_TRUE(state->answer->flags & ANSWER_BARRED);
  EXPECT_EQ(count_sound(SOUND_INCORRECT_NUMBER), 1);
  EXPECT_EQ(state->keypad_errors, 1);
  EXPECT_EQ(state->answer->retry_ticks, RETRY_SHOW_TICKS);
  click(3);
  EXPECT_STREQ(text(), wrong);  // barred
  for (t = 0; t < 40 && (state->answer->flags & ANSWER_BARRED); ++t) tick();
  EXPECT_EQ(state->answer->flags, 0u);
  EXPECT_STREQ(text(), "");
  EXPECT_FALSE(state->slots[SLOT_TOP]->flags & PIECE_OUT);
}

// The glyphs of one drawn frame, as text without spaces.
std::string drawn_text() {
  std::string text;
  for (const GlyphCommand &g : queued_records<GlyphCommand>(CMD_GLYPH))
    if (g.character != ' ') text += char(g.character);
  return text;
}

TEST_F(Keypad, WrongAnswerShowsTryAgainForOneSecond) {
  open(1);
  char wrong[16];
  snprintf(wrong, sizeof wrong, "%d", state->slots[SLOT_TOP]->answer + 1);
  type(wrong);
  click(KEYPAD_SUBMIT);
  for (int t = 0; t < 40 && !(state->answer->flags & ANSWER_BARRED); ++t) tick();
  ASSERT_TRUE(state->answer->flags & ANSWER_BARRED);
  render_queue_reset();
  deck_draw_cards(state);
  EXPECT_EQ(drawn_text(), "Tryagain");
  ticks(RETRY_SHOW_TICKS - 1);
  render_queue_reset();
  deck_draw_cards(state);
  EXPECT_EQ(drawn_text(), "Tryagain");
  tick();
  render_queue_reset();
  deck_draw_cards(state);
  EXPECT_EQ(drawn_text(), "");
  // A right answer next time counts no error.
  char right[16];
  snprintf(right, sizeof right, "%d", state->slots[SLOT_TOP]->answer);
  type(right);
  click(KEYPAD_SUBMIT);
  ticks(30);
  EXPECT_EQ(state->keypad_errors, 1);
}

// A grown piece dropped on a wrong space flies back to where it grew and
// waits there, visible: it never hides in the pile it has left.
TEST_F(Keypad, GrownPieceDroppedOnAWrongSpaceWaitsWhereItGrew) {
  open(1);
  deck_reveal_top(state);
  Piece *grown = nullptr;
  for (int k = 0; k < state->pieces->count; ++k)
    if ((piece(k)->flags & PIECE_GROWING)) grown = piece(k);
  ASSERT_NE(grown, nullptr);
  for (int t = 0; t < 60 && (grown->flags & PIECE_GROWING); ++t) tick();
  int grew_x = grown->x, grew_y = grown->y;
  Piece *wrong = cell((grown->target_column + 1) % state->columns, grown->target_row);
  grown->x = state->board_x + wrong->x + 1;
  grown->y = state->board_y + wrong->y + 1;
  sounds_played.clear();
  EXPECT_EQ(piece_drop(state, grown), 0);
  EXPECT_EQ(state->wrong_drops, 1);
  EXPECT_EQ(count_sound(SOUND_TRY_AGAIN), 1);
  for (int t = 0; t < 200 && (grown->flags & PIECE_FLYING); ++t) tick();
  EXPECT_EQ(grown->x, grew_x);
  EXPECT_EQ(grown->y, grew_y);
  EXPECT_FALSE(grown->flags & (PIECE_HIDDEN | PIECE_FIXED | PIECE_WAITING));
  EXPECT_TRUE(grown->flags & PIECE_OUT);
}

TEST_F(Keypad, CorrectAnswerRevealsThePieceAndBlanksTheCardsFor15Ticks) {
  open(3);
  Piece *top = state->slots[SLOT_TOP];
  char right[16];
  snprintf(right, sizeof right, "%d", top->answer);
  type(right);
  // An erased digit still on its way does not hold up the verdict.
  click(9);
  click(KEYPAD_ERASE);
  click(KEYPAD_SUBMIT);
  sounds_played.clear();
  int t = 0;
  for (; t < 40 && !(top->flags & PIECE_OUT); ++t) tick();
  ASSERT_TRUE(top->flags & PIECE_OUT);
  EXPECT_TRUE(top->flags & PIECE_GROWING);
  EXPECT_EQ(count_sound(SOUND_PIECE_EMERGE), 1);
  EXPECT_TRUE(state->state & PUZZLE_BUSY);
  EXPECT_NE(state->slots[SLOT_TOP], top);
  EXPECT_STREQ(text(), "");
  ticks(BUSY_AFTER_REVEAL - 2);  // the reveal's own tick counts
  EXPECT_TRUE(state->state & PUZZLE_BUSY);
  tick();
  EXPECT_FALSE(state->state & PUZZLE_BUSY);
  for (t = 0; t < 60 && (top->flags & PIECE_GROWING); ++t) tick();
  EXPECT_FALSE(top->flags & (PIECE_GROWING | PIECE_FIXED));
}

TEST_F(Keypad, KeyboardDigitsBackspaceAndReturnWorkLikeTheKeys) {
  open(1);
  Piece *top = state->slots[SLOT_TOP];
  char right[16];
  snprintf(right, sizeof right, "%d", top->answer);
  sounds_played.clear();
  press_key('0');
  EXPECT_STREQ(text(), "");  // a leading zero is refused from the keyboard too
  tick({'7'});
  EXPECT_NE(state->answer->slides[0].x, state->answer->x);  // flying from its key
  ticks(BUTTON_FLASH_TICKS);
  EXPECT_STREQ(text(), "7");
  press_key(8);  // Backspace
  EXPECT_STREQ(text(), "");
  for (const char *d = right; *d; ++d) press_key(*d);
  EXPECT_STREQ(text(), right);
  EXPECT_EQ(count_sound(SOUND_CLICK), 3 + int(strlen(right)));
  tick({KEY_RETURN});
  int t = 0;
  for (; t < 40 && !(top->flags & PIECE_OUT); ++t) tick();
  EXPECT_TRUE(top->flags & PIECE_OUT);
}

// The twelve keys sit on the keypad's base in a 3 x 4 grid with the same
// margin on all four sides, columns and rows evenly spaced: a key off its
// place shows against the base's edge.
TEST_F(Keypad, KeysFillTheBaseWithEvenMarginsAndSpacing) {
  for (int puzzle : {1, 3}) {
    SCOPED_TRACE(puzzle);
    start(puzzle);
    ASSERT_NE(state->keypad_base, nullptr);
    const int left = state->keypad_x, top = state->keypad_y;
    const int right = left + state->keypad_base->width, bottom = top + state->keypad_base->height;
    std::set<int> xs, ys;
    int key_w = 0, key_h = 0;
    for (int value = 0; value <= KEYPAD_SUBMIT; ++value) {
      Button *b = key(state, value);
      ASSERT_NE(b, nullptr) << value;
      xs.insert(b->x);
      ys.insert(b->y);
      key_w = b->width, key_h = b->height;
    }
    ASSERT_EQ(xs.size(), 3u);
    ASSERT_EQ(ys.size(), 4u);
    const int margin = *xs.begin() - left;
    EXPECT_GT(margin, 0);
    EXPECT_EQ(*ys.begin() - top, margin);
    EXPECT_EQ(right - (*xs.rbegin() + key_w), margin);
    EXPECT_EQ(bottom - (*ys.rbegin() + key_h), margin);
    for (const std::set<int> *line : {&xs, &ys}) {
      std::vector<int> at(line->begin(), line->end());
      for (size_t k = 2; k < at.size(); ++k) EXPECT_EQ(at[k] - at[k - 1], at[1] - at[0]);
    }
  }
}

// The number pad's digits type the digit on their key cap, every one of them.
TEST_F(Keypad, NumberPadDigitsTypeTheirOwnDigit) {
  open(1);
  for (int digit = 0; digit <= 9; ++digit) {
    SCOPED_TRACE(digit);
    press_key(8);
    press_key(8);
    press_key('1');  // a leading zero is refused, so each digit follows a 1
    press_key(KEY_KP_0 + digit);
    const char expected[3] = {'1', char('0' + digit), 0};
    EXPECT_STREQ(text(), expected);
  }
}

}  // namespace
