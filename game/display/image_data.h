// The layout of a picture as the drawing routines read it: pixels in the
// display's format, the transparency run list of the keyed routines and the
// opaque spans that the common keyed draw copies. The images module
// (game/images) creates, loads and frees them; the display only reads them
// while it executes the commands that point at them.
#pragma once
#include <cstdint>

// Run list markers. Between them, each entry is a run length in bytes (pixel
// count x bytes per pixel); every row alternates transparent and opaque runs,
// starting with a transparent run that may be 0 long.
constexpr int32_t RUN_END_OF_ROW = -1;
constexpr int32_t RUN_END_OF_IMAGE = -2;

// One opaque run of a picture for a draw that lies wholly on an 800-pixel-wide
// frame: its bytes, at target bytes from the picture's top-left corner in the
// frame and at source bytes from the start of pixels.
struct ImageSpan {
  int32_t target;
  int32_t source;
  int32_t bytes;
};

// Spans are grouped by length so that one loop copies each group with one
// fixed pattern of moves: up to 3, 7, 15, 31, 64 bytes, then longer ones.
constexpr int SPAN_CLASSES = 6;

struct Image {
  unsigned char *pixels;  // height rows of width pixels, no padding, display format
  int32_t size;           // bytes in pixels: width x height x bytes per pixel
  int32_t width;
  int32_t height;
  int32_t *runs;          // transparency run list, none until built
  int32_t run_count;      // entries in runs, the end marker included
  // The opaque runs as spans, built with the run list (draw_build_spans); none
  // for a picture larger than the frame, whose draws walk the run list.
  ImageSpan *spans;
  int32_t span_ends[SPAN_CLASSES];  // class c is spans[span_ends[c - 1] .. span_ends[c])
};
