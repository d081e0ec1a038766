// The splash screen: the panel delay, the two variants, Quit, and the lower
// button's wipe to black.
#include "game/screens/splash.h"

#include "game/base/list.h"
#include "game/display/draw.h"
#include "game/screens/title.h"
#include "tests/base/queued_commands.h"
#include "tests/screens/screen_env.h"

namespace {

constexpr int QUIT_X = 659 + 20, QUIT_Y = 444 + 10;
constexpr int LOWER_X = 659 + 20, LOWER_Y = 480 + 10;

class SplashTest : public ScreenEnv {
 protected:
  void SetUp() override {
    ScreenEnv::SetUp();
    ASSERT_EQ(draw_select_primitives(), 1);
    ASSERT_EQ(title_load(), 1);
    ASSERT_EQ(splash_load(), 1);
    splash_enter();
  }
  void TearDown() override {
    splash_unload();
    title_unload();
    ScreenEnv::TearDown();
  }
  // One tick of the screen: input, then its drawing.
  void tick(bool left = false) {
    poll({}, left);
    splash_input();
    render_queue_reset();
    splash_draw();
  }
  void click(int x, int y) {
    point(x, y);
    tick();
    tick(true);
    tick();
  }
  // Ticks until the buttons react; returns how many it took.
  int wait_for_buttons() {
    int ticks = 0;
    while (!splash_buttons_live() && ticks < 100) {
      tick();
      ++ticks;
    }
    return ticks;
  }
  bool quit_set() const { return game_session->flags.load() & SESSION_QUIT; }
};

TEST_F(SplashTest, PanelComesAfterItsDelayAndButtonsReactTheTickAfter) {
  // The panel is 540 pixels wide: the timer runs 3, 23, ... and first reaches
  // 550 or more (563) on the 28th tick.
  EXPECT_EQ(splash_panel_timer(), 3);
  for (int t = 1; t <= 27; ++t) {
    tick();
    ASSERT_FALSE(splash_panel_drawn()) << "tick " << t;
  }
  tick();
  EXPECT_TRUE(splash_panel_drawn());
  EXPECT_FALSE(splash_buttons_live());
  auto restores = queued_records<RectCommand>(CMD_RESTORE);
  ASSERT_EQ(restores.size(), 1u) << "the panel is painted into the background and shown";
  EXPECT_EQ(restores[0].x, 234);
  EXPECT_EQ(restores[0].y, 145);
  tick();
  EXPECT_TRUE(splash_buttons_live());
  EXPECT_EQ(splash_panel_timer(), 550);
  tick();
  EXPECT_TRUE(queued_records<RectCommand>(CMD_RESTORE).empty()) << "the panel is drawn once per entry";
}

TEST_F(SplashTest, ClicksBeforeTheButtonsReactDoNothing) {
  for (int i = 0; i < 8; ++i) click(QUIT_X, QUIT_Y);
  EXPECT_FALSE(splash_buttons_live());
  EXPECT_FALSE(quit_set());
}

TEST_F(SplashTest, QuitEndsTheProgramWithoutSwitching) {
  wait_for_buttons();
  click(QUIT_X, QUIT_Y);
  EXPECT_TRUE(quit_set());
  EXPECT_EQ(screen_requested(), SCREEN_NONE);
}

TEST_F(SplashTest, VariantsChooseWhereTheLowerButtonLeads) {
  EXPECT_EQ(splash_button_count(), 2);
  EXPECT_EQ(splash_next_screen(), SCREEN_TITLE);
  wait_for_buttons();
  splash_setup_closing();
  EXPECT_EQ(splash_button_count(), 2);
  EXPECT_EQ(splash_next_screen(), SCREEN_NONE);
  EXPECT_EQ(splash_panel_timer(), 3) << "the closing entry runs the panel delay again";
  splash_enter();
  EXPECT_FALSE(splash_panel_drawn());
  EXPECT_EQ(wait_for_buttons(), 29);
}

// The lower button blackens the screen from the centre out, then switches
// (opening) or quits (closing); afterwards the screen draws nothing over the black.
TEST_F(SplashTest, LowerButtonWipesToBlackThenLeads) {
  struct Case {
    bool closing;
    int requested;
    bool quits;
  } cases[] = {{false, SCREEN_TITLE, false}, {true, SCREEN_NONE, true}};
  for (const Case &c : cases) {
    screens_set_table(stand_in_screens(), nullptr);
    if (c.closing) splash_setup_closing();
    splash_enter();
    game_session->flags = 0;
    memset(video.screen_pixels, 0x7F, SCREEN_WIDTH * SCREEN_HEIGHT * video.bytes_per_pixel);
    wait_for_buttons();
    click(LOWER_X, LOWER_Y);
    EXPECT_EQ(screen_requested(), c.requested);
    EXPECT_EQ(quit_set(), c.quits);
    bool black = true;
    for (int i = 0; i < SCREEN_WIDTH * SCREEN_HEIGHT * video.bytes_per_pixel && black; ++i)
      black = video.screen_pixels[i] == 0;
    EXPECT_TRUE(black) << (c.closing ? "closing" : "opening");
    EXPECT_TRUE(queued_commands().empty());
  }
}

}  // namespace
