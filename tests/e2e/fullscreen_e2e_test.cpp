// Full screen on screens larger than the game, on both SDL 1.2 runtimes: the
// picture fills the screen scaled with its 4:3 shape, centred on black; the
// X screen's size and mode never change; clicks land where the picture shows
// them and the game's cursor follows the pointer; F11 switches to an 800x600
// window and back; --window starts in a window of class kalmio with the
// game's icon; --scale=sharp filters the picture where --scale=nearest shows
// square pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

struct Runtime {
  const char *name;
  std::vector<std::string> env;
  // sdl12-compat asks the window manager for full screen, as a desktop has
  // one; classic SDL 1.2 covers the screen with a window of its own, which a
  // window manager's frame may come to lie over.
  bool window_manager;
};

const Runtime CLASSIC = {"classic", {}, false};
// sdl12-compat installs beside the classic library; the loader is pointed at it.
// With its linear scaling asked for, SDL 2 loads a driver library that it
// unloads at exit with allocations of its own still held, so a leak report
// names no library that could be suppressed. The game's own leaks are checked on the
// classic runtime, which runs the same code.
const Runtime COMPAT = {"compat", {"LD_LIBRARY_PATH=" SDL12_COMPAT_DIR, "ASAN_OPTIONS=detect_leaks=0"}, true};

struct ScreenSize {
  int width, height, depth;
};

// Readable test names in the test lists.
void PrintTo(const Runtime &r, std::ostream *out) { *out << r.name; }
void PrintTo(const ScreenSize &s, std::ostream *out) { *out << s.width << "x" << s.height << "x" << s.depth; }

const e2e::Rgb BLACK = {0, 0, 0};
const e2e::Rgb PANEL_CREAM = {248, 244, 224};
const e2e::Rgb TITLE_QUIT_RED = {200, 100, 104};
constexpr int SPLASH_CONTINUE_X = 689, SPLASH_CONTINUE_Y = 495;
constexpr int SPLASH_QUIT_X = 689, SPLASH_QUIT_Y = 459;
constexpr int TITLE_QUIT_X = 330, TITLE_QUIT_Y = 131;

bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// Where the game's picture lies on a screen: the largest 4:3 area, centred.
struct Placement {
  int left, top, width, height;
  explicit Placement(const ScreenSize &s) {
    width = s.width * 3 <= s.height * 4 ? s.width : s.height * 4 / 3;
    height = width * 3 / 4;
    left = (s.width - width) / 2;
    top = (s.height - height) / 2;
  }
  // The screen pixel at the middle of a game pixel.
  int x(int game_x) const { return left + (game_x * 2 + 1) * width / 1600; }
  int y(int game_y) const { return top + (game_y * 2 + 1) * height / 1200; }
  int size(int game_size) const { return game_size * width / 800; }
};

// Each case runs on its own X screen of the case's size, under a window
// manager where the runtime has one, with its own copy of the medium.
class FullScreen : public ::testing::TestWithParam<std::tuple<Runtime, ScreenSize>> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x.ok());
    if (runtime().window_manager) {
      ASSERT_TRUE(x.start_window_manager());
    }
    ASSERT_TRUE(medium.ok());
  }

  const Runtime &runtime() const { return std::get<0>(GetParam()); }
  const ScreenSize &size() const { return std::get<1>(GetParam()); }
  std::string name(const std::string &what) const {
    const ScreenSize &s = size();
    return "fullscreen_" + std::string(runtime().name) + "_" + std::to_string(s.width) + "x" +
           std::to_string(s.height) + "x" + std::to_string(s.depth) + "_" + what;
  }
  // The X screen's size and RandR mode as xrandr reports them.
  std::string screen_mode(const e2e::XServer &x) const {
    return e2e::capture_on(x, "xrandr 2>&1 | grep -E 'current|\\*'");
  }
  std::string window_geometry(const e2e::XServer &x) const {
    return e2e::capture_on(x, "xdotool search --onlyvisible --name '^Kalmio$' getwindowgeometry 2>&1");
  }
  bool wait_for_panel(const e2e::XServer &x, const Placement &p, int timeout_ms = 8000) {
    return e2e::wait_until(
        [&] {
          int inside = e2e::screenshot(x, name("splash"))
                           .count_near(p.x(300), p.y(150), p.size(400), p.size(20), PANEL_CREAM);
          return inside > p.size(400) * p.size(20) * 3 / 4;
        },
        timeout_ms);
  }
  // Clicks a button (at game pixels) until `done` holds. The game reads the
  // mouse once per tick and not during its wipes, and the splash panel's
  // buttons come alive a tick or two after it shows, so on a starved machine
  // a click can be lost.
  template <typename Done>
  bool click_until(const e2e::XServer &x, const Placement &p, int gx, int gy, Done done) {
    for (int tries = 0; tries < 5; ++tries) {
      if (!e2e::click(x, p.x(gx), p.y(gy))) return false;
      if (done()) return true;
    }
    return false;
  }
  bool wait_for_title(const e2e::XServer &x, const Placement &p) {
    return e2e::wait_until(
        [&] {
          return e2e::screenshot(x, name("title"))
                     .count_near(p.x(TITLE_QUIT_X - 10), p.y(TITLE_QUIT_Y - 5), p.size(20), p.size(10),
                                 TITLE_QUIT_RED, 40) > p.size(20) * p.size(10) / 2;
        },
        5000);
  }

  e2e::XServer x{size().depth, size().width, size().height};
  e2e::Medium medium;
};

TEST_P(FullScreen, FillsTheScreenScaledWithoutAModeSwitchAndClicksLandWhereShown) {
  const ScreenSize &s = size();
  std::string mode_before = screen_mode(x);
  ASSERT_TRUE(contains(mode_before, std::to_string(s.width) + " x " + std::to_string(s.height))) << mode_before;
  e2e::Game game(x, medium.bin("kalmio"), runtime().env);
  ASSERT_TRUE(game.wait_window()) << game.output();
  Placement p(s);
  ASSERT_TRUE(wait_for_panel(x, p)) << "the splash's panel where the scale puts it";
  EXPECT_EQ(screen_mode(x), mode_before);

  e2e::Screenshot shot = e2e::screenshot(x, name("splash"));
  ASSERT_EQ(shot.width, s.width);
  ASSERT_EQ(shot.height, s.height);
  // The picture reaches its edges; the bars beside it stay black.
  EXPECT_FALSE(shot.near(p.left + 1, s.height / 2, BLACK, 4));
  EXPECT_FALSE(shot.near(p.left + p.width - 2, s.height / 2, BLACK, 4));
  EXPECT_FALSE(shot.near(s.width / 2, p.top + 1, BLACK, 4));
  EXPECT_FALSE(shot.near(s.width / 2, p.top + p.height - 2, BLACK, 4));
  if (p.left > 0) {
    EXPECT_EQ(shot.count_near(0, 0, p.left, s.height, BLACK, 4), p.left * s.height);
    EXPECT_EQ(shot.count_near(p.left + p.width, 0, p.left, s.height, BLACK, 4), p.left * s.height);
  }
  if (p.top > 0) {
    EXPECT_EQ(shot.count_near(0, 0, s.width, p.top, BLACK, 4), p.top * s.width);
    EXPECT_EQ(shot.count_near(0, p.top + p.height, s.width, p.top, BLACK, 4), p.top * s.width);
  }

  // The game's cursor is drawn under the pointer: the arrow's area differs
  // from the same place once the pointer has gone elsewhere.
  const int arrow_x = 120, arrow_y = 560, away_x = 40, away_y = 560;
  ASSERT_TRUE(e2e::move(x, p.x(arrow_x), p.y(arrow_y)));
  e2e::sleep_ms(300);
  e2e::Screenshot with_cursor = e2e::screenshot(x, name("cursor"));
  ASSERT_TRUE(e2e::move(x, p.x(away_x), p.y(away_y)));
  e2e::sleep_ms(300);
  e2e::Screenshot without_cursor = e2e::screenshot(x, name("cursor_away"));
  int changed = 0;
  for (int gy = arrow_y + 2; gy < arrow_y + 10; gy++)
    for (int gx = arrow_x + 1; gx < arrow_x + 4; gx++) {
      e2e::Rgb a = with_cursor.at(p.x(gx), p.y(gy));
      changed += !without_cursor.near(p.x(gx), p.y(gy), a, 24);
    }
  EXPECT_GT(changed, 8) << "the cursor is drawn where the pointer is";

  EXPECT_TRUE(click_until(x, p, SPLASH_CONTINUE_X, SPLASH_CONTINUE_Y, [&] { return wait_for_title(x, p); }))
      << "Continue, clicked where it is shown, reaches the title";
  EXPECT_EQ(screen_mode(x), mode_before);
  // Quit asks first, dimming the title behind the question: Yes, then the
  // closing splash's Quit once its panel shows.
  const e2e::Rgb sky = e2e::screenshot(x, name("title")).at(p.x(400), p.y(20));
  auto dimmed = [&] { return e2e::screenshot(x, name("question")).at(p.x(400), p.y(20)).b < sky.b * 3 / 4; };
  ASSERT_TRUE(click_until(x, p, TITLE_QUIT_X, TITLE_QUIT_Y, [&] { return e2e::wait_until(dimmed, 2000); }));
  // The question takes keys once it has dropped in and settled: "y" is
  // pressed again until the closing splash shows.
  bool closing = false;
  for (int tries = 0; tries < 5 && !closing; ++tries) {
    ASSERT_TRUE(e2e::key(x, "y"));
    closing = wait_for_panel(x, p, 2000);
  }
  ASSERT_TRUE(closing) << "the closing splash";
  click_until(x, p, SPLASH_QUIT_X, SPLASH_QUIT_Y, [&] { return game.wait_exit(2000) != -1; });
  EXPECT_EQ(game.wait_exit(0), 0) << game.output();
  EXPECT_EQ(screen_mode(x), mode_before);
}

// The switches between full screen and the window, on one large screen per runtime.
using ScreenModes = FullScreen;

// F11 gives the 800x600 window and F11 again the full screen.
TEST_P(ScreenModes, FElevenSwitchesToAWindowAndBack) {
  const ScreenSize &s = size();
  std::string mode_before = screen_mode(x);
  e2e::Game game(x, medium.bin("kalmio"), runtime().env);
  ASSERT_TRUE(game.wait_window()) << game.output();
  Placement p(s);
  ASSERT_TRUE(wait_for_panel(x, p));
  std::string full = std::to_string(s.width) + "x" + std::to_string(s.height);
  EXPECT_TRUE(contains(window_geometry(x), full)) << window_geometry(x);

  ASSERT_TRUE(e2e::key(x, "F11"));
  EXPECT_TRUE(e2e::wait_until([&] { return contains(window_geometry(x), "800x600"); }, 5000)) << window_geometry(x);
  EXPECT_TRUE(game.running()) << game.output();
  // Without a window manager the keyboard follows the pointer: into the window.
  ASSERT_TRUE(e2e::move(x, 400, 300));
  ASSERT_TRUE(e2e::key(x, "F11"));
  EXPECT_TRUE(e2e::wait_until([&] { return contains(window_geometry(x), full); }, 5000)) << window_geometry(x);
  // The whole picture is shown again after the switch.
  EXPECT_TRUE(wait_for_panel(x, p));
  EXPECT_EQ(screen_mode(x), mode_before);
  EXPECT_TRUE(game.running()) << game.output();
}

TEST_P(ScreenModes, WindowOptionStartsInAWindow) {
  e2e::Game game(x, medium.bin("kalmio"), runtime().env, {"--window"});
  ASSERT_TRUE(game.wait_window()) << game.output();
  e2e::sleep_ms(1000);
  EXPECT_TRUE(contains(window_geometry(x), "800x600")) << window_geometry(x);
  // Desktop entries and docks match the window by its class.
  std::string window = e2e::capture_on(x, "xdotool search --onlyvisible --name '^Kalmio$' | head -1");
  std::string window_class = e2e::capture_on(x, "xprop WM_CLASS -id " + window);
  EXPECT_TRUE(contains(window_class, "\"kalmio\", \"kalmio\"")) << window_class;
  // The window carries the game's icon: an icon pixmap (classic SDL) or the
  // icon property (sdl12-compat).
  std::string icon = e2e::capture_on(x, "xprop WM_HINTS _NET_WM_ICON -id " + window + " | head -c 2000");
  EXPECT_TRUE(contains(icon, "bitmap id # to use for icon") || contains(icon, "Icon (48 x 48)")) << icon;
  EXPECT_TRUE(game.running()) << game.output();
}

// The title's puzzle list, shown once with each scale. Nearest neighbour
// shows every game pixel whole, so the game's own picture is read back from
// that screenshot. On classic SDL, where the game scales, the sharp screen
// must be that picture scaled area-weighted: each screen pixel the mean of
// the game pixels under it in proportion to their cover. On sdl12-compat the
// runtime must have been asked to filter: colours between the text's and the
// background's appear where nearest shows none.
TEST_P(ScreenModes, TitleTextIsScaledSharp) {
  Placement p(size());
  const int text_left = 60, text_top = 140, text_width = 200, text_height = 100;  // game pixels
  e2e::Screenshot shots[2];
  const char *methods[2] = {"nearest", "sharp"};
  for (int m = 0; m < 2; m++) {
    e2e::Game game(x, medium.bin("kalmio"), runtime().env, {std::string("--scale=") + methods[m]});
    ASSERT_TRUE(game.wait_window()) << game.output();
    ASSERT_TRUE(wait_for_panel(x, p));
    // A click on a scaled button lands.
    ASSERT_TRUE(
        click_until(x, p, SPLASH_CONTINUE_X, SPLASH_CONTINUE_Y, [&] { return wait_for_title(x, p); }))
        << methods[m];
    ASSERT_TRUE(e2e::move(x, p.x(790), p.y(590)));  // the cursor away from the text
    e2e::sleep_ms(500);
    shots[m] = e2e::screenshot(x, name(std::string("title_") + methods[m]));
    ASSERT_TRUE(shots[m].ok());
    ASSERT_TRUE(game.signal(SIGTERM));
    EXPECT_EQ(game.wait_exit(5000), 0) << game.output();
  }
  const e2e::Screenshot &nearest = shots[0], &sharp = shots[1];
  // The game pixel (gx, gy) as nearest neighbour shows it: at the first
  // screen pixel that maps back to it.
  auto game_pixel = [&](int gx, int gy) {
    return nearest.at(p.left + (gx * p.width + 799) / 800, p.top + (gy * p.height + 599) / 600);
  };
  // The game pixels a screen column (row) covers, with their shares.
  auto shares = [](int i, int size, int game) {
    double from = static_cast<double>(i) * game / size, to = static_cast<double>(i + 1) * game / size;
    std::vector<std::pair<int, double>> out;
    for (int g = static_cast<int>(from); g < to; g++)
      out.push_back({g, (std::min(to, g + 1.0) - std::max(from, static_cast<double>(g))) / (to - from)});
    return out;
  };
  int worst = 0, between = 0;
  for (int sy = p.y(text_top); sy < p.y(text_top + text_height); sy++)
    for (int sx = p.x(text_left); sx < p.x(text_left + text_width); sx++) {
      double want[3] = {0, 0, 0};
      for (auto [gy, wy] : shares(sy - p.top, p.height, 600))
        for (auto [gx, wx] : shares(sx - p.left, p.width, 800)) {
          e2e::Rgb c = game_pixel(gx, gy);
          want[0] += wx * wy * c.r;
          want[1] += wx * wy * c.g;
          want[2] += wx * wy * c.b;
        }
      e2e::Rgb got = sharp.at(sx, sy);
      const int channels[3] = {got.r, got.g, got.b};
      for (int c = 0; c < 3; c++) worst = std::max(worst, static_cast<int>(std::abs(channels[c] - want[c]) + 0.5));
      between += !nearest.near(sx, sy, got, 4) && !nearest.near(sx - 1, sy, got, 4) &&
                 !nearest.near(sx + 1, sy, got, 4);
    }
  if (std::string(runtime().name) == "classic") {
    EXPECT_LE(worst, 2) << "the sharp screen is the area-weighted picture";
  } else {
    EXPECT_GT(between, 100) << "sdl12-compat filters the picture";
  }
}

std::string param_name(const ::testing::TestParamInfo<std::tuple<Runtime, ScreenSize>> &info) {
  const ScreenSize &s = std::get<1>(info.param);
  return std::string(std::get<0>(info.param).name) + "_" + std::to_string(s.width) + "x" + std::to_string(s.height) +
         "x" + std::to_string(s.depth);
}

INSTANTIATE_TEST_SUITE_P(Screens, FullScreen,
                         ::testing::Combine(::testing::Values(CLASSIC, COMPAT),
                                            ::testing::Values(ScreenSize{1920, 1080, 24}, ScreenSize{1280, 1024, 24},
                                                              ScreenSize{1024, 768, 16})),
                         param_name);
INSTANTIATE_TEST_SUITE_P(Screens, ScreenModes,
                         ::testing::Combine(::testing::Values(CLASSIC, COMPAT),
                                            ::testing::Values(ScreenSize{1920, 1080, 24})),
                         param_name);

TEST(CommandLine, HelpListsTheOptionsAndAWrongOneFails) {
  e2e::XServer x;
  ASSERT_TRUE(x.ok());
  e2e::Medium medium;
  ASSERT_TRUE(medium.ok());
  std::string help = e2e::capture_on(x, medium.bin("kalmio") + " --help");
  for (const char *option : {"--window", "--fullscreen", "--scale=sharp|nearest", "--report", "--open-report", "--help"})
    EXPECT_TRUE(contains(help, option)) << help;
  // A copy the player may write keeps the saves beside the program.
  std::string data = std::filesystem::canonical(medium.root()).string() + "/data";
  EXPECT_TRUE(contains(help, "Names and scores are saved in " + data + "\n")) << help;
  EXPECT_EQ(e2e::run_on(x, medium.bin("kalmio") + " --bogus 2>/dev/null"), 2);
}

}  // namespace
