// The keyed draw of the game's own pictures against SDL 1.2's colour-keyed
// RLE blit of the same pixels and against copying their rows whole with memcpy
// (the floor for an opaque picture), and the restores of one typical frame against
// copying the same rows with memcpy, at 16 and 32 bits per pixel.
// scripts/bench.sh prints the ratios (names differ only in _ours / _<baseline>).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/base/error_log.h"
#include "game/display/draw.h"
#include "game/display/video.h"
#include "game/images/image.h"
#include "game/images/xpm.h"
#include "game/resources/archive.h"

namespace {

// Shapes as the game draws them, from the build's archive: several opaque
// runs per row, holes, anti-aliased edges blended on the key colour.
struct Shape {
  const char *label;
  const char *member;  // under xpm/; none: the plain rectangle
};
const Shape SHAPES[] = {
    {"rectangle", nullptr},
    {"piece_body", "puzzle/factor/piece/base.xpm"},
    {"knob", "puzzle/factor/piece/fragments/out/002.xpm"},
    {"glyph", "font/normal/g.xpm"},
    {"cursor", "control/mouse/001/001.xpm"},
    {"button", "splash/004.xpm"},
};

void set_up(int bits) {
  video_shutdown();
  video_init_memory(bits);
  draw_select_primitives();
  color_key_init();
}

// A 100 x 60 opaque rectangle in the current display format.
Image *make_rectangle() {
  Image *image = image_new(100, 60);
  for (int i = 0; i < 100 * 60; i++)
    pixel_pack(image->pixels + static_cast<size_t>(i) * video.bytes_per_pixel, static_cast<uint8_t>(i), 90, 200);
  image_build_runs(image);
  return image;
}

Image *load_shape(const Shape &shape) { return shape.member ? xpm_load(shape.member) : make_rectangle(); }

SDL_Surface *picture_surface(int w, int h, int bits, const void *pixels) {
  SDL_Surface *s = bits == 16 ? SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0)
                              : SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  for (int y = 0; y < h; y++)
    memcpy(static_cast<unsigned char *>(s->pixels) + y * s->pitch,
           static_cast<const unsigned char *>(pixels) + static_cast<size_t>(y) * w * (bits / 8), w * (bits / 8));
  return s;
}

// Each iteration draws the picture at 40 places spread over the screen.
constexpr int PLACES = 40;
int place_x(int i, int w) { return (i * 97) % (SCREEN_WIDTH - w); }
int place_y(int i, int h) { return (i * 53) % (SCREEN_HEIGHT - h); }

void keyed_ours(benchmark::State &state, int bits, const Shape *shape) {
  set_up(bits);
  Image *image = load_shape(*shape);
  if (!image) return state.SkipWithError("picture missing from the archive");
  for (auto _ : state) {
    for (int i = 0; i < PLACES; i++) draw_image(image, place_x(i, image->width), place_y(i, image->height));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * PLACES);
  image_free(image);
}

void keyed_sdl(benchmark::State &state, int bits, const Shape *shape) {
  set_up(bits);
  Image *image = load_shape(*shape);
  if (!image) return state.SkipWithError("picture missing from the archive");
  // SDL draws into our own screen frame, so both sides write the same memory.
  SDL_Surface *screen =
      bits == 16 ? SDL_CreateRGBSurfaceFrom(video.screen_pixels, SCREEN_WIDTH, SCREEN_HEIGHT, 16, SCREEN_WIDTH * 2,
                                            0xF800, 0x07E0, 0x001F, 0)
                 : SDL_CreateRGBSurfaceFrom(video.screen_pixels, SCREEN_WIDTH, SCREEN_HEIGHT, 32, SCREEN_WIDTH * 4,
                                            0xFF0000, 0x00FF00, 0x0000FF, 0);
  SDL_Surface *source = picture_surface(image->width, image->height, bits, image->pixels);
  SDL_SetColorKey(source, SDL_SRCCOLORKEY | SDL_RLEACCEL, video.key_pixel);
  SDL_Rect first = {0, 0, 0, 0};
  SDL_BlitSurface(source, nullptr, screen, &first);  // builds the RLE form once
  for (auto _ : state) {
    for (int i = 0; i < PLACES; i++) {
      SDL_Rect at = {static_cast<Sint16>(place_x(i, image->width)), static_cast<Sint16>(place_y(i, image->height)), 0, 0};
      SDL_BlitSurface(source, nullptr, screen, &at);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * PLACES);
  SDL_FreeSurface(source);
  SDL_FreeSurface(screen);
  image_free(image);
}

// The floor for an opaque picture: every row of it copied whole with memcpy
// at the same places, with no run list or span to read.
void keyed_memcpy(benchmark::State &state, int bits, const Shape *shape) {
  set_up(bits);
  Image *image = load_shape(*shape);
  if (!image) return state.SkipWithError("picture missing from the archive");
  const size_t stride = static_cast<size_t>(SCREEN_WIDTH) * video.bytes_per_pixel;
  const size_t row_bytes = static_cast<size_t>(image->width) * video.bytes_per_pixel;
  for (auto _ : state) {
    for (int i = 0; i < PLACES; i++) {
      unsigned char *to = video.screen_pixels + place_y(i, image->height) * stride +
                          static_cast<size_t>(place_x(i, image->width)) * video.bytes_per_pixel;
      for (int row = 0; row < image->height; row++) memcpy(to + row * stride, image->pixels + row * row_bytes, row_bytes);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * PLACES);
  image_free(image);
}

// What one tick of a busy screen restores: 20 areas from 20 x 20 to 200 x 40
// at scattered places.
struct Area {
  int x, y, w, h;
};
std::vector<Area> tick_areas() {
  std::vector<Area> areas;
  for (int i = 0; i < 20; i++) {
    const int w = 20 + (i * 37) % 181, h = 20 + (i * 11) % 21;
    areas.push_back({(i * 131) % (SCREEN_WIDTH - w), (i * 89) % (SCREEN_HEIGHT - h), w, h});
  }
  return areas;
}

size_t area_bytes(const std::vector<Area> &areas) {
  size_t bytes = 0;
  for (const Area &a : areas) bytes += static_cast<size_t>(a.w) * a.h * video.bytes_per_pixel;
  return bytes;
}

void restore_ours(benchmark::State &state, int bits) {
  set_up(bits);
  const std::vector<Area> areas = tick_areas();
  for (auto _ : state) {
    for (const Area &a : areas) draw_restore(a.x, a.y, a.w, a.h);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * area_bytes(areas)));
}

void restore_memcpy(benchmark::State &state, int bits) {
  set_up(bits);
  const std::vector<Area> areas = tick_areas();
  const size_t stride = static_cast<size_t>(SCREEN_WIDTH) * video.bytes_per_pixel;
  for (auto _ : state) {
    for (const Area &a : areas) {
      const size_t offset = static_cast<size_t>(a.y) * stride + static_cast<size_t>(a.x) * video.bytes_per_pixel;
      const size_t bytes = static_cast<size_t>(a.w) * video.bytes_per_pixel;
      for (int row = 0; row < a.h; row++)
        memcpy(video.screen_pixels + offset + row * stride, video.background_frame + offset + row * stride, bytes);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * area_bytes(areas)));
}

}  // namespace

int main(int argc, char **argv) {
  error_log_set_mode(0);
  const char *medium = std::getenv("KALMIO_MEDIUM");
  const std::string archive_path = std::string(medium ? medium : KALMIO_BENCH_MEDIUM) + "/data/data.dar";
  Archive *archive = file_archive_create(archive_path.c_str());
  if (!archive) std::fprintf(stderr, "no archive at %s: only the rectangle is measured\n", archive_path.c_str());
  for (int bits : {16, 32}) {
    for (const Shape &shape : SHAPES) {
      const std::string suffix = std::string(shape.label) + "_" + std::to_string(bits);
      benchmark::RegisterBenchmark(("keyed_ours/" + suffix).c_str(), keyed_ours, bits, &shape);
      benchmark::RegisterBenchmark(("keyed_sdl/" + suffix).c_str(), keyed_sdl, bits, &shape);
      benchmark::RegisterBenchmark(("keyed_memcpy/" + suffix).c_str(), keyed_memcpy, bits, &shape);
    }
    const std::string depth = "tick_" + std::to_string(bits);
    benchmark::RegisterBenchmark(("restore_ours/" + depth).c_str(), restore_ours, bits);
    benchmark::RegisterBenchmark(("restore_memcpy/" + depth).c_str(), restore_memcpy, bits);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  video_shutdown();
  file_archive_free(archive);
  return 0;
}
