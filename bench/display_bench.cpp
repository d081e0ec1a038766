// The keyed draw of typical sprites against SDL 1.2's own colour-keyed RLE
// blit of the same pixels, and the full-screen restore against memcpy, at 16
// and 32 bits per pixel. scripts/bench.sh prints the ratios.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "game/display/draw.h"
#include "game/display/video.h"
#include "game/images/image.h"

namespace {

// A sprite whose opaque part is an ellipse filling `fill` of its box (so the
// rest, the corners, is transparent), in the current display format.
Image *make_sprite(int w, int h, double radius_scale) {
  Image *image = image_new(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      double dx = (x + 0.5 - w / 2.0) / (w / 2.0 * radius_scale), dy = (y + 0.5 - h / 2.0) / (h / 2.0 * radius_scale);
      unsigned char *p = image->pixels + (static_cast<size_t>(y) * w + x) * video.bytes_per_pixel;
      if (dx * dx + dy * dy <= 1.0) pixel_pack(p, static_cast<uint8_t>(x * 5), static_cast<uint8_t>(y * 7), 90);
      else pixel_pack(p, 0xEA, 0x00, 0x8A);
    }
  image_build_runs(image);
  return image;
}

void set_up(int bits) {
  video_shutdown();
  video_init_memory(bits);
  draw_select_primitives();
  color_key_init();
}

SDL_Surface *surface_like(int w, int h, int bits, const void *pixels) {
  SDL_Surface *s = bits == 16 ? SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0)
                              : SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  if (pixels)
    for (int y = 0; y < h; y++)
      memcpy(static_cast<unsigned char *>(s->pixels) + y * s->pitch,
             static_cast<const unsigned char *>(pixels) + static_cast<size_t>(y) * w * (bits / 8), w * (bits / 8));
  return s;
}

// Draws the sprite at 40 places spread over the screen per iteration.
constexpr int PLACES = 40;
int place_x(int i) { return (i * 97) % 700; }
int place_y(int i) { return (i * 53) % 500; }

void keyed_ours(benchmark::State &state) {
  const int bits = static_cast<int>(state.range(0)), w = static_cast<int>(state.range(1)), h = static_cast<int>(state.range(2));
  set_up(bits);
  Image *sprite = make_sprite(w, h, w == h ? 0.7979 : 1.0);  // about 50 % or 20 % transparent
  for (auto _ : state) {
    for (int i = 0; i < PLACES; i++) draw_image(sprite, place_x(i), place_y(i));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * PLACES);
  image_free(sprite);
}

void keyed_sdl(benchmark::State &state) {
  const int bits = static_cast<int>(state.range(0)), w = static_cast<int>(state.range(1)), h = static_cast<int>(state.range(2));
  set_up(bits);
  Image *sprite = make_sprite(w, h, w == h ? 0.7979 : 1.0);
  SDL_Surface *screen = surface_like(SCREEN_WIDTH, SCREEN_HEIGHT, bits, nullptr);
  SDL_Surface *source = surface_like(w, h, bits, sprite->pixels);
  SDL_SetColorKey(source, SDL_SRCCOLORKEY | SDL_RLEACCEL, video.key_pixel);
  SDL_Rect first = {0, 0, 0, 0};
  SDL_BlitSurface(source, nullptr, screen, &first);  // builds the RLE form once
  for (auto _ : state) {
    for (int i = 0; i < PLACES; i++) {
      SDL_Rect at = {static_cast<Sint16>(place_x(i)), static_cast<Sint16>(place_y(i)), 0, 0};
      SDL_BlitSurface(source, nullptr, screen, &at);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * PLACES);
  SDL_FreeSurface(source);
  SDL_FreeSurface(screen);
  image_free(sprite);
}

void restore_ours(benchmark::State &state) {
  set_up(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    draw_restore(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * SCREEN_WIDTH * SCREEN_HEIGHT * video.bytes_per_pixel);
}

void restore_memcpy(benchmark::State &state) {
  set_up(static_cast<int>(state.range(0)));
  const size_t bytes = static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT * video.bytes_per_pixel;
  for (auto _ : state) {
    memcpy(video.screen_pixels, video.background_frame, bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}

void sprite_args(benchmark::internal::Benchmark *b) {
  for (int bits : {16, 32}) {
    b->Args({bits, 44, 34});
    b->Args({bits, 100, 100});
  }
  b->ArgNames({"bpp", "w", "h"});
}

BENCHMARK(keyed_ours)->Apply(sprite_args);
BENCHMARK(keyed_sdl)->Apply(sprite_args);
BENCHMARK(restore_ours)->Arg(16)->Arg(32)->ArgName("bpp");
BENCHMARK(restore_memcpy)->Arg(16)->Arg(32)->ArgName("bpp");

}  // namespace

BENCHMARK_MAIN();
