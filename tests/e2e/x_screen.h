// The pixels an X server shows, read straight from the server, so that a
// test can look at the screen many times a second while it waits for it.
// Kept apart from the harness because Xlib's macros clash with GoogleTest.
#pragma once

#include <string>
#include <vector>

// Reads the root window of the display as 8-bit RGB triples, row by row.
// A channel narrower than 8 bits is shifted up, so on a 16-bit display full
// red reads 248. False when the display cannot be read.
bool x_root_pixels(const std::string &display, int *width, int *height, std::vector<unsigned char> *rgb);
// Closes the connection kept for the display; called before its server ends,
// since Xlib ends the whole program when a server it is connected to goes away.
void x_forget_display(const std::string &display);
