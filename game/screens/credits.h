// The credits screen: the game's heading flies down from its place on the
// title screen, waits, and rises while the credit lines appear under it; then
// the version, the "Developed using" row and the closing lines show. A click
// or key skips the animation; the next one flies the heading home and
// returns to the title screen. The credited names and the version are
// release data read from the archive (txt/credits.txt: one name a line;
// txt/version.txt). Main thread only.
#pragma once

// Screen handlers for the screen table (SCREEN_CREDITS). Load fails (-1) when
// a picture cannot be loaded (missing release texts show as empty); unload is
// safe without load. The title screen must be loaded first.
int credits_load();
void credits_unload();
void credits_enter();
void credits_input();
void credits_draw();

// What the screen holds, for tests: the release data as read, the heading's
// position, whether it has started its rise (or finished it), whether it is
// flying home, whether it has arrived, and the green of the two name colours.
const char *credits_name(int i);  // i 0 or 1
const char *credits_version();
int credits_logo_x();
int credits_logo_y();
bool credits_rolled();
bool credits_leaving();
bool credits_logo_arrived();
int credits_green_a();
int credits_green_b();
