// The drawing commands, pixel-exact at 16 and 32 bits per pixel.
#include <gtest/gtest.h>

#include <climits>

#include "tests/display/display_fixture.h"

namespace {

using DrawTest = DisplayTest;

// Where a keyed draw of the image at (x, y), limited to the clip area, must
// have changed the frame, and to what; everything else must be unchanged.
void expect_keyed(const std::vector<unsigned char> &before, unsigned char *frame, const TestImage &img, int x, int y,
                  int cl = 0, int ct = 0, int cr = SCREEN_WIDTH, int cb = SCREEN_HEIGHT) {
  const int bpp = video.bytes_per_pixel;
  // Each mismatch adds a failure, so both loops stop once five are reported; a draw that is off by
  // one row would otherwise log thousands of pixels.
  int wrong = 0;
  for (int sy = 0; sy < SCREEN_HEIGHT && wrong < 5; sy++) {
    for (int sx = 0; sx < SCREEN_WIDTH && wrong < 5; sx++) {
      // Screen coordinates are turned into image coordinates in 64 bits, because the callers pass
      // positions such as INT_MIN, where sy - y would overflow an int. The range tests on ix and
      // iy come before img.opaque() and short-circuit, so the row strings are never indexed
      // outside the picture.
      long long ix = sx - static_cast<long long>(x), iy = sy - static_cast<long long>(y);
      bool covered = ix >= 0 && iy >= 0 && ix < img.image.width && iy < img.image.height && img.opaque(ix, iy) &&
                     sx >= cl && sx < cr && sy >= ct && sy < cb;
      const unsigned char *got = frame + (static_cast<size_t>(sy) * SCREEN_WIDTH + sx) * bpp;
      // A covered pixel must equal the image's own packed bytes, and any other must equal the same
      // byte offset in the copy taken before the draw. Comparing packed bytes keeps the check
      // exact at both depths, with no rounding through RGB.
      const unsigned char *want =
          covered ? &img.pixels[(static_cast<size_t>(iy) * img.image.width + static_cast<size_t>(ix)) * bpp]
                  : &before[got - frame];
      if (memcmp(got, want, bpp) != 0) {
        ADD_FAILURE() << "pixel (" << sx << ", " << sy << ") " << (covered ? "not drawn" : "changed");
        wrong++;
      }
    }
  }
}

// Shared by two tests. The one for wholly visible pictures leaves dirty empty and does not compare
// it.
struct Placement {
  int x, y;
  std::vector<DirtyRect> dirty;  // what CMD_DRAW adds
};

TEST_P(DrawTest, KeyedDrawIsClippedAtEveryEdge) {
  // Row 0 and column 0 of a sprite_map are transparent. At (799, 100) and (100, 599) only that
  // column or row is on the screen, so no pixel changes, yet a dirty rectangle is still expected:
  // it follows the clipped bounds, not the opaque pixels.
  TestImage img(sprite_map(30, 30));
  const Placement cases[] = {
      {100, 200, {{100, 200, 30, 30}}},   // inside
      {-20, -20, {{0, 0, 10, 10}}},       // top-left corner: bottom-right 10 x 10 part
      {785, 585, {{785, 585, 15, 15}}},   // bottom-right corner, through column 799 and row 599
      {-29, 300, {{0, 300, 1, 30}}},      // only the last column, at x = 0
      {-30, 300, {{0, 300, 0, 30}}},      // nothing visible; a zero-width dirty rectangle
      {-31, 300, {}},                     // wholly left: nothing
      {400, -29, {{400, 0, 30, 1}}},      // only the last row
      {400, -31, {}},                     // wholly above
      {799, 100, {{799, 100, 1, 30}}},    // only the first column
      {800, 100, {}},                     // wholly right
      {100, 599, {{100, 599, 30, 1}}},    // only the first row
      {100, 600, {}},                     // wholly below
      {INT_MAX, INT_MIN, {}},             // extreme values clip without overflowing
  };
  for (const Placement &c : cases) {
    SCOPED_TRACE(::testing::Message() << "at (" << c.x << ", " << c.y << ")");
    // Repainting removes the previous placement's picture, and the copy must be taken after it and
    // before the draw. A negative c.x only wraps as an unsigned seed, which paint masks to 8 bits.
    paint(video.screen_pixels, c.x);
    dirty_list.count = 0;
    auto before = copy_of(video.screen_pixels);
    DrawCommand cmd = {&img.image, c.x, c.y};
    execute(CMD_DRAW, &cmd);
    expect_keyed(before, video.screen_pixels, img, c.x, c.y);
    EXPECT_EQ(dirty(), c.dirty);
  }
}

// Pictures wholly on the screen are copied span by span, grouped by length;
// shapes with every span length, empty and transparent rows and opaque edges
// must come out as the run list says, up to the screen's last row and column.
TEST_P(DrawTest, WhollyVisibleDrawsCopyEveryOpaqueRunExactly) {
  // Every row comes out 82 wide: n + n + (81 - 2n) + 1. Row 40, for example, is 40 key pixels, 40
  // opaque, 1 key and 1 opaque, so each row also ends in a one-pixel run on the picture's right
  // edge.
  std::vector<std::string> lengths;  // row n: a run of n pixels after n key pixels, then one more pixel
  for (int n = 1; n <= 40; n++) lengths.push_back(std::string(n, '.') + std::string(n, '#') + std::string(81 - 2 * n, '.') + "#");
  const std::vector<std::vector<std::string>> shapes = {
      lengths,
      {"#.#.#.#.#", ".........", "", "#########", "....#...."},  // row 2 replaced below
      {"....", "....", "...."},                                  // nothing opaque
      solid_map(SCREEN_WIDTH, 3),                                // as wide as the screen
      sprite_map(44, 34),
  };
  for (size_t i = 0; i < shapes.size(); i++) {
    std::vector<std::string> map = shapes[i];
    // TestImage takes its width from row 0 and indexes every row up to it, so an empty row has to
    // be padded with key pixels first. In shape 1 that makes row 2 nine dots.
    for (std::string &row : map)
      if (row.empty()) row = std::string(map[0].size(), '.');
    TestImage img(map);
    // Spans must exist even for the shape with nothing opaque; without them this test would not
    // exercise the span copy.
    ASSERT_NE(img.image.spans, nullptr) << "shape " << i;
    const int w = img.image.width, h = img.image.height;
    // The top-left corner, the bottom-right corner and a place in between. For the 82-wide shape
    // the last is x = (800 - 82) / 3 = 239; for the screen-wide one all three have x = 0.
    const Placement places[] = {{0, 0, {}}, {SCREEN_WIDTH - w, SCREEN_HEIGHT - h, {}}, {(SCREEN_WIDTH - w) / 3, 301, {}}};
    for (const Placement &at : places) {
      SCOPED_TRACE(::testing::Message() << "shape " << i << " at (" << at.x << ", " << at.y << ")");
      paint(video.screen_pixels, static_cast<unsigned>(i) * 7 + at.x);
      auto before = copy_of(video.screen_pixels);
      DrawCommand cmd = {&img.image, at.x, at.y};
      execute(CMD_DRAW, &cmd);
      expect_keyed(before, video.screen_pixels, img, at.x, at.y);
    }
  }
}

// A picture larger than the screen has no spans; its draws walk the run list.
TEST_P(DrawTest, PicturesLargerThanTheScreenHaveNoSpans) {
  TestImage wide(solid_map(SCREEN_WIDTH + 1, 2));
  TestImage tall(solid_map(2, SCREEN_HEIGHT + 1));
  EXPECT_EQ(wide.image.spans, nullptr);
  EXPECT_EQ(tall.image.spans, nullptr);
  paint(video.screen_pixels, 3);
  auto before = copy_of(video.screen_pixels);
  // The picture has 601 rows, so drawn at y = 0 its last row falls below the screen and must be
  // clipped on the run-list path too.
  DrawCommand cmd = {&tall.image, 10, 0};
  execute(CMD_DRAW, &cmd);
  expect_keyed(before, video.screen_pixels, tall, 10, 0);
}

TEST_P(DrawTest, TenByTenAtTheCornerShowsItsTopLeftFiveByFive) {
  TestImage img(solid_map(10, 10));
  // The visible part is 800 - 795 = 5 columns by 600 - 595 = 5 rows, so the screen's last pixel
  // shows image pixel (4, 4). Nothing is painted first: the check at (794, 599) relies on a new
  // frame reading as black.
  DrawCommand cmd = {&img.image, 795, 595};
  execute(CMD_DRAW, &cmd);
  EXPECT_EQ(screen_at(799, 599), img.at(4, 4));
  EXPECT_EQ(screen_at(795, 595), img.at(0, 0));
  EXPECT_EQ(screen_at(794, 599), (Rgb{0, 0, 0}));
  EXPECT_EQ(dirty(), (std::vector<DirtyRect>{{795, 595, 5, 5}}));
}

TEST_P(DrawTest, BackgroundDrawChangesOnlyTheBackground) {
  TestImage img(sprite_map(44, 34));
  paint(video.background_frame, 3);
  auto screen = copy_of(video.screen_pixels);
  auto before = copy_of(video.background_frame);
  // This position clips on two sides at once: 30 of the 44 columns fit before x = 800, and the top
  // 10 rows lie above the screen.
  DrawCommand cmd = {&img.image, 770, -10};
  execute(CMD_DRAW_BACKGROUND, &cmd);
  expect_keyed(before, video.background_frame, img, 770, -10);
  EXPECT_EQ(copy_of(video.screen_pixels), screen);
  EXPECT_TRUE(dirty().empty());
}

TEST_P(DrawTest, ClippedDrawChangesOnlyTheClipRectangle) {
  TestImage img(sprite_map(100, 100));
  // The first six numbers go into the command; the last four are the half-open bounds handed to
  // expect_keyed. In the second case a clip from -20 with size 50 allows 0 to 49, not 0 to 29. In
  // the last case the bounds are empty, so every pixel must stay as it was.
  struct Case {
    int x, y, clip_x, clip_y, clip_w, clip_h;
    int left, top, right, bottom;  // the area that may change
  } cases[] = {
      {80, 80, 100, 100, 50, 50, 100, 100, 150, 150},
      {-10, -10, -20, -20, 50, 50, 0, 0, 50, 50},          // a negative corner becomes 0, size kept
      {750, 550, 760, 560, 100, 100, 760, 560, 800, 600},  // limited to the screen
      {300, 300, 0, 0, 10, 10, 0, 0, 0, 0},                // clip misses the image
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "clip (" << c.clip_x << ", " << c.clip_y << ")");
    paint(video.screen_pixels, c.clip_x);
    dirty_list.count = 0;
    auto before = copy_of(video.screen_pixels);
    ClippedCommand cmd = {&img.image, c.x, c.y, c.clip_x, c.clip_y, c.clip_w, c.clip_h};
    execute(CMD_DRAW_CLIPPED, &cmd);
    expect_keyed(before, video.screen_pixels, img, c.x, c.y, c.left, c.top, c.right, c.bottom);
  }
  dirty_list.count = 0;
  // The first case again, this time for its dirty rectangle. The picture spans 80 to 179 both ways
  // and contains the whole clip area, so the two overlap in exactly the clip rectangle.
  ClippedCommand cmd = {&img.image, 80, 80, 100, 100, 50, 50};
  execute(CMD_DRAW_CLIPPED, &cmd);
  EXPECT_EQ(dirty(), (std::vector<DirtyRect>{{100, 100, 50, 50}}));
}

TEST_P(DrawTest, EffectsChangeOnlyOpaquePixels) {
  TestImage img(sprite_map(20, 20));
  // Passed through the display format first, because at 16 bits the screen does not give back the
  // exact values that were filled in.
  const Rgb under = stored({100, 60, 200});
  const uint8_t colour[3] = {255, 255, 255};
  // The expected mix is worked out on packed pixels, with the result left in p. Averaging the
  // 8-bit channels instead could round differently from the 16-bit format.
  auto average = [](Rgb a, Rgb b) {
    uint32_t p = 0, q = 0;
    pixel_pack(&p, a[0], a[1], a[2]);
    pixel_pack(&q, b[0], b[1], b[2]);
    pixel_average(&p, &q);
    uint8_t r, g, bl;
    pixel_unpack(&p, &r, &g, &bl);
    return Rgb{r, g, bl};
  };
  // The combined flags pin down the precedence: fill beats tint and tint beats blend. With all
  // three set the result is plain white, and with tint and blend it is the average with white, not
  // with the picture. No flags means an ordinary keyed copy, and EFFECT_NO_DIRTY is what keeps the
  // dirty list empty.
  struct Case {
    uint32_t flags;
    bool dirty;
  } cases[] = {{EFFECT_FILL | EFFECT_NO_DIRTY, false}, {EFFECT_BLEND, true}, {EFFECT_TINT | EFFECT_NO_DIRTY, false},
               {EFFECT_FILL | EFFECT_TINT | EFFECT_BLEND, true}, {EFFECT_TINT | EFFECT_BLEND, true}, {0, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "flags " << c.flags);
    const uint8_t u[3] = {100, 60, 200};
    // Blend and tint read the screen, so each case needs the same flat colour underneath; the
    // result of the previous case would change the averages.
    draw_fill(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, u);
    dirty_list.count = 0;
    EffectCommand cmd = {&img.image, 50, 60, c.flags, {colour[0], colour[1], colour[2]}, {}};
    execute(CMD_DRAW_EFFECT, &cmd);
    for (int y = 0; y < 20; y++) {
      for (int x = 0; x < 20; x++) {
        Rgb want = under;
        if (img.opaque(x, y)) {
          if (c.flags & EFFECT_FILL) want = stored({255, 255, 255});
          else if (c.flags & EFFECT_TINT) want = average(under, {255, 255, 255});
          else if (c.flags & EFFECT_BLEND) want = average(under, img.at(x, y));
          else want = img.at(x, y);
        }
        ASSERT_EQ(screen_at(50 + x, 60 + y), want) << "image pixel (" << x << ", " << y << ")";
      }
    }
    EXPECT_EQ(screen_at(49, 60), under);
    EXPECT_EQ(dirty().size(), c.dirty ? 1u : 0u);
  }
}

TEST_P(DrawTest, RestoreAndGrabCopyBetweenTheLayers) {
  paint(video.background_frame, 1);
  // Seeds 1 and 77 put the red values 76 apart, modulo 256, at every pixel. That exceeds the steps
  // of 8 in a 5-bit channel, so the two layers differ everywhere at both depths and the ASSERT_NE
  // below can tell a pixel that was not restored.
  paint(video.screen_pixels, 77);
  RectCommand full = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
  execute(CMD_RESTORE, &full);
  EXPECT_EQ(copy_of(video.screen_pixels), copy_of(video.background_frame));
  EXPECT_EQ(dirty(), (std::vector<DirtyRect>{{0, 0, 800, 600}}));

  // A zero or negative size, or a corner at x = 800, copies nothing, which the empty bounds 0, 0,
  // 0, 0 express.
  struct Case {
    RectCommand area;
    int left, top, right, bottom;  // the pixels restored
  } cases[] = {
      {{790, 590, 50, 50}, 790, 590, 800, 600},
      {{-10, 5, 20, 3}, 0, 5, 20, 8},  // a negative corner moves to 0 and keeps its size
      {{10, 10, 0, 5}, 0, 0, 0, 0},
      {{10, 10, -5, 5}, 0, 0, 0, 0},
      {{800, 0, 10, 10}, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "area x " << c.area.x << " w " << c.area.w);
    paint(video.screen_pixels, 77);
    dirty_list.count = 0;
    execute(CMD_RESTORE, &c.area);
    // The areas all lie near a corner, so only the four 30 x 30 corner blocks are read. For x = 9,
    // for instance, the inner loop visits columns 9 and 790.
    for (int y = 0; y < 30; y++)
      for (int x = 0; x < 30; x++)
        for (int sy : {y, SCREEN_HEIGHT - 1 - y})
          for (int sx : {x, SCREEN_WIDTH - 1 - x}) {
            bool in = sx >= c.left && sx < c.right && sy >= c.top && sy < c.bottom;
            if (in) {
              ASSERT_EQ(screen_at(sx, sy), background_at(sx, sy)) << sx << ", " << sy;
            } else {
              ASSERT_NE(screen_at(sx, sy), background_at(sx, sy)) << sx << ", " << sy;
            }
          }
  }
  // The record's rectangle is always dirty, even when nothing was copied.
  dirty_list.count = 0;
  RectCommand nothing = {10, 10, 0, 5};
  execute(CMD_RESTORE, &nothing);
  EXPECT_EQ(dirty(), (std::vector<DirtyRect>{{10, 10, 0, 5}}));

  paint(video.screen_pixels, 5);
  // This copies the other way, from screen to background. The background still has seed 1 and the
  // screen now has seed 5, so column 699, just left of the area, must still differ.
  RectCommand grab = {700, 500, 200, 200};  // limited to the screen
  execute(CMD_GRAB_BACKGROUND, &grab);
  EXPECT_EQ(background_at(799, 599), screen_at(799, 599));
  EXPECT_EQ(background_at(700, 500), screen_at(700, 500));
  EXPECT_NE(background_at(699, 500), screen_at(699, 500));
}

TEST_P(DrawTest, SaveSlotsGiveBackTheScreenArea) {
  paint(video.screen_pixels, 9);
  auto original = copy_of(video.screen_pixels);
  // Unlike a restore, which moves a negative corner to 0 and keeps the size, a save trims what
  // lies outside: rows -5 to 24 become 0 to 24, hence a height of 25.
  SaveCommand save0 = {780, -5, 40, 30, 0};  // clipped to (780, 0, 20, 25)
  SaveCommand save1 = {10, 10, 5, 5, 1};
  execute(CMD_SAVE_RECT, &save0);
  execute(CMD_SAVE_RECT, &save1);
  EXPECT_EQ(save_slots[0].x, 780);
  EXPECT_EQ(save_slots[0].y, 0);
  EXPECT_EQ(save_slots[0].w, 20);
  EXPECT_EQ(save_slots[0].h, 25);
  const uint8_t black[3] = {0, 0, 0};
  // Blacking out the screen means that any original pixel seen afterwards can only have come from
  // a save slot.
  draw_fill(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, black);
  // Only the last field, the slot number, matters here. The rectangle is left at zero because
  // position and size come from the slot itself.
  SaveCommand restore0 = {0, 0, 0, 0, 0}, restore1 = {0, 0, 0, 0, 1};
  execute(CMD_RESTORE_SAVED, &restore0);
  execute(CMD_RESTORE_SAVED, &restore1);
  for (int y = 0; y < SCREEN_HEIGHT; y++)
    for (int x = 0; x < SCREEN_WIDTH; x++) {
      bool saved = (x >= 780 && y < 25) || (x >= 10 && x < 15 && y >= 10 && y < 15);
      Rgb want = saved ? read(original.data(), x, y) : Rgb{0, 0, 0};
      ASSERT_EQ(screen_at(x, y), want) << x << ", " << y;
    }
  EXPECT_TRUE(dirty().empty());

  // An area wholly off the screen empties the slot; restoring it changes nothing.
  SaveCommand off = {-100, 50, 40, 40, 0};
  // The area ends at x = -60, so nothing of it can be saved. The slot must then drop its earlier
  // contents, marked by x = -1, or the next restore would put the old corner back.
  execute(CMD_SAVE_RECT, &off);
  EXPECT_EQ(save_slots[0].x, -1);
  paint(video.screen_pixels, 4);
  auto now = copy_of(video.screen_pixels);
  execute(CMD_RESTORE_SAVED, &restore0);
  EXPECT_EQ(copy_of(video.screen_pixels), now);
}

TEST_P(DrawTest, DimHalvesEveryChannelWithinTheArea) {
  const uint8_t white[3] = {255, 255, 255};
  draw_fill(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, white);
  paint(video.background_frame, 0);
  auto background = copy_of(video.background_frame);
  RectCommand area = {790, 10, 20, 2};  // limited to the screen
  execute(CMD_DIM, &area);
  // At 16 bits white is 31, 63, 31 in its channels; halved, that is 15, 31, 15, which reads back
  // as 15 * 8 = 120 and 31 * 4 = 124. At 32 bits, 255 halves to 127.
  const Rgb half = GetParam() == 16 ? Rgb{120, 124, 120} : Rgb{127, 127, 127};
  EXPECT_EQ(screen_at(790, 10), half);
  EXPECT_EQ(screen_at(799, 11), half);
  EXPECT_EQ(screen_at(789, 10), stored({255, 255, 255}));
  EXPECT_EQ(screen_at(790, 12), stored({255, 255, 255}));
  EXPECT_EQ(copy_of(video.background_frame), background);

  execute(CMD_DIM_BACKGROUND, &area);
  const int bpp = video.bytes_per_pixel;
  for (int y = 9; y < 13; y++)
    for (int x = 785; x < 800; x++) {
      size_t at = (static_cast<size_t>(y) * SCREEN_WIDTH + x) * bpp;
      // Both start at zero because only two bytes are copied at 16 bits, and the upper half must
      // not hold leftovers when the values are compared.
      uint32_t was = 0, now = 0;
      memcpy(&was, &background[at], bpp);
      memcpy(&now, video.background_frame + at, bpp);
      bool in = x >= 790 && y >= 10 && y < 12;
      // Shifting the whole pixel halves all channels at once but moves the lowest bit of each into
      // the top of its neighbour; the mask clears those top bits. For a 16-bit white, 0xFFFF >> 1
      // is 0x7FFF, and masking gives 0x7BEF.
      uint32_t want = in ? (was >> 1) & (bpp == 2 ? 0x7BEFu : 0x7F7F7F7Fu) : was;
      ASSERT_EQ(now, want) << x << ", " << y;
    }
}

TEST_P(DrawTest, FillAndFrameSetExactlyTheirPixels) {
  // The fourth byte is deliberately nonzero: the expected colour is built from the first three
  // alone, so it must not affect what is read back.
  const uint8_t colour[4] = {10, 200, 30, 99};
  const Rgb c = stored({10, 200, 30});
  // The final 1 asks for dirty rectangles; one_row below passes 0 and must add none.
  FillCommand frame = {10, 10, 5, 3, {colour[0], colour[1], colour[2], colour[3]}, 1};
  execute(CMD_FRAME, &frame);
  for (int y = 8; y < 16; y++)
    for (int x = 8; x < 17; x++) {
      bool on = ((y == 10 || y == 12) && x >= 10 && x <= 14) || (y == 11 && (x == 10 || x == 14));
      const Rgb want = on ? c : Rgb{0, 0, 0};
      ASSERT_EQ(screen_at(x, y), want) << x << ", " << y;
    }
  // The four edges of a small frame are near-duplicates and merge into one area.
  EXPECT_EQ(dirty(), (std::vector<DirtyRect>{{10, 10, 5, 3}}));
  dirty_list.count = 0;
  // These edges are too far apart to merge, so the list shows them in drawing order: top, left,
  // right, bottom. The right edge is at 100 + 200 - 1 = 299 and the bottom at 100 + 100 - 1 = 199.
  FillCommand big = {100, 100, 200, 100, {colour[0], colour[1], colour[2], 0}, 1};
  execute(CMD_FRAME, &big);
  EXPECT_EQ(dirty(), (std::vector<DirtyRect>{{100, 100, 200, 1}, {100, 100, 1, 100}, {299, 100, 1, 100}, {100, 199, 200, 1}}));
  EXPECT_EQ(screen_at(299, 150), c);
  EXPECT_EQ(screen_at(298, 150), (Rgb{0, 0, 0}));

  // With a height of 1 the top and bottom edges are the same row, and nothing may spill into rows
  // 99 or 101.
  FillCommand one_row = {100, 100, 4, 1, {colour[0], colour[1], colour[2], 0}, 0};
  dirty_list.count = 0;
  execute(CMD_FRAME, &one_row);
  EXPECT_EQ(screen_at(103, 100), c);
  EXPECT_EQ(screen_at(103, 101), (Rgb{0, 0, 0}));
  EXPECT_EQ(screen_at(100, 99), (Rgb{0, 0, 0}));
  EXPECT_TRUE(dirty().empty());

  FillCommand fill = {795, 598, 10, 10, {colour[0], colour[1], colour[2], 0}, 1};  // limited to the screen
  execute(CMD_FILL, &fill);
  EXPECT_EQ(screen_at(799, 599), c);
  EXPECT_EQ(screen_at(795, 598), c);
  EXPECT_EQ(screen_at(794, 599), (Rgb{0, 0, 0}));
  EXPECT_EQ(dirty().back(), (DirtyRect{795, 598, 5, 2}));
}

TEST_P(DrawTest, LinesPlotUpToButNotTheirEndPoint) {
  // Direction matters: 10,10 to 13,11 stays on row 10, while the reverse stays on row 11, since
  // each leaves out its own end point. The dirty rectangle still includes the end point, so a line
  // of no length plots nothing but marks 1 x 1. Limiting comes before stepping: 798,597 to 830,650
  // becomes a line to 799,599, which plots two pixels.
  struct Case {
    LineCommand line;
    std::vector<std::pair<int, int>> pixels;
    std::vector<DirtyRect> dirty;
  } cases[] = {
      {{10, 10, 13, 11, {255, 0, 0, 0}, 1}, {{10, 10}, {11, 10}, {12, 10}}, {{10, 10, 4, 2}}},
      {{13, 11, 10, 10, {255, 0, 0, 0}, 1}, {{13, 11}, {12, 11}, {11, 11}}, {{10, 10, 4, 2}}},
      {{5, 5, 5, 9, {255, 0, 0, 0}, 0}, {{5, 5}, {5, 6}, {5, 7}, {5, 8}}, {}},
      {{20, 20, 23, 23, {255, 0, 0, 0}, 0}, {{20, 20}, {21, 21}, {22, 22}}, {}},  // y-major when equal
      {{30, 30, 30, 30, {255, 0, 0, 0}, 1}, {}, {{30, 30, 1, 1}}},
      {{-5, 2, 2, 2, {255, 0, 0, 0}, 0}, {{0, 2}, {1, 2}}, {}},  // end points limited to the screen
      {{798, 597, 830, 650, {255, 0, 0, 0}, 0}, {{798, 597}, {798, 598}}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "line from " << c.line.x0 << ", " << c.line.y0);
    const uint8_t black[3] = {0, 0, 0};
    draw_fill(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, black);
    dirty_list.count = 0;
    execute(CMD_LINE, &c.line);
    // The count over the whole screen together with the check of each listed pixel proves the
    // exact set; either alone would miss a stray or a misplaced pixel.
    int lit = 0;
    for (int y = 0; y < SCREEN_HEIGHT; y++)
      for (int x = 0; x < SCREEN_WIDTH; x++)
        if (screen_at(x, y) != Rgb{0, 0, 0}) lit++;
    EXPECT_EQ(lit, static_cast<int>(c.pixels.size()));
    for (auto [x, y] : c.pixels) EXPECT_EQ(screen_at(x, y), stored({255, 0, 0})) << x << ", " << y;
    EXPECT_EQ(dirty(), c.dirty);
  }
}

TEST_P(DrawTest, BufferRunsMixedCommandsInOrder) {
  TestImage img(solid_map(4, 4));
  std::vector<unsigned char> bytes;
  // Appends a command the way the executor reads it: one kind byte, then record_size(kind) bytes
  // with no padding. The record of a draw holds a pointer to the image, so img has to outlive the
  // buffer.
  auto add = [&](int kind, const void *record) {
    bytes.push_back(static_cast<unsigned char>(kind));
    const unsigned char *p = static_cast<const unsigned char *>(record);
    bytes.insert(bytes.end(), p, p + record_size(kind));
  };
  // The commands overlap so that the order shows: the picture covers (2, 2) to (5, 5) of the blue
  // square and the line covers its row 0. If the fill ran last, all three checks would read blue.
  FillCommand fill = {0, 0, 8, 8, {0, 0, 255, 0}, 0};
  DrawCommand draw = {&img.image, 2, 2};
  LineCommand line = {0, 0, 8, 0, {0, 255, 0, 0}, 0};
  add(CMD_FILL, &fill);
  add(CMD_DRAW, &draw);
  add(CMD_LINE, &line);
  draw_execute_buffer(bytes.data(), static_cast<int>(bytes.size()));
  EXPECT_EQ(screen_at(1, 1), stored({0, 0, 255}));
  EXPECT_EQ(screen_at(3, 3), img.at(1, 1));
  EXPECT_EQ(screen_at(3, 0), stored({0, 255, 0}));

  // A reserved kind has no executor: the walk stops there instead of guessing.
  std::vector<unsigned char> bad = {5, 0, 0, 0, 0};
  // Valid commands, now with a fill at both ends, follow the reserved kind. If the walk went on
  // past it, pixel (1, 1) would turn blue again.
  add(CMD_FILL, &fill);
  bad.insert(bad.end(), bytes.begin(), bytes.end());
  const uint8_t black[3] = {0, 0, 0};
  draw_fill(0, 0, 8, 8, black);
  draw_execute_buffer(bad.data(), static_cast<int>(bad.size()));
  EXPECT_EQ(screen_at(1, 1), (Rgb{0, 0, 0}));
}

TEST(DrawBuffer, OnlyBuffersThatSetScreenPixelsToFixedValuesRepeat) {
  // Records are all zero bytes, image pointers included, so these buffers are for inspection and
  // not for execution. Only a glyph gets a field set, because its target layer decides the answer.
  auto buffer = [](std::initializer_list<int> kinds, int to_background = 0) {
    std::vector<unsigned char> bytes;
    for (int kind : kinds) {
      std::vector<unsigned char> record(record_size(kind), 0);
      if (kind == CMD_GLYPH) {
        GlyphCommand glyph{};
        glyph.to_background = to_background;
        memcpy(record.data(), &glyph, sizeof glyph);
      }
      bytes.push_back(static_cast<unsigned char>(kind));
      bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
  };
  // One unsuitable command is enough to make the whole buffer unrepeatable, whatever stands before
  // it, while an empty buffer counts as repeatable.
  struct Case {
    std::vector<unsigned char> bytes;
    bool repeatable;
  } cases[] = {
      {buffer({CMD_RESTORE, CMD_DRAW, CMD_DRAW_CLIPPED, CMD_FILL, CMD_FRAME, CMD_LINE, CMD_GLYPH}), true},
      {buffer({}), true},
      {buffer({CMD_RESTORE, CMD_DIM}), false},           // halves again
      {buffer({CMD_DRAW_EFFECT}), false},                // blends and tints read the screen
      {buffer({CMD_DRAW, CMD_DRAW_BACKGROUND}), false},  // the background changes
      {buffer({CMD_GRAB_BACKGROUND}), false},
      {buffer({CMD_DIM_BACKGROUND}), false},
      {buffer({CMD_SAVE_RECT, CMD_RESTORE_SAVED}), false},
      {buffer({CMD_GLYPH}, 1), false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(draw_buffer_repeatable(c.bytes.data(), static_cast<int>(c.bytes.size())), c.repeatable)
        << "first kind " << (c.bytes.empty() ? -1 : c.bytes[0]);
  }
  // A fill is repeatable by itself, but with its last byte cut off the record no longer fits the
  // given length, and the answer must be false.
  std::vector<unsigned char> cut = buffer({CMD_FILL});
  EXPECT_FALSE(draw_buffer_repeatable(cut.data(), static_cast<int>(cut.size()) - 1));
}

// Runs each TEST_P once per depth; the value reaches video_init_memory through GetParam() in
// SetUp, and depth_name turns it into a suffix such as 16bit. The plain DrawBuffer test uses no
// display and runs once.
INSTANTIATE_TEST_SUITE_P(Depths, DrawTest, ::testing::Values(16, 32), depth_name);

}  // namespace
