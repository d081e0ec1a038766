// The video mode and the display's pixel format: the 800 x 600 screen frame
// the game draws into, the real screen surface that shows it (scaled when a
// full screen is larger), the off-screen background frame, the per-depth pixel
// operations, the transparent colour key and the two mutexes the main thread
// and the render thread share. One process-wide instance, set up once by the
// start-up list (video_init, then draw_select_primitives, then color_key_init)
// and released by the shutdown handler (video_shutdown) after the render
// thread has ended.
#pragma once
#include <cstdint>

#include "game/display/screen_scale.h"

struct SDL_Surface;
struct SDL_mutex;
struct SDL_cond;

constexpr int SCREEN_WIDTH = 800;
constexpr int SCREEN_HEIGHT = 600;
// SDL_FULLSCREEN: the mode flag of video_flags.
constexpr uint32_t VIDEO_FULLSCREEN = 0x80000000u;

// The four pixel operations, one table per depth. A pixel is the address of
// 2 bytes (RGB565, low byte first) or 4 bytes (B, G, R, 0) in the display format.
struct PixelOps {
  void (*pack)(void *pixel, uint8_t r, uint8_t g, uint8_t b);
  void (*unpack)(const void *pixel, uint8_t *r, uint8_t *g, uint8_t *b);
  // ORs the packed colour into the pixel (at 32 bits the fourth byte becomes 0).
  void (*or_rgb)(void *pixel, uint8_t r, uint8_t g, uint8_t b);
  // 50 % blend of both pixels into the first, each channel's low bit dropped.
  void (*average)(void *pixel, const void *other);
};
extern const PixelOps PIXEL_OPS_16;
extern const PixelOps PIXEL_OPS_32;

struct VideoState {
  // Before video_init: the mode to ask for first (VIDEO_FULLSCREEN, or 0 for a
  // window); afterwards the mode in use.
  uint32_t video_flags;
  SDL_Surface *screen_surface; // the real screen; none in memory mode (tests, benchmarks)
  unsigned char *screen_pixels;  // the game's 800 x 600 frame (owned_screen), 800 pixels per row
  int32_t bits_per_pixel;      // 16 or 32
  int32_t bytes_per_pixel;     // 2 or 4
  int32_t pixel_shift;         // byte offset = pixel offset << pixel_shift
  unsigned char *background_frame;  // 800 x 600 pixels, black at start
  SDL_mutex *frame_mutex;      // the frame being built: queue, render_pending, render_idle
  SDL_mutex *screen_mutex;     // the screen, the background, the dirty list, X11 calls
  uint8_t key_rgb[3];          // the colour key EA 00 8A
  uint32_t key_pixel;          // the key packed into the display format
  uint8_t key_rgb_display[3];  // key_pixel unpacked: what transparency tests compare with
  const PixelOps *pixel_ops;   // selected by depth
  unsigned char *owned_screen; // the frame screen_pixels points at
  ScreenScale scale;           // where the frame lies on screen_surface
  int desktop_width;           // the desktop's size before the first mode was set,
  int desktop_height;          //   0 when the runtime does not tell
  bool runtime_scales;         // the SDL runtime shows an 800 x 600 full screen scaled by itself
  SDL_cond *frame_ready;       // with frame_mutex: a frame was queued, or the render thread should check for quit
  ScaleMethod scale_method;    // how a full screen we scale ourselves is scaled (video_set_scale_method)
};
extern VideoState video;

// Before SDL_Init: how a full screen larger than the game is scaled, by the
// game (classic SDL 1.2) or by the runtime. sdl12-compat is asked for the
// matching filter (linear for sharp) through its environment setting, unless
// the player has set that already.
void video_set_scale_method(ScaleMethod method);
// Start-up: opens the screen at the display's own depth when that is 16 or 32
// bits, else 16 then 32, in the mode of video_flags and then in a window;
// creates frame_mutex, screen_mutex and frame_ready; selects the pixel
// operations; allocates the black frames. A full screen never changes the
// monitor's mode: it has the desktop's size, and the game's 800 x 600 frame is
// shown scaled and centred on black (by the runtime itself where it does so).
// 1, or -1 after logging why. Main thread.
int video_init();
// Switches between full screen and a window at the same depth, with the render
// thread paused, and shows the whole frame again. If the other mode cannot be
// opened the current one is kept. 1, or -1 after logging why. Main thread,
// never holding frame_mutex or screen_mutex.
int video_toggle_fullscreen();
// Holder of screen_mutex. Copies the areas of the frame to the screen (scaled
// where the picture is) and sends them to the display; each entry is
// overwritten with the screen area it became. Nothing without a screen.
void video_present(DirtyRect *areas, int count);
// Main thread. Turns a mouse position on the screen into game coordinates
// (unchanged when the picture is not scaled).
void video_mouse_to_game(int *x, int *y);
// The same state without a window, for tests and benchmarks: both frames are
// zeroed heap buffers at the given depth. 1, or -1 for another depth or no memory.
int video_init_memory(int bits_per_pixel);
// Start-up, after draw_select_primitives: parses the key colour, selects the
// keyed-draw routines by depth and packs the key. 1 or -1.
int color_key_init();
// Destroys both mutexes and frame_ready, frees the frames, the scale and the
// save slots. Safe when nothing was set up and on a second call.
void video_shutdown();

// Left / top edge that centres a width / height on the screen (arithmetic shift).
inline int center_x(int width) { return (SCREEN_WIDTH - width) >> 1; }
inline int center_y(int height) { return (SCREEN_HEIGHT - height) >> 1; }

// The pixel operations of the selected depth.
inline void pixel_pack(void *pixel, uint8_t r, uint8_t g, uint8_t b) { video.pixel_ops->pack(pixel, r, g, b); }
inline void pixel_unpack(const void *pixel, uint8_t *r, uint8_t *g, uint8_t *b) { video.pixel_ops->unpack(pixel, r, g, b); }
inline void pixel_or(void *pixel, uint8_t r, uint8_t g, uint8_t b) { video.pixel_ops->or_rgb(pixel, r, g, b); }
inline void pixel_average(void *pixel, const void *other) { video.pixel_ops->average(pixel, other); }

// The pixel operations of an explicit depth (16 or 32), none for another.
const PixelOps *pixel_ops_for_depth(int bits_per_pixel);
