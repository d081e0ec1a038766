// Scaling the 800x600 frame into a full screen, sharp (also with SSE2 alone,
// "narrow") against nearest neighbour (and memcpy of the bytes written as the
// floor), at 16 and 32 bits per pixel: the whole frame, and a typical tick's
// changed areas (a dragged piece and the cursor, each where it was and where
// it is); and, on a real X display, a whole-screen update of the game in
// full screen (scaling and sending it to the X server) against the 20 ms
// tick. scripts/bench.sh prints the ratios.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <utility>
#include <vector>

#include "game/display/draw.h"
#include "game/display/render_queue.h"
#include "game/display/screen_scale.h"
#include "game/display/video.h"

namespace {

struct Target {
  ScreenScale scale{};
  std::vector<unsigned char> frame, surface;
  int pitch = 0, bytes = 0;
  Target(ScaleMethod method, int bits, int width, int height) : bytes(bits / 8) {
    screen_scale_fit(&scale, width, height, method);
    frame.resize(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT * bytes);
    for (size_t i = 0; i < frame.size(); i++) frame[i] = static_cast<unsigned char>(i * 31);
    pitch = width * bytes;
    surface.resize(static_cast<size_t>(pitch) * height);
  }
  Target(ScaleMethod method, const benchmark::State &state)
      : Target(method, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
               static_cast<int>(state.range(2))) {}
  ~Target() { screen_scale_free(&scale); }
  void copy(const DirtyRect *areas, int count) {
    for (int i = 0; i < count; i++) screen_scale_copy(scale, frame.data(), surface.data(), pitch, bytes, areas[i]);
  }
};

// The whole frame, and a typical tick's changed areas as the render thread
// hands them over: a 96x96 piece dragged 6 pixels right and 4 down and the
// 32x32 cursor with it, each listed where it was and where it is, and the
// list merged the way the game merges it before showing it.
std::vector<DirtyRect> whole_frame() { return {{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT}}; }
std::vector<DirtyRect> tick_areas() {
  dirty_rect_add(300, 200, 96, 96);
  dirty_rect_add(306, 204, 96, 96);
  dirty_rect_add(390, 290, 32, 32);
  dirty_rect_add(396, 294, 32, 32);
  dirty_rects_join_close();
  std::vector<DirtyRect> areas(dirty_list.rects, dirty_list.rects + dirty_list.count);
  dirty_rects_free();
  return areas;
}

// Sharp also with the SSE2 rows alone, as on a processor without AVX2.
template <ScaleMethod method, std::vector<DirtyRect> (*list)(), bool wide = true>
void scale_areas(benchmark::State &state) {
  Target t(method, state);
  t.scale.wide_rows = t.scale.wide_rows && wide;
  const std::vector<DirtyRect> areas = list();
  for (auto _ : state) {
    t.copy(areas.data(), static_cast<int>(areas.size()));
    benchmark::ClobberMemory();
  }
  state.counters["areas"] = static_cast<double>(areas.size());
}

// The baseline: the picture's rows written with memcpy, no scaling.
void scale_memcpy(benchmark::State &state) {
  Target t(SCALE_NEAREST, state);
  const size_t row = static_cast<size_t>(t.scale.width) * t.bytes;
  std::vector<unsigned char> source(row * t.scale.height, 7);
  for (auto _ : state) {
    for (int y = 0; y < t.scale.height; y++)
      memcpy(t.surface.data() + static_cast<size_t>(t.scale.top + y) * t.pitch + static_cast<size_t>(t.scale.left) * t.bytes,
             source.data() + y * row, row);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(t.scale.width) * t.scale.height * t.bytes);
}

// 1.8, 1.28 and 2.4 times, each at 32 then 16 bits (the first one alone in a
// run filtered with --benchmark_filter=/1920/). Each screen's runs follow one
// another, nearest just before sharp, so the machine's load changes little
// between the two figures of a ratio.
const int registered = [] {
  const struct {
    const char *name;
    void (*run)(benchmark::State &);
  } runs[] = {
      {"scale_nearest", scale_areas<SCALE_NEAREST, whole_frame>},
      {"scale_sharp", scale_areas<SCALE_SHARP, whole_frame>},
      {"tick_nearest", scale_areas<SCALE_NEAREST, tick_areas>},
      {"tick_sharp", scale_areas<SCALE_SHARP, tick_areas>},
      {"scale_narrow", scale_areas<SCALE_SHARP, whole_frame, false>},
      {"tick_narrow", scale_areas<SCALE_SHARP, tick_areas, false>},
      {"scale_memcpy", scale_memcpy},
  };
  for (int bits : {32, 16})
    for (auto size : {std::pair{1920, 1080}, {1366, 768}, {2560, 1440}})
      for (const auto &run : runs)
        benchmark::RegisterBenchmark(run.name, run.run)->Args({bits, size.first, size.second})->Unit(benchmark::kMicrosecond);
  return 0;
}();

// The whole frame shown in full screen on the X display of $DISPLAY, as the
// render thread does after a full redraw. Real time: the X server's share counts.
void present_full_screen(benchmark::State &state) {
  if (SDL_Init(SDL_INIT_VIDEO) < 0) {
    state.SkipWithError("no X display");
    return;
  }
  video.video_flags = VIDEO_FULLSCREEN;
  if (video_init() < 0 || draw_select_primitives() < 0 || color_key_init() < 0) {
    state.SkipWithError("no full screen");
    SDL_Quit();
    return;
  }
  for (int i = 0; i < SCREEN_WIDTH * SCREEN_HEIGHT; i++)
    pixel_pack(video.screen_pixels + (i << video.pixel_shift), static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 90);
  for (auto _ : state) {
    dirty_rect_add(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    dirty_rects_flush();
  }
  state.counters["screen_w"] = video.screen_surface->w;
  state.counters["bits"] = video.bits_per_pixel;
  video_shutdown();
  dirty_rects_free();
  SDL_Quit();
}
BENCHMARK(present_full_screen)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
