// The title screen: the hub of the game. It lists the eleven puzzles, lets
// the player pick one with the mouse or the arrow keys, slides the picked
// puzzle's preview into a window and offers the column of buttons that lead
// to study, play, the score table, the name entry, the credits, the hints and
// the exit question. It also owns the title pictures, which the splash, score,
// credits, study and play screens borrow through the accessors below.
// Main thread only.
#pragma once

struct Image;

constexpr int TITLE_PICTURE_COUNT = 55;
constexpr int TITLE_ROW_COUNT = 11;

// Screen handlers for the screen table (SCREEN_TITLE). Load fails (-1) when a
// title picture cannot be loaded; unload is safe without load.
int title_load();
void title_unload();
void title_enter();
void title_leave();
void title_input();
void title_draw();

// The title pictures, owned by the title screen from its load to its unload
// (none before load). Other screens keep them only while loaded.
Image *title_background();        // full-screen background
Image *title_heading();           // the game's heading
Image *title_icon(int puzzle);    // list icon of a puzzle index; none outside 0 to 10
Image *title_preview(int puzzle); // preview picture of a puzzle index; none outside 0 to 10
Image *title_quit_picture(int k); // Quit button picture: 0 normal, 1 hover, 2 pressed; none otherwise

// What the screen shows, for tests: the picked list row (-1 none), the row
// whose preview is in the window (-1 none), whether a preview slide runs,
// the number of buttons in the column and the current master mask.
int title_selected_row();
int title_shown_row();
bool title_sliding();
int title_button_count();
unsigned title_master_mask();
