// Shared set-up of the display tests: the display state in memory at one
// depth (16 or 32 bits), pictures made from character maps, and pixel reads.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/display/draw.h"
#include "game/display/render_queue.h"
#include "game/display/video.h"
#include "game/images/image.h"

using Rgb = std::array<int, 3>;

// A picture owning its pixels, run list and spans, built from rows of
// characters: '.' is the colour key, any other character an opaque colour that
// depends on the character and its position, so a misplaced pixel never matches.
struct TestImage {
  Image image{};
  std::vector<unsigned char> pixels;
  std::vector<int32_t> runs;
  std::vector<std::string> rows;

  static Rgb colour_of(char c, int x, int y) {
    if (c == '#') return {200, 40 + (x * 4) % 200, 8 + (y * 4) % 240};
    return {(c * 7) % 256, (x * 8) % 256, (y * 8) % 256};
  }

  explicit TestImage(std::vector<std::string> map) : rows(std::move(map)) {
    const int bpp = video.bytes_per_pixel;
    int h = static_cast<int>(rows.size()), w = h ? static_cast<int>(rows[0].size()) : 0;
    pixels.resize(static_cast<size_t>(w) * h * bpp);
    for (int y = 0; y < h; y++) {
      bool opaque = false;
      int run = 0;
      for (int x = 0; x < w; x++) {
        unsigned char *p = &pixels[(static_cast<size_t>(y) * w + x) * bpp];
        bool o = rows[y][x] != '.';
        if (o) {
          Rgb c = colour_of(rows[y][x], x, y);
          pixel_pack(p, c[0], c[1], c[2]);
        } else {
          pixel_pack(p, video.key_rgb[0], video.key_rgb[1], video.key_rgb[2]);
        }
        if (o != opaque) {
          runs.push_back(run * bpp);
          run = 0;
          opaque = o;
        }
        run++;
      }
      runs.push_back(run * bpp);
      runs.push_back(RUN_END_OF_ROW);
    }
    runs.push_back(RUN_END_OF_IMAGE);
    image.pixels = pixels.data();
    image.size = static_cast<int32_t>(pixels.size());
    image.width = w;
    image.height = h;
    image.runs = runs.data();
    image.run_count = static_cast<int32_t>(runs.size());
    draw_build_spans(&image, bpp);
  }
  ~TestImage() { free(image.spans); }
  TestImage(const TestImage &) = delete;
  TestImage &operator=(const TestImage &) = delete;
  bool opaque(int x, int y) const { return rows[y][x] != '.'; }
  Rgb at(int x, int y) const {  // as it reads back from the display format
    uint8_t r, g, b;
    pixel_unpack(&pixels[(static_cast<size_t>(y) * image.width + x) * video.bytes_per_pixel], &r, &g, &b);
    return {r, g, b};
  }
};

// A w x h map with a transparent border and a transparent diagonal.
inline std::vector<std::string> sprite_map(int w, int h) {
  std::vector<std::string> rows(h, std::string(w, '#'));
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if (x == 0 || y == 0 || x == y || (x + 2 * y) % 7 == 0) rows[y][x] = '.';
  return rows;
}

inline std::vector<std::string> solid_map(int w, int h) { return std::vector<std::string>(h, std::string(w, '#')); }

class DisplayTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_EQ(video_init_memory(GetParam()), 1);
    ASSERT_EQ(draw_select_primitives(), 1);
    ASSERT_EQ(color_key_init(), 1);
    dirty_list.count = 0;
  }
  void TearDown() override {
    video_shutdown();
    render_queue_reset();
    dirty_rects_free();
  }

  static unsigned char *pixel_address(unsigned char *frame, int x, int y) {
    return frame + (static_cast<size_t>(y) * SCREEN_WIDTH + x) * video.bytes_per_pixel;
  }
  static Rgb screen_at(int x, int y) { return read(video.screen_pixels, x, y); }
  static Rgb background_at(int x, int y) { return read(video.background_frame, x, y); }
  static Rgb read(unsigned char *frame, int x, int y) {
    uint8_t r, g, b;
    pixel_unpack(pixel_address(frame, x, y), &r, &g, &b);
    return {r, g, b};
  }
  // A colour as the display stores it (RGB565 drops low bits).
  static Rgb stored(Rgb c) {
    uint32_t p = 0;
    pixel_pack(&p, c[0], c[1], c[2]);
    uint8_t r, g, b;
    pixel_unpack(&p, &r, &g, &b);
    return {r, g, b};
  }
  // Fills a frame with a pattern of distinct colours.
  static void paint(unsigned char *frame, unsigned seed) {
    for (int y = 0; y < SCREEN_HEIGHT; y++)
      for (int x = 0; x < SCREEN_WIDTH; x++)
        pixel_pack(pixel_address(frame, x, y), (x + seed) & 255u, (y * 3u + seed) & 255u, (x ^ y) & 255);
  }
  static std::vector<unsigned char> copy_of(const unsigned char *frame) {
    return std::vector<unsigned char>(frame, frame + SCREEN_WIDTH * SCREEN_HEIGHT * video.bytes_per_pixel);
  }
  static std::vector<DirtyRect> dirty() { return std::vector<DirtyRect>(dirty_list.rects, dirty_list.rects + dirty_list.count); }
  static void execute(int kind, const void *record) {
    std::vector<unsigned char> bytes(1 + record_size(kind));
    bytes[0] = static_cast<unsigned char>(kind);
    memcpy(bytes.data() + 1, record, record_size(kind));
    draw_execute_buffer(bytes.data(), static_cast<int>(bytes.size()));
  }
};

inline bool operator==(const DirtyRect &a, const DirtyRect &b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
inline std::ostream &operator<<(std::ostream &o, const DirtyRect &r) {
  return o << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

inline std::string depth_name(const ::testing::TestParamInfo<int> &info) {
  return std::to_string(info.param) + "bit";
}
