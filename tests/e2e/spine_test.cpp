// The game program end to end: start-up, the window, the ticking loop, and
// the three ways it ends (quit, a failed start-up step, SDL not starting).
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/e2e/archive_pictures.h"
#include "tests/e2e/harness.h"

namespace {

bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

TEST(Spine, TheGameOpensItsWindowAndKeepsRunning) {
  e2e::XServer x;
  ASSERT_TRUE(x.ok());
  e2e::Medium medium;
  ASSERT_TRUE(medium.ok());
  e2e::Game game(x, medium.bin("kalmio"));
  ASSERT_TRUE(game.wait_window()) << game.output();
  std::string geometry = e2e::capture_on(x, "xdotool search --name '^Kalmio$' getwindowgeometry");
  EXPECT_TRUE(contains(geometry, "800x600")) << geometry;
  e2e::sleep_ms(2000);
  EXPECT_TRUE(game.running()) << game.output();
  // By now the splash has drawn its panel: the window shows its pixels.
  e2e::Screenshot shot = e2e::screenshot(x, "spine_running");
  ASSERT_TRUE(shot.ok());
  e2e::Picture panel = e2e::ArchiveFile(medium.data("data.dar")).picture("splash/010.xpm");
  ASSERT_TRUE(panel.ok());
  EXPECT_GT(e2e::match_share(shot, panel, 234, 145), 0.95);
}

TEST(Spine, AMissingArchiveEndsStartUpWithMinusOne) {
  e2e::XServer x;
  ASSERT_TRUE(x.ok());
  e2e::Medium medium;
  ASSERT_TRUE(medium.ok());
  ASSERT_EQ(unlink(medium.data("data.dar").c_str()), 0);
  e2e::Game game(x, medium.bin("kalmio"));
  EXPECT_EQ(game.wait_exit(10000), 255) << game.output();
  std::string log = e2e::read_file(medium.bin("errorlog.log"));
  EXPECT_TRUE(contains(log, "../data/data.dar")) << log;
}

TEST(Spine, SdlThatCannotStartEndsWithOneAndAFatalError) {
  e2e::XServer x;
  ASSERT_TRUE(x.ok());
  e2e::Medium medium;
  ASSERT_TRUE(medium.ok());
  e2e::Game game(x, medium.bin("kalmio"), {"SDL_VIDEODRIVER=no_such_driver"});
  EXPECT_EQ(game.wait_exit(10000), 1);
  EXPECT_TRUE(contains(game.output(), "Fatal Error: ")) << game.output();
  EXPECT_FALSE(e2e::file_exists(medium.bin("errorlog.log")));
}

// The demo program queues a panel into the background, a keyed ring over it,
// a moving sprite and a line of text; all of it must reach the window, and
// its quit must end the process cleanly. On both X depths.
class DisplayDemo : public ::testing::TestWithParam<int> {};

TEST_P(DisplayDemo, QueuedPicturesAndTextReachTheWindowAndQuitEndsCleanly) {
  e2e::XServer x(GetParam());
  ASSERT_TRUE(x.ok());
  e2e::Medium medium;
  ASSERT_TRUE(medium.ok());
  std::string demo = medium.bin("display_demo");
  ASSERT_EQ(system(("cp " + std::string(DISPLAY_DEMO_PATH) + " " + demo).c_str()), 0);
  e2e::Game game(x, demo);
  ASSERT_TRUE(game.wait_window()) << game.output();
  e2e::sleep_ms(1000);
  e2e::Screenshot shot = e2e::screenshot(x, "display_demo_" + std::to_string(GetParam()));
  ASSERT_TRUE(shot.ok());
  const e2e::Rgb red = {255, 0, 0}, green = {0, 255, 0}, black = {0, 0, 0}, white = {255, 255, 255};
  EXPECT_TRUE(shot.near(350, 225, red));                 // the ring's corner
  EXPECT_TRUE(shot.near(449, 324, red));                 // and the opposite one
  EXPECT_TRUE(shot.near(400, 275, green));               // its hole shows the panel
  EXPECT_TRUE(shot.near(305, 205, green));               // the panel beside it
  EXPECT_TRUE(shot.near(299, 205, black));               // and nothing beyond
  EXPECT_EQ(shot.count_near(350, 225, 100, 100, red), 100 * 100 - 40 * 40);
  // Drawn at the display's own depth: on a 24-bit display red stays 255
  // instead of passing through a 16-bit screen, which reads back 248.
  if (GetParam() == 24) {
    EXPECT_EQ(shot.at(350, 225).r, 255);
  }
  EXPECT_GT(shot.count_near(50, 50, 300, 40, white, 40), 40);  // the text
  EXPECT_GT(shot.count_near(0, 500, 800, 20, {255, 255, 0}), 0);  // the sprite
  // The moving sprite is wiped behind itself: at most two copies' worth of yellow.
  EXPECT_LE(shot.count_near(0, 500, 800, 20, {255, 255, 0}), 2 * 20 * 20);

  std::ofstream(medium.bin("quit")).put('\n');
  EXPECT_EQ(game.wait_exit(5000), 0) << game.output();
  EXPECT_FALSE(contains(e2e::read_file(medium.bin("errorlog.log")), "Fatal"));
}

INSTANTIATE_TEST_SUITE_P(Depths, DisplayDemo, ::testing::Values(24, 16),
                         [](const ::testing::TestParamInfo<int> &info) { return "x" + std::to_string(info.param); });

}  // namespace
