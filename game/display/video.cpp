// Video mode, pixel formats, background frame and colour key.
#include "game/display/video.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>

#include "game/base/error_log.h"
#include "game/base/text.h"
#include "game/display/draw.h"
#include "game/display/render_queue.h"
#include "game/display/render_thread.h"

VideoState video = {VIDEO_FULLSCREEN, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr,
                    {0, 0, 0}, 0, {0, 0, 0}, &PIXEL_OPS_32, nullptr, ScreenScale{}, 0, 0, false, nullptr,
                    SCALE_SHARP};

namespace {

uint16_t load16(const void *p) { uint16_t v; memcpy(&v, p, 2); return v; }
uint32_t load32(const void *p) { uint32_t v; memcpy(&v, p, 4); return v; }
void store16(void *p, uint16_t v) { memcpy(p, &v, 2); }
void store32(void *p, uint32_t v) { memcpy(p, &v, 4); }

uint16_t pack565(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

void pack16(void *pixel, uint8_t r, uint8_t g, uint8_t b) { store16(pixel, pack565(r, g, b)); }
void unpack16(const void *pixel, uint8_t *r, uint8_t *g, uint8_t *b) {
  uint16_t p = load16(pixel);
  *r = static_cast<uint8_t>((p >> 11) << 3);
  *g = static_cast<uint8_t>(((p >> 5) & 0x3F) << 2);
  *b = static_cast<uint8_t>((p & 0x1F) << 3);
}
void or16(void *pixel, uint8_t r, uint8_t g, uint8_t b) { store16(pixel, load16(pixel) | pack565(r, g, b)); }
void average16(void *pixel, const void *other) {
  uint16_t p = load16(pixel), q = load16(other);
  store16(pixel, static_cast<uint16_t>(((p >> 1) & 0x7BEF) + ((q >> 1) & 0x7BEF)));
}

void pack32(void *pixel, uint8_t r, uint8_t g, uint8_t b) {
  uint8_t bytes[4] = {b, g, r, 0};
  memcpy(pixel, bytes, 4);
}
void unpack32(const void *pixel, uint8_t *r, uint8_t *g, uint8_t *b) {
  const uint8_t *bytes = static_cast<const uint8_t *>(pixel);
  *r = bytes[2];
  *g = bytes[1];
  *b = bytes[0];
}
void or32(void *pixel, uint8_t r, uint8_t g, uint8_t b) {
  uint8_t *bytes = static_cast<uint8_t *>(pixel);
  bytes[0] |= b;
  bytes[1] |= g;
  bytes[2] |= r;
  bytes[3] = 0;
}
void average32(void *pixel, const void *other) {
  uint32_t p = load32(pixel), q = load32(other);
  store32(pixel, ((p >> 1) & 0x7FFF7F7F) + ((q >> 1) & 0x7FFF7F7F));
}

// Depth-dependent fields and a zeroed background frame; shared by both set-ups.
int video_set_depth(int bits_per_pixel) {
  const PixelOps *ops = pixel_ops_for_depth(bits_per_pixel);
  if (!ops) {
    error_log_write("Unsupported color depth: %i\n", bits_per_pixel);
    return -1;
  }
  video.bits_per_pixel = bits_per_pixel;
  video.bytes_per_pixel = bits_per_pixel / 8;
  video.pixel_shift = bits_per_pixel == 16 ? 1 : 2;
  video.pixel_ops = ops;
  free(video.background_frame);
  video.background_frame =
      static_cast<unsigned char *>(calloc(SCREEN_WIDTH * SCREEN_HEIGHT, video.bytes_per_pixel));
  if (!video.background_frame) {
    error_log_out_of_memory();
    return -1;
  }
  return 1;
}

// The game's own 800 x 600 frame, black; what the screen shows is copied from it.
int video_allocate_frame() {
  free(video.owned_screen);
  video.owned_screen =
      static_cast<unsigned char *>(calloc(SCREEN_WIDTH * SCREEN_HEIGHT, video.bytes_per_pixel));
  video.screen_pixels = video.owned_screen;
  if (!video.owned_screen) {
    error_log_out_of_memory();
    return -1;
  }
  return 1;
}

// sdl12-compat (reporting versions from 1.2.50 on) shows an 800 x 600 full
// screen scaled to the desktop without a mode switch; classic SDL 1.2 would
// switch the monitor to 800 x 600, so there the game opens the desktop's size
// and scales by itself. The desktop's size can only be read before the first
// mode is set.
void video_read_desktop() {
  const SDL_version *linked = SDL_Linked_Version();
  video.runtime_scales = linked && SDL_VERSIONNUM(linked->major, linked->minor, linked->patch) >= SDL_VERSIONNUM(1, 2, 50);
  const SDL_VideoInfo *info = SDL_GetVideoInfo();
  if (!info || video.desktop_width > 0) return;
  video.desktop_width = info->current_w > 0 ? info->current_w : 0;
  video.desktop_height = info->current_h > 0 ? info->current_h : 0;
}

// The real screen for a mode: a full screen we scale ourselves has the
// desktop's size, anything else 800 x 600.
SDL_Surface *video_open_surface(uint32_t flags, int bits_per_pixel) {
  int width = SCREEN_WIDTH, height = SCREEN_HEIGHT;
  if ((flags & VIDEO_FULLSCREEN) && !video.runtime_scales && video.desktop_width > 0 && video.desktop_height > 0) {
    width = video.desktop_width;
    height = video.desktop_height;
  }
  return SDL_SetVideoMode(width, height, bits_per_pixel, flags);
}

// Makes the surface the screen: fits the picture into it, blacks the bars and
// shows the whole frame.
int video_adopt_surface(SDL_Surface *surface, uint32_t flags) {
  video.screen_surface = surface;
  video.video_flags = flags;
  if (screen_scale_fit(&video.scale, surface->w, surface->h, video.scale_method) < 0) {
    error_log_out_of_memory();
    return -1;
  }
  SDL_FillRect(surface, nullptr, 0);
  SDL_UpdateRect(surface, 0, 0, 0, 0);
  DirtyRect whole = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
  video_present(&whole, 1);
  dirty_rects_window_shows_frame();
  return 1;
}

// SDL_MUSTLOCK without the macro's old-style casts.
bool surface_must_lock(const SDL_Surface *surface) {
  return surface->offset != 0 || (surface->flags & (SDL_HWSURFACE | SDL_ASYNCBLIT | SDL_RLEACCEL)) != 0;
}

int video_create_mutexes() {
  if (!video.frame_mutex) video.frame_mutex = SDL_CreateMutex();
  if (!video.screen_mutex) video.screen_mutex = SDL_CreateMutex();
  if (!video.frame_ready) video.frame_ready = SDL_CreateCond();
  if (!video.frame_mutex || !video.screen_mutex || !video.frame_ready) {
    error_log_write("Fatal Error: %s\n", SDL_GetError());
    return -1;
  }
  return 1;
}

// The depth to ask for first: the display's own when it is 16 or 32 bits per
// pixel, since a display cannot change its depth and SDL would otherwise keep
// a shadow screen converted on every update; 16 on any other display.
int video_preferred_depth() {
  const SDL_VideoInfo *info = SDL_GetVideoInfo();
  const int native = info && info->vfmt ? info->vfmt->BitsPerPixel : 0;
  return native == 32 ? 32 : 16;
}

}  // namespace

const PixelOps PIXEL_OPS_16 = {pack16, unpack16, or16, average16};
const PixelOps PIXEL_OPS_32 = {pack32, unpack32, or32, average32};

const PixelOps *pixel_ops_for_depth(int bits_per_pixel) {
  if (bits_per_pixel == 16) return &PIXEL_OPS_16;
  if (bits_per_pixel == 32) return &PIXEL_OPS_32;
  return nullptr;
}

void video_set_scale_method(ScaleMethod method) {
  video.scale_method = method;
  setenv("SDL12COMPAT_SCALE_METHOD", method == SCALE_SHARP ? "linear" : "nearest", 0);
}

int video_init() {
  video_read_desktop();
  SDL_Surface *surface = nullptr;
  uint32_t flags = video.video_flags;
  const int first_depth = video_preferred_depth();
  const int second_depth = first_depth == 16 ? 32 : 16;
  // Full screen at the preferred depth then the other; a display that refuses both gets a window.
  for (int attempt = 0; attempt < 2 && !surface; attempt++) {
    surface = video_open_surface(flags, first_depth);
    if (!surface) surface = video_open_surface(flags, second_depth);
    if (surface || !(flags & VIDEO_FULLSCREEN)) break;
    flags &= ~VIDEO_FULLSCREEN;
  }
  if (!surface) {
    error_log_write("Fatal Error: %s\n", SDL_GetError());
    return -1;
  }
  if (video_create_mutexes() < 0) return -1;
  if (video_set_depth(surface->format->BitsPerPixel) < 0) return -1;
  if (video_allocate_frame() < 0) return -1;
  if (video_adopt_surface(surface, flags) < 0) return -1;
  render_running.store(0);
  render_queue.render_idle.store(1);
  error_log_verbose("Color depth is %i.\n", video.bits_per_pixel);
  return 1;
}

int video_toggle_fullscreen() {
  if (!video.screen_surface) return -1;
  uint32_t flags = video.video_flags ^ VIDEO_FULLSCREEN;
  render_pause(1);
  SDL_Surface *surface = video_open_surface(flags, video.bits_per_pixel);
  // The frames and every loaded picture are in the current depth: a mode at
  // another depth cannot show them.
  if (!surface || surface->format->BitsPerPixel != video.bits_per_pixel) {
    error_log_write("Cannot switch the screen mode: %s\n", surface ? "another color depth" : SDL_GetError());
    flags = video.video_flags;
    surface = video_open_surface(flags, video.bits_per_pixel);
  }
  int result = surface ? video_adopt_surface(surface, flags) : -1;
  if (!surface) {
    video.screen_surface = nullptr;
    error_log_write("Fatal Error: %s\n", SDL_GetError());
  }
  render_resume();
  return result;
}

void video_present(DirtyRect *areas, int count) {
  SDL_Surface *surface = video.screen_surface;
  if (!surface || count <= 0) return;
  bool lock = surface_must_lock(surface);
  if (lock && SDL_LockSurface(surface) < 0) return;
  for (int i = 0; i < count; i++) {
    areas[i] = screen_scale_copy(video.scale, video.screen_pixels, static_cast<unsigned char *>(surface->pixels),
                                 surface->pitch, video.bytes_per_pixel, areas[i]);
  }
  if (lock) SDL_UnlockSurface(surface);
  static_assert(sizeof(SDL_Rect) == sizeof(DirtyRect), "DirtyRect is an SDL_Rect");
  SDL_UpdateRects(surface, count, reinterpret_cast<SDL_Rect *>(areas));
}

void video_mouse_to_game(int *x, int *y) {
  if (video.screen_surface && !screen_scale_is_identity(video.scale)) screen_scale_point(video.scale, x, y);
}

int video_init_memory(int bits_per_pixel) {
  if (video_create_mutexes() < 0) return -1;
  if (video_set_depth(bits_per_pixel) < 0) return -1;
  if (video_allocate_frame() < 0) return -1;
  video.screen_surface = nullptr;
  render_running.store(0);
  render_queue.render_idle.store(1);
  return 1;
}

int color_key_init() {
  const char *key = "EA008A";
  video.key_rgb[0] = static_cast<uint8_t>(hex_byte(key));
  video.key_rgb[1] = static_cast<uint8_t>(hex_byte(key + 2));
  video.key_rgb[2] = static_cast<uint8_t>(hex_byte(key + 4));
  if (draw_select_keyed(video.bits_per_pixel) < 0) {
    error_log_write("Unsupported color depth: %i\n", video.bits_per_pixel);
    return -1;
  }
  video.key_pixel = 0;
  pixel_pack(&video.key_pixel, video.key_rgb[0], video.key_rgb[1], video.key_rgb[2]);
  pixel_unpack(&video.key_pixel, &video.key_rgb_display[0], &video.key_rgb_display[1],
               &video.key_rgb_display[2]);
  return 1;
}

void video_shutdown() {
  if (video.frame_mutex) SDL_DestroyMutex(video.frame_mutex);
  if (video.screen_mutex) SDL_DestroyMutex(video.screen_mutex);
  if (video.frame_ready) SDL_DestroyCond(video.frame_ready);
  video.frame_mutex = nullptr;
  video.screen_mutex = nullptr;
  video.frame_ready = nullptr;
  free(video.background_frame);
  video.background_frame = nullptr;
  free(video.owned_screen);
  video.owned_screen = nullptr;
  video.screen_pixels = nullptr;
  video.screen_surface = nullptr;
  screen_scale_free(&video.scale);
  draw_free_save_slots();
}
