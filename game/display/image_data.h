// The layout of a picture as the drawing routines read it: pixels in the
// display's format and the transparency run list of the keyed routines. The
// images module (game/images) creates, loads and frees them; the display only
// reads them while it executes the commands that point at them.
#pragma once
#include <cstdint>

// Run list markers. Between them, each entry is a run length in bytes (pixel
// count x bytes per pixel); every row alternates transparent and opaque runs,
// starting with a transparent run that may be 0 long.
constexpr int32_t RUN_END_OF_ROW = -1;
constexpr int32_t RUN_END_OF_IMAGE = -2;

struct Image {
  unsigned char *pixels;  // height rows of width pixels, no padding, display format
  int32_t size;           // bytes in pixels: width x height x bytes per pixel
  int32_t width;
  int32_t height;
  int32_t *runs;          // transparency run list, none until built
  int32_t run_count;      // entries in runs, the end marker included
};
