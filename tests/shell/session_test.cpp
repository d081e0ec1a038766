// The game session record.
#include <gtest/gtest.h>

#include <cstring>

#include "game/shell/session.h"

// The puzzle engine's record, as far as the session is concerned.
struct PuzzleState {
  int freed;
};

namespace {

int states_freed = 0;
bool fail_create = false;
// Counts the frees and can refuse to create, so the tests see both ends of the puzzle state's
// life.
const SessionPuzzleHooks HOOKS = {
    []() -> PuzzleState * { return fail_create ? nullptr : new PuzzleState{0}; },
    [](PuzzleState *s) {
      states_freed++;
      delete s;
    },
};

TEST(Session, StartsWithNothingSelectedAndNoFlags) {
  session_set_puzzle_hooks(&HOOKS);
  GameSession *s = session_create();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->flags.load(), 0u);
  EXPECT_EQ(s->selected_puzzle, -1);
  EXPECT_EQ(s->player_name, nullptr);
  EXPECT_NE(s->puzzle_state, nullptr);
  session_select_puzzle(s, 7);
  EXPECT_EQ(s->selected_puzzle, 7);
  // The counter is shared by the whole program, so it is reset just before the free being
  // measured.
  states_freed = 0;
  session_free(s);
  EXPECT_EQ(states_freed, 1);
  session_free(nullptr);
  // The hooks are global too; the next test expects a session without a puzzle state and would get
  // one if they stayed set.
  session_set_puzzle_hooks(nullptr);
}

TEST(Session, ASecondNameReplacesTheFirst) {
  GameSession *s = session_create();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->puzzle_state, nullptr);
  ASSERT_EQ(session_set_player_name(s, "Ada"), 1);
  ASSERT_EQ(session_set_player_name(s, "Grace"), 1);
  EXPECT_STREQ(s->player_name, "Grace");
  EXPECT_EQ(s->flags.load(), SESSION_NAME_KNOWN);
  session_free(s);
}

TEST(Session, QuitSetsOnlyTheQuitBitOfTheProgramSession) {
  game_quit();  // no session: nothing happens
  game_session = session_create();
  ASSERT_NE(game_session, nullptr);
  // A flag set beforehand shows that quitting adds its bit to the others, and the second call
  // shows that it does not toggle.
  game_session->flags.store(SESSION_DEVELOPER);
  game_quit();
  game_quit();
  EXPECT_EQ(game_session->flags.load(), SESSION_DEVELOPER | SESSION_QUIT);
  session_free(game_session);
  // Cleared because the freed session would otherwise stay reachable through the global pointer.
  game_session = nullptr;
}

TEST(Session, APuzzleStateThatCannotBeMadeFailsTheCreate) {
  session_set_puzzle_hooks(&HOOKS);
  fail_create = true;
  // A failed puzzle state yields no session at all, not one with a null state.
  EXPECT_EQ(session_create(), nullptr);
  fail_create = false;
  session_set_puzzle_hooks(nullptr);
}

}  // namespace
