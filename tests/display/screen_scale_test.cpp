// The picture's place on a larger (or smaller) screen, the areas it updates,
// mouse positions mapped back, and the scaled copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "game/display/screen_scale.h"
#include "game/display/video.h"

namespace {

std::vector<int> fields(DirtyRect r) { return {r.x, r.y, r.w, r.h}; }

struct Fitted {
  ScreenScale scale{};
  Fitted(int w, int h, ScaleMethod method = SCALE_NEAREST) { EXPECT_EQ(screen_scale_fit(&scale, w, h, method), 1); }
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
  DirtyRect target = screen_scale_copy(f.scale, reinterpret_cast<unsigned char *>(frame.data()), screen.data(),
                                       pitch, sizeof(Pixel), area);
  EXPECT_EQ(fields(target), fields(screen_scale_rect(f.scale, area)));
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

// --- sharp scaling ---

// A surface the size of a screen, every byte 0xA5 until written, at 2 or 4
// bytes a pixel.
struct Surface {
  int width, height, bytes, pitch;
  std::vector<unsigned char> pixels;
  Surface(int w, int h, int bytes_per_pixel)
      : width(w), height(h), bytes(bytes_per_pixel), pitch(w * bytes_per_pixel + 8),
        pixels(static_cast<size_t>(pitch) * h, 0xA5) {}
  DirtyRect copy(const ScreenScale &scale, const std::vector<unsigned char> &frame, DirtyRect area) {
    return screen_scale_copy(scale, frame.data(), pixels.data(), pitch, bytes, area);
  }
  const unsigned char *at(int x, int y) const { return &pixels[static_cast<size_t>(y) * pitch + x * bytes]; }
  // Channels as B, G, R, each at its own bits (5 / 6 / 5 at 16 bits).
  void channels(int x, int y, int out[3]) const {
    if (bytes == 4) {
      for (int c = 0; c < 3; c++) out[c] = at(x, y)[c];
    } else {
      uint16_t p;
      memcpy(&p, at(x, y), 2);
      out[0] = p & 31;
      out[1] = (p >> 5) & 63;
      out[2] = p >> 11;
    }
  }
};

// A frame of random pixels in the display format (the fourth byte 0 at 32 bits).
std::vector<unsigned char> random_frame(int bytes, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<unsigned char> frame(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT * bytes);
  for (size_t i = 0; i < frame.size(); i++) frame[i] = static_cast<unsigned char>(random());
  if (bytes == 4)
    for (size_t i = 3; i < frame.size(); i += 4) frame[i] = 0;
  return frame;
}

void put_pixel(std::vector<unsigned char> &frame, int bytes, int x, int y, const int bgr[3]) {
  unsigned char *p = &frame[(static_cast<size_t>(y) * SCREEN_WIDTH + x) * bytes];
  if (bytes == 4) {
    p[0] = static_cast<unsigned char>(bgr[0]);
    p[1] = static_cast<unsigned char>(bgr[1]);
    p[2] = static_cast<unsigned char>(bgr[2]);
    p[3] = 0;
  } else {
    uint16_t v = static_cast<uint16_t>(bgr[0] | (bgr[1] << 5) | (bgr[2] << 11));
    memcpy(p, &v, 2);
  }
}

// The screen sizes of the common fractional factors: 1.8, 1.28, 1.6, 2.4.
const std::pair<int, int> FRACTIONAL_SCREENS[] = {{1920, 1080}, {1366, 768}, {1280, 1024}, {2560, 1440}};

// At integer factors the filter itself, not only the shortcut the copy takes
// there, gives exactly the nearest-neighbour picture.
TEST(ScreenScaleSharp, IntegerFactorsGiveExactlyTheNearestPicture) {
  for (int factor : {1, 2, 3})
    for (int bytes : {2, 4}) {
      const int w = SCREEN_WIDTH * factor + 40, h = SCREEN_HEIGHT * factor;  // bars left and right
      Fitted nearest(w, h, SCALE_NEAREST), sharp(w, h, SCALE_SHARP);
      EXPECT_FALSE(sharp.scale.filtered);
      sharp.scale.filtered = true;
      std::vector<unsigned char> frame = random_frame(bytes, 7 + factor);
      Surface want(w, h, bytes), got(w, h, bytes);
      want.copy(nearest.scale, frame, {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT});
      got.copy(sharp.scale, frame, {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT});
      EXPECT_TRUE(got.pixels == want.pixels) << "factor " << factor << ", " << bytes * 8 << " bits";
    }
}

// Every screen pixel is the area-weighted mean of the game pixels under its
// footprint, computed here in floating point, to within one step of the
// channel (so no banding at 16 bits either).
TEST(ScreenScaleSharp, EachScreenPixelIsTheAreaWeightedMeanOfTheGamePixelsUnderIt) {
  for (auto size : {std::pair{1920, 1080}, {1366, 768}, {2560, 1440}})
    for (int bytes : {2, 4}) {
      Fitted f(size.first, size.second, SCALE_SHARP);
      const ScreenScale &s = f.scale;
      std::vector<unsigned char> frame = random_frame(bytes, 3);
      Surface frame_view(SCREEN_WIDTH, SCREEN_HEIGHT, bytes);
      frame_view.pitch = SCREEN_WIDTH * bytes;
      frame_view.pixels = frame;
      Surface screen(size.first, size.second, bytes);
      screen.copy(s, frame, {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT});
      // The game pixels and their shares of a footprint [i, i + 1) * game / size.
      auto shares = [](int i, int size, int game) {
        double from = static_cast<double>(i) * game / size, to = static_cast<double>(i + 1) * game / size;
        std::vector<std::pair<int, double>> out;
        for (int g = static_cast<int>(from); g < to && g < game; g++)
          out.push_back({g, (std::min(to, g + 1.0) - std::max(from, static_cast<double>(g))) / (to - from)});
        return out;
      };
      int worst = 0;
      for (int y = 0; y < s.height; y += 7)
        for (int x = 0; x < s.width; x += 3) {
          double want[3] = {0, 0, 0};
          for (auto [gy, wy] : shares(y, s.height, SCREEN_HEIGHT))
            for (auto [gx, wx] : shares(x, s.width, SCREEN_WIDTH)) {
              int c[3];
              frame_view.channels(gx, gy, c);
              for (int k = 0; k < 3; k++) want[k] += wx * wy * c[k];
            }
          int got[3];
          screen.channels(s.left + x, s.top + y, got);
          for (int k = 0; k < 3; k++) worst = std::max(worst, static_cast<int>(std::ceil(std::fabs(got[k] - want[k]) - 0.5)));
        }
      EXPECT_LE(worst, 1) << size.first << "x" << size.second << ", " << bytes * 8 << " bits";
    }
}

// A one-pixel vertical line has the same weight wherever it lies, and flat
// areas keep their colour exactly, with at most one mixed screen column at
// an edge between them.
TEST(ScreenScaleSharp, StrokesComeOutEvenAndFlatAreasExact) {
  const int line[3] = {160, 200, 240};
  for (auto size : {std::pair{1920, 1080}, {1366, 768}}) {
    Fitted f(size.first, size.second, SCALE_SHARP);
    const ScreenScale &s = f.scale;
    const double factor = static_cast<double>(s.width) / SCREEN_WIDTH;
    for (int column = 100; column < 140; column++) {
      std::vector<unsigned char> frame(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT * 4, 0);
      for (int y = 0; y < SCREEN_HEIGHT; y++) put_pixel(frame, 4, column, y, line);
      Surface screen(size.first, size.second, 4);
      screen.copy(s, frame, {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT});
      for (int y = s.top; y < s.top + s.height; y += 37) {
        double sum[3] = {0, 0, 0};
        for (int x = s.left; x < s.left + s.width; x++) {
          int c[3];
          screen.channels(x, y, c);
          for (int k = 0; k < 3; k++) sum[k] += c[k];
        }
        for (int k = 0; k < 3; k++)
          ASSERT_NEAR(sum[k], line[k] * factor, line[k] * factor * 0.01)
              << size.first << "x" << size.second << " line at column " << column << ", row " << y;
      }
    }
    // Flat halves meeting at a column: every screen column is one of the two
    // colours exactly, but for at most one between them.
    for (int bytes : {2, 4}) {
      const int left_colour[3] = {3, 50, 30}, right_colour[3] = {28, 7, 19};
      for (int edge = 397; edge < 403; edge++) {
        std::vector<unsigned char> frame(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT * bytes);
        for (int y = 0; y < SCREEN_HEIGHT; y++)
          for (int x = 0; x < SCREEN_WIDTH; x++) put_pixel(frame, bytes, x, y, x < edge ? left_colour : right_colour);
        Surface screen(size.first, size.second, bytes);
        screen.copy(s, frame, {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT});
        int mixed = 0;
        for (int x = s.left; x < s.left + s.width; x++) {
          int top[3], bottom[3];
          screen.channels(x, s.top, top);
          screen.channels(x, s.top + s.height - 1, bottom);
          EXPECT_TRUE(std::equal(top, top + 3, bottom)) << "column " << x;
          bool flat = std::equal(top, top + 3, left_colour) || std::equal(top, top + 3, right_colour);
          mixed += !flat;
        }
        EXPECT_LE(mixed, 1) << size.first << "x" << size.second << ", " << bytes * 8 << " bits, edge " << edge;
      }
    }
  }
}

// Copies of adjacent areas, in any order, leave the same screen as one copy
// of the whole frame: nothing stale at their seams, and the bars untouched.
TEST(ScreenScaleSharp, AdjacentAreasGiveTheSameScreenAsOneWholeCopy) {
  for (auto size : FRACTIONAL_SCREENS)
    for (int bytes : {2, 4}) {
      Fitted f(size.first, size.second, SCALE_SHARP);
      std::vector<unsigned char> before = random_frame(bytes, 11), after = random_frame(bytes, 12);
      Surface whole(size.first, size.second, bytes), pieces(size.first, size.second, bytes);
      pieces.copy(f.scale, before, {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT});
      // The frame changes in a band of areas split at odd places; each is copied alone.
      const int xs[] = {0, 1, 137, 138, 401, 799, 800}, ys[] = {0, 59, 60, 333, 599, 600};
      for (size_t j = 0; j + 1 < std::size(ys); j++)
        for (size_t i = 0; i + 1 < std::size(xs); i++) {
          DirtyRect area = {static_cast<int16_t>(xs[i]), static_cast<int16_t>(ys[j]),
                            static_cast<uint16_t>(xs[i + 1] - xs[i]), static_cast<uint16_t>(ys[j + 1] - ys[j])};
          pieces.copy(f.scale, after, area);
        }
      whole.copy(f.scale, after, {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT});
      ASSERT_TRUE(pieces.pixels == whole.pixels) << size.first << "x" << size.second << ", " << bytes * 8 << " bits";
      const ScreenScale &s = f.scale;
      for (int y = 0; y < size.second; y++)
        for (int x = 0; x < size.first; x++) {
          bool picture = x >= s.left && x < s.left + s.width && y >= s.top && y < s.top + s.height;
          if (!picture) {
            ASSERT_EQ(*whole.at(x, y), 0xA5) << "bar pixel " << x << "," << y << " written";
          }
        }
    }
}

// The vector rows (AVX2 where the processor has it, and SSE2 alone) and the
// plain loops give the same bytes, and a copy writes nothing outside the area
// it returns.
TEST(ScreenScaleSharp, VectorRowsMatchThePlainLoopsAndStayInTheirArea) {
  for (auto size : FRACTIONAL_SCREENS)
    for (int bytes : {2, 4}) {
      Fitted f(size.first, size.second, SCALE_SHARP);
      const bool wide_available = f.scale.wide_rows;
      std::vector<unsigned char> frame = random_frame(bytes, 5);
      for (DirtyRect area : {DirtyRect{0, 0, 800, 600}, DirtyRect{13, 17, 101, 57}, DirtyRect{0, 590, 9, 10},
                             DirtyRect{795, 0, 5, 3}, DirtyRect{400, 300, 1, 1}}) {
        Surface plain(size.first, size.second, bytes);
        f.scale.vector_rows = false;
        DirtyRect written = plain.copy(f.scale, frame, area);
        for (bool wide : {wide_available, false}) {
          Surface vector(size.first, size.second, bytes);
          f.scale.vector_rows = true;
          f.scale.wide_rows = wide;
          EXPECT_EQ(fields(vector.copy(f.scale, frame, area)), fields(written));
          ASSERT_TRUE(vector.pixels == plain.pixels) << size.first << "x" << size.second << ", " << bytes * 8
                                                     << " bits, area " << area.x << "," << area.y << ", wide " << wide;
        }
        for (int y = 0; y < size.second; y++)
          for (int x = 0; x < size.first; x++) {
            bool inside = x >= written.x && x < written.x + written.w && y >= written.y && y < written.y + written.h;
            if (!inside) {
              ASSERT_EQ(*plain.at(x, y), 0xA5) << "written outside at " << x << "," << y;
            }
          }
      }
    }
}

}  // namespace
