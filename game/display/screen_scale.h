// Where the 800 x 600 game picture lies on the real screen surface, and the
// copy that puts it there. The game always draws into its own 800 x 600
// frame; a full screen larger than that shows the frame scaled by the largest
// factor that fits, 4:3 kept, centred on black.
//
// Two ways to scale:
// - sharp (the default) when enlarging: each screen pixel shows the game
//   pixels under its footprint in proportion to the area they cover. A screen
//   pixel inside a game pixel shows it unchanged and only a pixel straddling
//   an edge mixes the two neighbours, so edges stay crisp and every game
//   column (row) adds up to the same width (height) on the screen: strokes of
//   one weight come out of one weight. At an integer factor no screen pixel
//   straddles an edge and the picture is exactly the nearest-neighbour one.
// - nearest: screen pixel column sx shows game column
//   floor((sx - left) * 800 / width), and likewise for rows; square pixels of
//   uneven size at a fractional factor. A screen smaller than the game is
//   always scaled this way.
// Either way, for mouse positions a screen pixel belongs to exactly one game
// pixel, the nearest-neighbour one.
// Plain arithmetic on plain buffers, no SDL. One copy at a time per scale
// (the copy uses the scale's scratch rows): the holder of screen_mutex.
#pragma once
#include <cstdint>

#include "game/display/render_queue.h"

enum ScaleMethod {
  SCALE_SHARP,    // area-weighted: crisp edges, even strokes
  SCALE_NEAREST,  // square pixels of whole screen pixels
};

// One screen row's sample: game row `first` weighted 256 - weight and the
// next one weighted weight (0..255; the next row is not read at 0).
struct ScaleTap {
  uint16_t first;
  uint16_t weight;
};

struct ScreenScale {
  int surface_width, surface_height;  // the real screen surface
  int left, top;                      // the picture's top left corner on it
  int width, height;                  // the picture's size on it
  // Game column shown by each of the picture's screen columns (width entries)
  // for nearest-neighbour copies and mouse positions.
  uint16_t *source_column;
  // Whether copies filter (sharp, enlarging at a fractional factor);
  // otherwise they are nearest neighbour, which is also what sharp gives at
  // an integer factor.
  bool filtered;
  // Copies use the SSE2 row routines (on by default where built for them);
  // the plain loops give the same pixels.
  bool vector_rows;
  // With vector_rows, the AVX2 routines where the processor has them (on
  // by default there): eight pixels at a time, the same pixels again.
  bool wide_rows;
  // Sharp scales that enlarge (also at an integer factor): for each screen
  // column the work-row entry it shows (2n for game column n, 2e + 1 for
  // the blend of game columns e and e + 1); the runs of columns showing
  // consecutive entries (each column's run, each run's first column and
  // after the last run the width), and whether they are long enough to copy
  // in blocks; each game edge's weight of the next column, in 2 lanes (0 for
  // an edge no column straddles); a tap per screen row; scratch rows of
  // 4-byte work pixels.
  uint16_t *work_column;
  uint16_t *column_run, *run_start;
  bool column_blocks;
  uint16_t *edge_take;
  ScaleTap *row_taps;
  uint32_t *scratch;
  // All of the above owned: filled by screen_scale_fit, freed by screen_scale_free.
};

// Fits the picture into a surface of that size (each side at least 1) with
// the method; the previous tables are freed. 1, or -1 when the tables cannot
// be allocated (the scale is then empty and copies nothing).
int screen_scale_fit(ScreenScale *scale, int surface_width, int surface_height, ScaleMethod method);
void screen_scale_free(ScreenScale *scale);
// Whether the picture covers the surface one to one (a window, or a screen
// of exactly 800 x 600).
bool screen_scale_is_identity(const ScreenScale &scale);

// The surface pixels that show the game area (clipped to the game screen),
// nearest neighbour. Neighbouring game areas give neighbouring surface areas
// with no gap and no overlap; an area too small to own a screen pixel (when
// scaling down) gives an empty one (w or h 0).
DirtyRect screen_scale_rect(const ScreenScale &scale, DirtyRect game_area);
// The game pixel shown at a surface position. A position in the black bars or
// outside the surface gives the nearest game pixel, so the result always lies
// in 0..799 x 0..599.
void screen_scale_point(const ScreenScale &scale, int *x, int *y);

// Copies the game area of the frame (800 pixels a row) to the surface pixels
// (surface_pitch bytes a row), in the picture only: the bars are never
// written. Both buffers hold bytes_per_pixel (2: RGB565, 4: B, G, R, 0) bytes a
// pixel in the same format. A filtered copy also rewrites the screen pixels
// that mix the area's edge pixels with their neighbours, so copies of
// adjacent areas leave the same screen as one copy of their union. Returns
// the surface area written.
DirtyRect screen_scale_copy(const ScreenScale &scale, const unsigned char *frame, unsigned char *surface,
                            int surface_pitch, int bytes_per_pixel, DirtyRect game_area);
