// The X screen's pixels read straight from the server (XGetImage on the root
// window), for tests that look at the screen many times a second: far quicker
// than a screenshot through ImageMagick, and nothing is written to disk.
// Kept apart from the harness because Xlib's macros clash with GoogleTest.
#pragma once

#include <string>
#include <vector>

// The root window as rows of 8-bit RGB triples; a 16-bit display's 5- and
// 6-bit channels are shifted up (255 reads back as 248), as ImageMagick does.
// False when the server cannot be asked.
bool x_screen_read(const std::string &display, int *width, int *height, std::vector<unsigned char> *rgb);
