// The play screen: where a puzzle is played. It turns the mouse into picking,
// dragging and dropping pieces, forwards clicks to the buttons and the deck,
// runs one engine tick per game tick, draws the game, shows the puzzle's hints
// the first time a player plays it and hands over to the completion dialog
// when the last piece is placed. Main thread only.
#pragma once

// Screen handlers for the screen table (SCREEN_PLAY). There is no unload:
// the game lives in the session's puzzle state.
int play_load();
void play_enter();
void play_input();
void play_draw();

// The next entry starts a fresh game (the title's Play button asks for it
// before the name entry); entering without a request continues the game as
// it was, as after "Return to the title screen?" answered No.
void play_request_new_game();
// The window's close request: on the play screen with a game in progress
// (not yet finished) asks "Exit program?" and returns true; otherwise false
// and the caller quits.
bool play_ask_exit();
