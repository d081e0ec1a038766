// What the X server shows as the mouse pointer, for tests that check the
// game hides the system pointer while it runs and gives it back at exit.
// Kept apart from the harness because Xlib's macros clash with GoogleTest.
#pragma once

#include <string>

// 1 when the pointer shown on the display has any visible pixel, 0 when it is
// fully transparent, -1 when it cannot be asked (no connection, no XFixes).
int x_pointer_visible(const std::string &display);
