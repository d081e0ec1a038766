// The picture's place on a larger (or smaller) screen, the areas it updates,
// mouse positions mapped back, and the scaled copy.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/display/screen_scale.h"
#include "game/display/video.h"

namespace {

struct Fitted {
  ScreenScale scale{};
  Fitted(int w, int h) { EXPECT_EQ(screen_scale_fit(&scale, w, h), 1); }
  ~Fitted() { screen_scale_free(&scale); }
};

TEST(ScreenScale, FitsTheLargestFourByThreeAreaCentred) {
  struct Case {
    int w, h;
    int left, top, width, height;
  } cases[] = {
      {800, 600, 0, 0, 800, 600},        // one to one
      {1600, 1200, 0, 0, 1600, 1200},    // exactly twice
      {1920, 1080, 240, 0, 1440, 1080},  // bars left and right
      {1280, 1024, 0, 32, 1280, 960},    // bars above and below
      {1024, 768, 0, 0, 1024, 768},
      {3840, 2160, 480, 0, 2880, 2160},
      {640, 480, 0, 0, 640, 480},        // smaller than the game
  };
  for (const Case &c : cases) {
    Fitted f(c.w, c.h);
    EXPECT_EQ(f.scale.left, c.left) << c.w << "x" << c.h;
    EXPECT_EQ(f.scale.top, c.top) << c.w << "x" << c.h;
    EXPECT_EQ(f.scale.width, c.width) << c.w << "x" << c.h;
    EXPECT_EQ(f.scale.height, c.height) << c.w << "x" << c.h;
    EXPECT_EQ(screen_scale_is_identity(f.scale), c.w == 800 && c.h == 600);
  }
}

TEST(ScreenScale, AreasMapOntoTheScreenWithoutGapsOrOverlap) {
  struct Case {
    int w, h;
    DirtyRect game, screen;
  } cases[] = {
      {800, 600, {10, 20, 30, 40}, {10, 20, 30, 40}},
      {1600, 1200, {10, 20, 30, 40}, {20, 40, 60, 80}},
      {1920, 1080, {0, 0, 800, 600}, {240, 0, 1440, 1080}},
      {1920, 1080, {0, 0, 1, 1}, {240, 0, 2, 2}},          // at 1.8 game pixels cover two
      {1920, 1080, {4, 4, 1, 1}, {248, 8, 1, 1}},          // or one screen pixel
      {1920, 1080, {799, 599, 1, 1}, {1679, 1079, 1, 1}},
      {1280, 1024, {-50, -50, 100, 100}, {0, 32, 80, 80}},  // clipped to the game screen first
      {1280, 1024, {790, 590, 50, 50}, {1264, 976, 16, 16}},
      {1920, 1080, {900, 0, 10, 10}, {1680, 0, 0, 18}},   // outside: empty
  };
  for (const Case &c : cases) {
    Fitted f(c.w, c.h);
    DirtyRect r = screen_scale_rect(f.scale, c.game);
    EXPECT_EQ(r.x, c.screen.x) << c.w << "x" << c.h << " " << c.game.x << "," << c.game.y;
    EXPECT_EQ(r.y, c.screen.y) << c.w << "x" << c.h << " " << c.game.x << "," << c.game.y;
    EXPECT_EQ(r.w, c.screen.w) << c.w << "x" << c.h << " " << c.game.x << "," << c.game.y;
    EXPECT_EQ(r.h, c.screen.h) << c.w << "x" << c.h << " " << c.game.x << "," << c.game.y;
  }
  // Side by side game areas tile the screen: each starts where the one before ends.
  for (auto size : {std::pair{1920, 1080}, {1280, 1024}, {1366, 768}, {1024, 768}, {640, 480}}) {
    Fitted f(size.first, size.second);
    int end_x = f.scale.left, end_y = f.scale.top;
    for (int x = 0; x < SCREEN_WIDTH; x += 7) {
      DirtyRect r = screen_scale_rect(f.scale, {static_cast<int16_t>(x), 0, 7, 1});
      ASSERT_EQ(r.x, end_x) << size.first << " column " << x;
      end_x = r.x + r.w;
    }
    for (int y = 0; y < SCREEN_HEIGHT; y += 13) {
      DirtyRect r = screen_scale_rect(f.scale, {0, static_cast<int16_t>(y), 1, 13});
      ASSERT_EQ(r.y, end_y) << size.first << " row " << y;
      end_y = r.y + r.h;
    }
    EXPECT_EQ(end_x, f.scale.left + f.scale.width);
    EXPECT_EQ(end_y, f.scale.top + f.scale.height);
  }
}

TEST(ScreenScale, MousePositionsMapBackIntoTheGameScreen) {
  struct Case {
    int w, h, x, y, game_x, game_y;
  } cases[] = {
      {800, 600, 123, 456, 123, 456},
      {1600, 1200, 1599, 1199, 799, 599},
      {1920, 1080, 240, 0, 0, 0},
      {1920, 1080, 960, 540, 400, 300},
      {1920, 1080, 1679, 1079, 799, 599},
      {1920, 1080, 10, 500, 0, 277},        // left bar: the left edge
      {1920, 1080, 1900, 500, 799, 277},    // right bar: the right edge
      {1280, 1024, 640, 5, 400, 0},         // top bar
      {1280, 1024, 640, 1020, 400, 599},    // bottom bar
      {1920, 1080, -30, 5000, 0, 599},      // outside the surface altogether
      {640, 480, 639, 479, 798, 598},       // scaled down
  };
  for (const Case &c : cases) {
    Fitted f(c.w, c.h);
    int x = c.x, y = c.y;
    screen_scale_point(f.scale, &x, &y);
    EXPECT_EQ(x, c.game_x) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
    EXPECT_EQ(y, c.game_y) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
  }
}

// The pixel a click lands on is the pixel drawn there: every screen pixel of a
// game area's rectangle maps back into that area.
TEST(ScreenScale, ClicksLandOnThePixelTheScreenShows) {
  for (auto size : {std::pair{1920, 1080}, {1280, 1024}, {1366, 768}}) {
    Fitted f(size.first, size.second);
    for (int gx : {0, 1, 2, 399, 798, 799}) {
      DirtyRect r = screen_scale_rect(f.scale, {static_cast<int16_t>(gx), static_cast<int16_t>(gx % 600), 1, 1});
      for (int sx = r.x; sx < r.x + r.w; sx++) {
        int x = sx, y = r.y;
        screen_scale_point(f.scale, &x, &y);
        EXPECT_EQ(x, gx) << size.first << " screen column " << sx;
        EXPECT_EQ(y, gx % 600);
      }
    }
  }
}

// A frame of distinct pixels copied to a screen: each screen pixel inside the
// copied area holds the game pixel it maps back to, nothing else is touched.
template <class Pixel>
void check_copy(int w, int h, DirtyRect area) {
  Fitted f(w, h);
  std::vector<Pixel> frame(SCREEN_WIDTH * SCREEN_HEIGHT);
  for (size_t i = 0; i < frame.size(); i++) frame[i] = static_cast<Pixel>(i * 2654435761u);
  const int pitch = w * static_cast<int>(sizeof(Pixel)) + 12;  // a pitch wider than the row
  std::vector<unsigned char> screen(static_cast<size_t>(pitch) * h, 0xA5);
  screen_scale_copy(f.scale, reinterpret_cast<unsigned char *>(frame.data()), screen.data(), pitch,
                    sizeof(Pixel), area);
  DirtyRect target = screen_scale_rect(f.scale, area);
  for (int sy = 0; sy < h; sy++) {
    for (int sx = 0; sx < w; sx++) {
      Pixel got;
      memcpy(&got, &screen[static_cast<size_t>(sy) * pitch + sx * sizeof(Pixel)], sizeof got);
      bool inside = sx >= target.x && sx < target.x + target.w && sy >= target.y && sy < target.y + target.h;
      Pixel want;
      if (inside) {
        int gx = sx, gy = sy;
        screen_scale_point(f.scale, &gx, &gy);
        want = frame[gy * SCREEN_WIDTH + gx];
      } else {
        memset(&want, 0xA5, sizeof want);
      }
      ASSERT_EQ(got, want) << w << "x" << h << " at " << sx << "," << sy;
    }
  }
}

TEST(ScreenScale, CopyPutsEachGamePixelWhereItIsShown) {
  check_copy<uint32_t>(1920, 1080, {0, 0, 800, 600});
  check_copy<uint32_t>(1920, 1080, {13, 17, 101, 57});
  check_copy<uint16_t>(1280, 1024, {790, 0, 10, 600});
  check_copy<uint16_t>(800, 600, {5, 6, 7, 8});
  check_copy<uint32_t>(1600, 1200, {399, 299, 2, 2});
  check_copy<uint32_t>(640, 480, {0, 0, 800, 600});
}

}  // namespace
