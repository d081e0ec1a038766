// Pixel formats, the colour key and the video mode.
#include <SDL.h>
#include <gtest/gtest.h>

#include "tests/display/display_fixture.h"

namespace {

using PixelTest = DisplayTest;

// Packing keeps the top 5, 6 and 5 bits of red, green and blue, and unpacking leaves the lost low
// bits at zero, so 255 returns as 0xF8 or 0xFC. For 0xEA, 0x00, 0x8A: 0xEA >> 3 is 29 and 0x8A >>
// 3 is 17, and 29 << 11 | 17 is 0xE811.
TEST(PixelOps, SixteenBitsPackAsRgb565) {
  struct Case {
    Rgb in;
    uint16_t packed;
    Rgb back;
  } cases[] = {
      {{255, 0, 0}, 0xF800, {0xF8, 0, 0}},
      {{0, 255, 0}, 0x07E0, {0, 0xFC, 0}},
      {{0, 0, 255}, 0x001F, {0, 0, 0xF8}},
      {{0xEA, 0x00, 0x8A}, 0xE811, {0xE8, 0, 0x88}},
      {{7, 3, 7}, 0x0000, {0, 0, 0}},
  };
  for (const Case &c : cases) {
    unsigned char p[2];
    PIXEL_OPS_16.pack(p, c.in[0], c.in[1], c.in[2]);
    EXPECT_EQ(p[0] | p[1] << 8, c.packed);  // low byte first
    uint8_t r, g, b;
    PIXEL_OPS_16.unpack(p, &r, &g, &b);
    EXPECT_EQ((Rgb{r, g, b}), c.back);
  }
}

TEST(PixelOps, ThirtyTwoBitsStoreBlueGreenRedZero) {
  unsigned char p[4] = {9, 9, 9, 9};
  PIXEL_OPS_32.pack(p, 0x12, 0x34, 0x56);
  EXPECT_EQ(p[0], 0x56);
  EXPECT_EQ(p[1], 0x34);
  EXPECT_EQ(p[2], 0x12);
  EXPECT_EQ(p[3], 0);
  uint8_t r, g, b;
  PIXEL_OPS_32.unpack(p, &r, &g, &b);
  EXPECT_EQ((Rgb{r, g, b}), (Rgb{0x12, 0x34, 0x56}));

  // The new colour is ORed into bytes 2, 1 and 0: red 0x04 | 0x10 is 0x14, green 0x02 | 0x20 is
  // 0x22, blue 0x01 | 0x40 is 0x41. The unused fourth byte must end at zero whatever it held
  // before.
  unsigned char q[4] = {0x01, 0x02, 0x04, 0x77};
  PIXEL_OPS_32.or_rgb(q, 0x10, 0x20, 0x40);
  EXPECT_EQ(q[0], 0x41);
  EXPECT_EQ(q[1], 0x22);
  EXPECT_EQ(q[2], 0x14);
  EXPECT_EQ(q[3], 0);
}

TEST(PixelOps, AverageBlendsWithoutCarryBetweenChannels) {
  unsigned char white16[2], black16[2] = {0, 0};
  PIXEL_OPS_16.pack(white16, 255, 255, 255);
  // The result replaces the first operand. White halves per channel to 15, 31 and 15, and 15 << 11
  // | 31 << 5 | 15 is 0x7BEF. Shifting the whole word would give 0x7FFF, with the low bit of one
  // channel spilling into the next.
  PIXEL_OPS_16.average(white16, black16);
  EXPECT_EQ(white16[0] | white16[1] << 8, 0x7BEF);
  uint8_t r, g, b;
  PIXEL_OPS_16.unpack(white16, &r, &g, &b);
  EXPECT_EQ((Rgb{r, g, b}), (Rgb{0x78, 0x7C, 0x78}));

  unsigned char p[4], q[4];
  PIXEL_OPS_32.pack(p, 0xFF, 0x01, 0x80);
  PIXEL_OPS_32.pack(q, 0x01, 0xFF, 0x80);
  PIXEL_OPS_32.average(p, q);
  PIXEL_OPS_32.unpack(p, &r, &g, &b);
  // The exact mean of 0xFF and 0x01 is 0x80, but the low bits are dropped before the sum: 127 + 0
  // is 0x7F. The even pair 0x80 and 0x80 loses nothing.
  EXPECT_EQ((Rgb{r, g, b}), (Rgb{0x7F, 0x7F, 0x80}));
  EXPECT_EQ(p[3], 0);

  unsigned char s[2];
  PIXEL_OPS_16.pack(s, 0x08, 0, 0);
  PIXEL_OPS_16.or_rgb(s, 0xF0, 0, 0x08);
  PIXEL_OPS_16.unpack(s, &r, &g, &b);
  EXPECT_EQ((Rgb{r, g, b}), (Rgb{0xF8, 0, 0x08}));
}

// The key is held both as the exact colour and as the display format gives it back. At 16 bits the
// two differ, so a pixel read from a frame has to be compared with key_rgb_display.
TEST_P(PixelTest, ColourKeyReadsBackInTheDisplayFormat) {
  EXPECT_EQ((Rgb{video.key_rgb[0], video.key_rgb[1], video.key_rgb[2]}), (Rgb{0xEA, 0x00, 0x8A}));
  Rgb display = {video.key_rgb_display[0], video.key_rgb_display[1], video.key_rgb_display[2]};
  if (GetParam() == 16) {
    EXPECT_EQ(video.key_pixel, 0xE811u);
    EXPECT_EQ(display, (Rgb{0xE8, 0x00, 0x88}));
    // The shift turns a pixel count into bytes: 1 << 1 is 2 bytes at 16 bits, 1 << 2 is 4 bytes at
    // 32.
    EXPECT_EQ(video.pixel_shift, 1);
  } else {
    EXPECT_EQ(video.key_pixel, 0x00EA008Au);
    EXPECT_EQ(display, (Rgb{0xEA, 0x00, 0x8A}));
    EXPECT_EQ(video.pixel_shift, 2);
  }
  EXPECT_EQ(video.bytes_per_pixel, GetParam() / 8);
  // The background frame starts black.
  EXPECT_EQ(background_at(0, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(background_at(799, 599), (Rgb{0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Depths, PixelTest, ::testing::Values(16, 32), depth_name);

TEST(Video, CentringUsesAnArithmeticShift) {
  struct Case {
    int size, x, y;
  } cases[] = {{200, 300, 200}, {801, -1, -101}, {0, 400, 300}, {800, 0, -100}, {1000, -100, -200}};
  for (const Case &c : cases) {
    EXPECT_EQ(center_x(c.size), c.x) << c.size;
    EXPECT_EQ(center_y(c.size), c.y) << c.size;
  }
}

TEST(Video, OtherDepthsAreRefused) {
  EXPECT_EQ(video_init_memory(8), -1);
  EXPECT_EQ(video_init_memory(24), -1);
  // Both calls below take the depth from the shared video state, so it is set directly here.
  video.bits_per_pixel = 8;
  EXPECT_EQ(draw_select_primitives(), -1);
  EXPECT_EQ(color_key_init(), -1);
  video_shutdown();
  video_shutdown();  // a second call is harmless
}

// With SDL's dummy driver the real mode setting runs without a window.
TEST(Video, InitOpensTheModeAtSixteenBitsFirst) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  ASSERT_EQ(video_init(), 1);
  EXPECT_EQ(video.bits_per_pixel, 16);
  ASSERT_NE(video.screen_surface, nullptr);
  EXPECT_EQ(video.screen_surface->w, 800);
  EXPECT_EQ(video.screen_surface->h, 600);
  EXPECT_NE(video.frame_mutex, nullptr);
  EXPECT_NE(video.screen_mutex, nullptr);
  // The primitives and the key depend on the depth chosen by video_init, so they are set up after
  // it and before any drawing.
  ASSERT_EQ(draw_select_primitives(), 1);
  ASSERT_EQ(color_key_init(), 1);
  const uint8_t red[3] = {255, 0, 0};
  draw_fill(0, 0, 800, 600, red);
  EXPECT_EQ(reinterpret_cast<uint16_t *>(video.screen_pixels)[799 + 599 * 800], 0xF800);
  // Drawing changes only the frame at screen_pixels. The flush carries the marked rectangle to the
  // surface and empties the list, and the last pixel (799, 599) shows that the far corner is
  // covered.
  dirty_rect_add(0, 0, 800, 600);
  dirty_rects_flush();
  EXPECT_EQ(dirty_list.count, 0);
  EXPECT_EQ(static_cast<uint16_t *>(video.screen_surface->pixels)[799 + 599 * 800], 0xF800);
  video_shutdown();
  EXPECT_EQ(video.background_frame, nullptr);
  EXPECT_EQ(video.frame_mutex, nullptr);
  dirty_rects_free();
  SDL_Quit();
}

// A full screen larger than the game has the desktop's size (never another
// monitor mode) and shows the frame scaled and centred; the toggle gives an
// 800 x 600 window and back.
TEST(Video, FullScreenOpensAtTheDesktopSizeAndToggles) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  // The desktop size and the full screen flag must be in place before video_init, which picks the
  // mode from them.
  video.desktop_width = 1920;  // the dummy driver reports no desktop size
  video.desktop_height = 1080;
  video.video_flags = VIDEO_FULLSCREEN;
  ASSERT_EQ(video_init(), 1);
  ASSERT_EQ(draw_select_primitives(), 1);
  ASSERT_EQ(color_key_init(), 1);
  auto surface_pixel = [](int x, int y) {
    const SDL_Surface *s = video.screen_surface;
    // Rows are stepped by pitch, in bytes, because the surface can be wider than the 800-pixel
    // frame.
    const unsigned char *p = static_cast<const unsigned char *>(s->pixels) + y * s->pitch + x * video.bytes_per_pixel;
    uint8_t r, g, b;
    pixel_unpack(p, &r, &g, &b);
    return Rgb{r, g, b};
  };
  const uint8_t red[3] = {255, 0, 0};
  draw_fill(0, 0, 800, 600, red);
  dirty_rect_add(0, 0, 800, 600);
  dirty_rects_flush();
  if (video.runtime_scales) {
    EXPECT_EQ(video.screen_surface->w, 800);
  } else {
    EXPECT_EQ(video.screen_surface->w, 1920);
    EXPECT_EQ(video.screen_surface->h, 1080);
    // The scale is 1080 / 600 = 1.8, so the frame becomes 1440 wide and leaves bars of (1920 -
    // 1440) / 2 = 240 on each side. Columns 240 to 1679 show it, and the checks sit on both edges.
    EXPECT_EQ(surface_pixel(239, 540), (Rgb{0, 0, 0}));
    EXPECT_EQ(surface_pixel(240, 0), (Rgb{0xF8, 0, 0}));
    EXPECT_EQ(surface_pixel(1679, 1079), (Rgb{0xF8, 0, 0}));
    EXPECT_EQ(surface_pixel(1680, 1079), (Rgb{0, 0, 0}));
    int x = 960, y = 540;
    // The mouse mapping undoes bar and scale: (960 - 240) / 1.8 is 400 and 540 / 1.8 is 300.
    video_mouse_to_game(&x, &y);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);
  }
  ASSERT_EQ(video_toggle_fullscreen(), 1);
  EXPECT_EQ(video.video_flags & VIDEO_FULLSCREEN, 0u);
  EXPECT_EQ(video.screen_surface->w, 800);
  EXPECT_EQ(video.screen_surface->h, 600);
  EXPECT_EQ(surface_pixel(0, 0), (Rgb{0xF8, 0, 0}));  // the whole frame shown again
  int x = 960, y = 540;
  video_mouse_to_game(&x, &y);
  EXPECT_EQ(x, 960);  // a window's positions are the game's
  ASSERT_EQ(video_toggle_fullscreen(), 1);
  EXPECT_EQ(video.video_flags & VIDEO_FULLSCREEN, VIDEO_FULLSCREEN);
  video_shutdown();
  dirty_rects_free();
  // These fields are global and would otherwise carry over into later tests.
  video.desktop_width = video.desktop_height = 0;
  SDL_Quit();
}

}  // namespace
