// Fair play on the deck puzzles: a piece is placed once and for good, a piece
// on its way back into the deck can be neither held nor placed, and a board
// completes only when every piece lies in its cell. Driven through the real
// engine with its hand-set clock and the fake keyboard.
#include <set>
#include <string>

#include "tests/puzzle/puzzle_fixture.h"

namespace {

constexpr int KEY_SPACE = 32;
constexpr int DECK_PUZZLES[] = {1, 3, 4, 5, 6, 7, 8, 9};

class Fairness : public PuzzleEnv {
 protected:
  // One tick with the keys held, the clock moving on 20 ms as in the game.
  void step(std::initializer_list<int> held = {}) {
    clock_ms += 20;
    tick(held);
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) step();
  }
  // The next button by its key, as the player presses it.
  void press_next() {
    step({KEY_SPACE});
    step();
  }
  void open_deck() {
    press_next();
    while (state->state & PUZZLE_TURNING) step();
  }
  // A click on the top card with the pointer there.
  bool pull() {
    fake_input.x = state->slot_x[SLOT_TOP] + 10;
    fake_input.y = state->slot_y[SLOT_TOP] + 10;
    return deck_pull(state, fake_input.x, fake_input.y) == 1;
  }
  // Moves the piece exactly onto its cell with the pointer (as a drag would)
  // and lets go; a hidden piece cannot be held, so it is only let go.
  int drop_on_cell(Piece *p) {
    if (!(p->flags & PIECE_HIDDEN)) {
      Piece *c = cell(p->target_column, p->target_row);
      p->x = home_x(c);
      p->y = home_y(c);
      fake_input.x = p->x + p->width / 2;
      fake_input.y = p->y + p->height / 2;
    }
    return piece_drop(state, p);
  }
  // Types the number on the keyboard and submits it, each key once its
  // button has sprung back.
  void type_answer(int value) {
    std::string digits = std::to_string(value);
    for (char d : digits) {
      step({d});
      steps(BUTTON_FLASH_TICKS);
    }
    step({KEY_RETURN});
    steps(BUTTON_FLASH_TICKS);
  }
  int flagged(uint32_t flag) const {
    int n = 0;
    for (int k = 0; k < state->pieces->count; ++k) n += (piece(k)->flags & flag) != 0;
    return n;
  }
  // What must hold after any input: the count is only a cache of the flags,
  // a placed piece rests in its cell out of the deck for good, the cards hold
  // no piece twice and no placed piece, and completion means every piece placed.
  void expect_fair() {
    EXPECT_EQ(state->placed_count, flagged(PIECE_PLACED));
    for (int k = 0; k < state->pieces->count; ++k) {
      const Piece *p = piece(k);
      if (!(p->flags & PIECE_PLACED)) continue;
      SCOPED_TRACE(k);
      EXPECT_FALSE(p->flags & (PIECE_WAITING | PIECE_HIDE_COUNTDOWN));
      EXPECT_TRUE(p->flags & PIECE_OUT);
      const Piece *c = cell(p->target_column, p->target_row);
      EXPECT_EQ(p->x, home_x(c));
      EXPECT_EQ(p->y, home_y(c));
    }
    for (int a = SLOT_TOP; a <= SLOT_THIRD; ++a) {
      if (!state->slots[a]) continue;
      EXPECT_FALSE(state->slots[a]->flags & PIECE_PLACED) << "slot " << a;
      for (int b = a + 1; b <= SLOT_THIRD; ++b) EXPECT_NE(state->slots[a], state->slots[b]);
    }
    if (puzzle_complete(state)) {
      EXPECT_EQ(flagged(PIECE_PLACED), state->pieces->count);
    }
  }
};

// A piece pulled off the top card and what happens before it is let go on its
// own cell: the next button before or during the drag sends it back, and then
// it cannot be placed, neither within the 10-tick hide countdown nor after.
TEST_F(Fairness, APieceSentBackByNextCannotBePlacedAndAPlacedOneStays) {
  struct Case {
    const char *name;
    int ticks_held;         // after the pull
    bool next;              // the next button pressed then
    int ticks_after_next;
    bool placed;
  } cases[] = {
      {"drop during the reveal, just after the pull", 0, false, 0, true},
      {"drop after the reveal", 40, false, 0, true},
      {"next while held, drop in the same tick", 5, true, 0, false},
      {"next, drop within the countdown", 5, true, 3, false},
      {"next, drop on the countdown's last tick", 5, true, RETURN_HIDE_TICKS - 1, false},
      {"next, drop after the piece hid", 5, true, RETURN_HIDE_TICKS + 2, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    start(6);
    open_deck();
    Piece *p = state->slots[SLOT_TOP];
    ASSERT_TRUE(pull());
    p->flags |= PIECE_TOUCHED;
    steps(c.ticks_held);
    if (c.next) {
      step({KEY_SPACE});
      EXPECT_TRUE(p->flags & PIECE_FIXED);  // the hand lets go of it
      steps(c.ticks_after_next);
    }
    EXPECT_EQ(drop_on_cell(p), c.placed ? 1 : 0);
    steps(RETURN_HIDE_TICKS + 200);
    expect_fair();
    if (c.placed) {
      EXPECT_TRUE(p->flags & PIECE_PLACED);
      EXPECT_FALSE(p->flags & PIECE_HIDDEN);
    } else {
      EXPECT_FALSE(p->flags & (PIECE_PLACED | PIECE_OUT));
      EXPECT_TRUE(p->flags & PIECE_HIDDEN);
      EXPECT_EQ(p->x, p->home_x);  // back on the deck, not where the hand let go
      EXPECT_EQ(state->deck_count, state->pieces->count);
    }
    // Next again never takes a placed piece off the board.
    press_next();
    steps(RETURN_HIDE_TICKS + 200);
    expect_fair();
    EXPECT_EQ(bool(p->flags & PIECE_PLACED), c.placed);
    if (c.placed) {
      EXPECT_FALSE(p->flags & PIECE_HIDDEN);
    }
  }
}

TEST_F(Fairness, APlacedPieceIsNeverDroppedAgainNorHiddenByACountdown) {
  start(7);
  open_deck();
  Piece *p = state->slots[SLOT_TOP];
  ASSERT_TRUE(pull());
  steps(5);
  ASSERT_EQ(drop_on_cell(p), 1);
  EXPECT_EQ(drop_on_cell(p), 0);
  EXPECT_EQ(state->placed_count, 1);
  piece_hide_after(p, 2);
  steps(5);
  EXPECT_FALSE(p->flags & PIECE_HIDDEN);
  expect_fair();
}

// Random play on every deck puzzle: next presses at any moment, pulls, drops
// on the right cell (also of a piece on its way back), drops elsewhere, right
// and wrong keypad answers, pauses. Then the board is finished by fair moves.
TEST_F(Fairness, RandomPlayCountsEachPieceOnceAndCompletesOnlyAFullBoard) {
  constexpr unsigned SEEDS[] = {7, 2026};
  for (int puzzle : DECK_PUZZLES) {
    for (unsigned seed : SEEDS) {
      SCOPED_TRACE(testing::Message() << "puzzle " << puzzle << ", seed " << seed);
      srand(seed);
      start(puzzle);
      bool keypad = state->kind & KIND_KEYPAD;
      std::set<Piece *> placed;
      auto try_drop = [&](Piece *p) {
        if (drop_on_cell(p) == 1) {
          EXPECT_TRUE(placed.insert(p).second) << "placed twice";
        }
      };
      // A piece on the table that a hand may hold: loose, or on its way back.
      auto loose_piece = [&]() -> Piece * {
        for (int k = 0; k < state->pieces->count; ++k) {
          Piece *p = piece(k);
          if (p->flags & (PIECE_PLACED | PIECE_HIDDEN | PIECE_FLYING | PIECE_GROWING)) continue;
          if (!(p->flags & PIECE_FIXED) || (p->flags & PIECE_HIDE_COUNTDOWN)) return p;
        }
        return nullptr;
      };
      for (int n = 0; n < 600 && !puzzle_complete(state); ++n) {
        int action = rand() % 10;
        Piece *top = state->slots[SLOT_TOP];
        if (action < 2) {
          step({KEY_SPACE});
        } else if (action < 4) {
          if (keypad && top) {
            type_answer(top->answer);
          } else {
            pull();
          }
        } else if (action < 7) {
          if (Piece *p = loose_piece()) try_drop(p);
        } else if (action == 7) {
          if (Piece *p = loose_piece(); p && !(p->flags & PIECE_FIXED)) {
            p->x = rand() % 700;
            p->y = rand() % 500;
            int dropped = piece_drop(state, p);
            EXPECT_EQ(dropped == 1, bool(p->flags & PIECE_PLACED));
            if (p->flags & PIECE_PLACED) {
              EXPECT_TRUE(placed.insert(p).second) << "placed twice";
            }
          }
        } else if (action == 8) {
          if (keypad && top) type_answer(top->answer + 1);
        } else {
          steps(1 + rand() % 20);
        }
        steps(1 + rand() % 3);
        expect_fair();
        if (HasFailure()) return;
      }
      // Finishing fairly: each piece in turn from the deck onto its cell.
      for (int n = 0; n < 20000 && !puzzle_complete(state); ++n) {
        if (Piece *p = loose_piece(); p && !(p->flags & PIECE_FIXED)) {
          try_drop(p);
        } else if (!(state->state & (PUZZLE_TURNING | PUZZLE_BUSY | PUZZLE_UNOPENED)) && state->slots[SLOT_TOP] &&
                   !loose_piece() && state->answer->flags == 0 && !state->answer->text[0]) {
          if (keypad) {
            type_answer(state->slots[SLOT_TOP]->answer);
          } else {
            pull();
          }
        } else if (state->state & PUZZLE_UNOPENED) {
          press_next();
        } else if (state->answer->flags == 0 && state->answer->text[0] && !(state->state & PUZZLE_TURNING)) {
          step({KEY_RETURN});  // digits left typed by the random play go
          steps(BUTTON_FLASH_TICKS);
        }
        step();
      }
      expect_fair();
      EXPECT_TRUE(puzzle_complete(state));
      EXPECT_EQ(int(placed.size()), state->pieces->count);
    }
  }
}

}  // namespace
