// The dialog screen: one short message over a dimmed copy of the previous
// screen, dropping in from above and bouncing back, then waiting for an
// answer with its buttons (and their keys). Four set-ups, each called by
// another screen just before it requests SCREEN_DIALOG: the exit question,
// the return question, the name entry and the completion message.
// Main thread only.
#pragma once
#include "game/records/prefs.h"  // NAME_MAX_CHARS: characters the name entry holds

// How the confirmed name entry continues.
enum DialogNameMode {
  DIALOG_NAME_TITLE = 0,      // back to the title screen
  DIALOG_NAME_THEN_PLAY = 1,  // on to the play screen
};

constexpr int DIALOG_INFO_LINES = 5;

// Screen handlers for the screen table (SCREEN_DIALOG). Load fails (-1) when
// a picture cannot be loaded; unload is safe without load.
int dialog_load();
void dialog_unload();
void dialog_enter();
void dialog_input();
void dialog_draw();

// "Exit program?" with Yes (key y: the closing splash screen) and No (key n:
// back to back_screen, the screen that asked, where a game goes on).
void dialog_ask_exit(int back_screen);
// "Exit program?" during a game, asked when the window is closed: Yes quits
// at once with the saves made, No (key n) goes back to the game.
void dialog_ask_exit_game();
// "Return to the title screen?" with Yes (key y: title) and No (key n: play).
void dialog_ask_return();
// "Enter your name" with a boxed entry line offering the session's name, a
// blinking caret after it, and OK (Return or keypad Enter). OK stores the typed name ("Anonymous" when empty)
// in the session and goes to the title or the play screen, by mode.
void dialog_ask_name(int mode);
// "Congratulations" for a finished puzzle: text (as the play screen words it)
// on the first info line, the time taken ("You took 4:12") on the next and,
// for a rank of 0 or more, the master line, a large star and falling
// confetti. The play screen has entered the game in the score tables
// already; OK (Return or keypad Enter) only shows puzzle's score table.
void dialog_show_completion(int rank, const char *text, int puzzle, int seconds);
// Adds a line in the info colour below the set-up's lines (the buttons below
// move down to make room): what the player must know beside the message.
// Nothing when every info line is taken.
void dialog_add_notice(const char *text);

// What the screen holds, for tests: the message and its position, whether
// the message is still moving, the typed name, an info line's text (none when
// the slot is empty) and position, the button count, and the live confetti.
const char *dialog_message();
int dialog_message_x();
int dialog_message_y();
bool dialog_moving();
const char *dialog_typed_name();
const char *dialog_info_text(int line);
int dialog_info_x(int line);
int dialog_info_y(int line);
int dialog_button_count();
// The button at list index i (0 first), none outside the list.
struct Button;
const Button *dialog_button(int i);
int dialog_confetti_count();
