// The game session record.
#include "game/shell/session.h"

#include <cstdlib>
#include <new>

#include "game/base/error_log.h"
#include "game/base/text.h"

// Makes, fills and frees the record of one game run. session_create returns the record without
// storing it in game_session, and game_quit does nothing until that pointer is set. The puzzle
// hooks must be installed before session_create and remain until session_free, which needs them to
// release the puzzle state.
GameSession *game_session = nullptr;

namespace {
const SessionPuzzleHooks *puzzle_hooks = nullptr;
}

void session_set_puzzle_hooks(const SessionPuzzleHooks *hooks) { puzzle_hooks = hooks; }

GameSession *session_create() {
  GameSession *session = new (std::nothrow) GameSession;
  if (!session) {
    error_log_out_of_memory();
    return nullptr;
  }
  // Plain new leaves the ordinary fields unset. They are filled before the hook runs, because
  // session_free reads them if the hook fails.
  session->flags.store(0);
  session->selected_puzzle = -1;
  session->player_name = nullptr;
  session->puzzle_state = nullptr;
  if (puzzle_hooks && puzzle_hooks->create) {
    session->puzzle_state = puzzle_hooks->create();
    if (!session->puzzle_state) {
      session_free(session);
      return nullptr;
    }
  }
  return session;
}

void session_free(GameSession *session) {
  if (!session) return;
  if (session->puzzle_state && puzzle_hooks && puzzle_hooks->free) puzzle_hooks->free(session->puzzle_state);
  free(session->player_name);
  delete session;
}

void session_select_puzzle(GameSession *session, int index) { session->selected_puzzle = index; }

int session_set_player_name(GameSession *session, const char *name) {
  if (text_copy(&session->player_name, name) < 0) return -1;
  // Reached only after a successful copy; fetch_or leaves the other flags as they are.
  session->flags.fetch_or(SESSION_NAME_KNOWN);
  return 1;
}

void game_quit() {
  if (game_session) game_session->flags.fetch_or(SESSION_QUIT);
}
