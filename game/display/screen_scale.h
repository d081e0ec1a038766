// Where the 800 x 600 game picture lies on the real screen surface, and the
// copy that puts it there. The game always draws into its own 800 x 600
// frame; a full screen larger than that shows the frame scaled by the largest
// factor that fits (an exact integer factor when the screen allows one),
// 4:3 kept, centred on black. Screen pixel column sx shows game column
// floor((sx - left) * 800 / width), and likewise for rows, so scaling is
// nearest neighbour and every screen pixel belongs to exactly one game pixel.
// Plain arithmetic on plain buffers: any thread, no SDL.
#pragma once
#include <cstdint>

#include "game/display/render_queue.h"

struct ScreenScale {
  int surface_width, surface_height;  // the real screen surface
  int left, top;                      // the picture's top left corner on it
  int width, height;                  // the picture's size on it
  // Game column shown by each of the picture's screen columns (width entries).
  // Owned: filled by screen_scale_fit, freed by screen_scale_free.
  uint16_t *source_column;
};

// Fits the picture into a surface of that size (each side at least 1); the
// previous table is freed. 1, or -1 when the table cannot be allocated (the
// scale is then empty and copies nothing).
int screen_scale_fit(ScreenScale *scale, int surface_width, int surface_height);
void screen_scale_free(ScreenScale *scale);
// Whether the picture covers the surface one to one (a window, or a screen
// of exactly 800 x 600).
bool screen_scale_is_identity(const ScreenScale &scale);

// The surface area that shows the game area (clipped to the game screen).
// Neighbouring game areas give neighbouring surface areas with no gap and no
// overlap; an area too small to own a screen pixel (when scaling down) gives
// an empty one (w or h 0).
DirtyRect screen_scale_rect(const ScreenScale &scale, DirtyRect game_area);
// The game pixel shown at a surface position. A position in the black bars or
// outside the surface gives the nearest game pixel, so the result always lies
// in 0..799 x 0..599.
void screen_scale_point(const ScreenScale &scale, int *x, int *y);

// Copies the game area of the frame (800 pixels a row) to the surface pixels
// (surface_pitch bytes a row) where screen_scale_rect puts it. Both buffers
// hold bytes_per_pixel (2 or 4) bytes a pixel in the same format.
void screen_scale_copy(const ScreenScale &scale, const unsigned char *frame, unsigned char *surface,
                       int surface_pitch, int bytes_per_pixel, DirtyRect game_area);
