// GameSession: the one game-wide record. The quit, name-known and developer
// flags, the puzzle the player picked, the player's name and the loaded
// puzzle's state. Created by start-up, freed by the shutdown handler; every
// screen reaches it through game_session. Written only by the main thread;
// the render thread reads the quit bit, which is why flags is atomic.
#pragma once
#include <atomic>
#include <cstdint>

struct PuzzleState;

enum SessionFlags : uint32_t {
  SESSION_QUIT = 0x01,        // the main loop ends after this tick; never cleared
  SESSION_NAME_KNOWN = 0x04,  // set with the player name; never cleared
  SESSION_DEVELOPER = 0x10,   // hidden developer mode, toggled by a key sequence
};

struct GameSession {
  std::atomic<uint32_t> flags;
  int32_t selected_puzzle;    // a puzzle index, -1 until the player picks one
  char *player_name;          // owned, none until set
  PuzzleState *puzzle_state;  // owned; none when the puzzle engine has none yet
};

// The program's session between start-up and shutdown, none otherwise.
extern GameSession *game_session;

// A zeroed session with no puzzle selected, or none after "Out of memory\n".
GameSession *session_create();
// Frees the puzzle state, the name and the record; none is allowed.
void session_free(GameSession *session);
// Stores the index unchecked.
void session_select_puzzle(GameSession *session, int index);
// Copies the name (replacing an older one) and sets SESSION_NAME_KNOWN.
// 1, or -1 with the old name kept when memory runs out.
int session_set_player_name(GameSession *session, const char *name);

// How the session's puzzle state is made and freed; the puzzle engine
// installs these at start-up. Without them the session has no puzzle state.
struct SessionPuzzleHooks {
  PuzzleState *(*create)();
  void (*free)(PuzzleState *state);
};
void session_set_puzzle_hooks(const SessionPuzzleHooks *hooks);

// Sets the quit bit of the program's session (the action of every Quit
// button); the main loop ends at the end of this tick. Nothing without a session.
void game_quit();
