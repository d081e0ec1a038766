// The splash screen: the game's first screen and, in its closing variant,
// its last. It shows the title screen's list, then after a short delay a
// panel and two buttons: Quit ends the program at once; the lower button
// plays the curtain wipe and then leads to the title screen (opening
// variant) or ends the program (closing variant). Main thread only.
#pragma once

// Screen handlers for the screen table (SCREEN_SPLASH). Load fails (-1) when
// a picture cannot be loaded; unload is safe without load. The title screen
// must be loaded first: the splash borrows its pictures.
int splash_load();
void splash_unload();
void splash_enter();
void splash_input();
void splash_draw();

// Turns the splash screen into its opening variant (its lower button leads
// to the title screen); load calls it.
void splash_setup_opening();
// Turns the splash screen into its closing variant (its lower button ends
// the program); the exit question's Yes calls it before switching to it.
void splash_setup_closing();

// What the screen shows, for tests: whether the panel has been drawn and the
// buttons react, the panel timer, the number of buttons and the screen the
// lower button leads to (-1: it ends the program).
bool splash_panel_drawn();
bool splash_buttons_live();
int splash_panel_timer();
int splash_button_count();
int splash_next_screen();
