// The score screen: one puzzle's table of best times, its master time and its
// completion log, revealed line by line under a sweeping highlight bar while
// the puzzle's preview and name fly in from their place on the title screen.
// A click or key completes the reveal; the next one flies them back and
// returns to the title screen ("Click to go on" says so at the bottom). A
// table opened by a completion marks the player's new log line. Main thread
// only.
#pragma once

// Screen handlers for the screen table (SCREEN_SCORE). Load fails (-1) when
// the bar picture cannot be loaded; unload is safe without load. The title
// screen must be loaded first: the score screen borrows its pictures.
int score_load();
void score_unload();
void score_enter();
void score_input();
void score_draw();

// Chooses the puzzle index whose table the score screen shows next and
// starts the preview's flight; called just before the switch to it. An index
// outside 0 to 10 is ignored.
void score_screen_setup(int puzzle);
// After score_screen_setup, when a completion has just entered its game: the
// newest log line (the first) is the player's own and is marked.
void score_mark_newest();

// What the screen shows, for tests: the puzzle, the reveal step, the reveal
// line, the bar window's height, whether the reveal is complete, whether the
// preview is flying back, and whether the preview has arrived.
int score_puzzle();
int score_step();
int score_reveal_line();
int score_bar_height();
bool score_finished();
bool score_leaving();
bool score_preview_arrived();
