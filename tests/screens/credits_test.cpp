// The credits screen: the heading's flight, wait and rise with the rows
// appearing under it, the skip, the way back, the colour pulse and the
// release data.
#include "game/screens/credits.h"

#include <string>
#include <vector>

#include "game/images/font.h"
#include "game/images/image.h"
#include "game/screens/title.h"
#include "tests/base/queued_commands.h"
#include "tests/screens/screen_env.h"

namespace {

constexpr int ROW_Y[5] = {260, 280, 320, 340, 360};

// The heading picture is taken from the title screen, so title_load has to come before
// credits_load, and the unloading runs in reverse.
class CreditsTest : public ScreenEnv {
 protected:
  void SetUp() override {
    ScreenEnv::SetUp();
    ASSERT_EQ(title_load(), 1);
    ASSERT_EQ(credits_load(), 1);
    credits_enter();
    heading_ = title_heading();
    ASSERT_NE(heading_, nullptr);
  }
  void TearDown() override {
    credits_unload();
    title_unload();
    ScreenEnv::TearDown();
  }
  // One frame: the input is handled first, then the queue is emptied, so the commands that the
  // tests count come from this frame's drawing.
  void tick(bool left = false) {
    poll({}, left);
    credits_input();
    render_queue_reset();
    credits_draw();
  }
  // A press and its release take two ticks, and the second one draws the state that the press led
  // to.
  void click() {
    tick(true);
    tick();
  }
  // Which credit rows this frame shows: a caption's wipe (queued for the next
  // frame) ends at the heading's right edge + 40 and spans the row's baseline.
  std::vector<int> rows_shown() const {
    int right = credits_logo_x() + heading_->width + 40;
    std::vector<int> shown;
    for (int y : ROW_Y)
      for (const RectCommand &wipe : queued_records<RectCommand>(CMD_RESTORE, true))
        if (wipe.x + wipe.w == right && wipe.y < y && y <= wipe.y + wipe.h) {
          shown.push_back(y);
          // One matching wipe is enough, so a row is listed once even if several wipes cover it.
          break;
        }
    return shown;
  }
  int pictures_drawn() const { return static_cast<int>(queued_records<DrawCommand>(CMD_DRAW).size()); }

  Image *heading_ = nullptr;
};

TEST_F(CreditsTest, HeadingFliesWaitsAndRisesWhileRowsAppearLowestFirst) {
  // The flight ends with the heading's lower edge at 500 and the picture centred in a width of
  // 800.
  const int low_y = 500 - heading_->height, x = (800 - heading_->width) / 2;
  int arrived_on = -1;
  for (int t = 1; t <= 30 && arrived_on < 0; ++t) {
    tick();
    if (credits_logo_arrived()) arrived_on = t;
  }
  EXPECT_LE(arrived_on, 26);
  EXPECT_EQ(credits_logo_x(), x);
  EXPECT_EQ(credits_logo_y(), low_y);
  // The tick of arrival is the first of the 40 waiting ones.
  for (int t = arrived_on + 1; t < arrived_on + 39; ++t) {
    tick();
    ASSERT_FALSE(credits_rolled()) << "still waiting at tick " << t;
  }
  tick();
  EXPECT_TRUE(credits_rolled());
  std::vector<int> order;
  for (int t = 0; t < 45; ++t) {
    tick();
    // A row stays visible once it has appeared, so just its first sighting is noted, and the list
    // gives the order of appearance.
    for (int y : rows_shown())
      if (std::find(order.begin(), order.end(), y) == order.end()) order.push_back(y);
    if (!credits_logo_arrived()) {
      EXPECT_EQ(pictures_drawn(), 1) << "only the heading during the rise";
    }
  }
  EXPECT_EQ(order, (std::vector<int>{360, 340, 320, 280, 260}));
  EXPECT_EQ(credits_logo_y(), 100);
  EXPECT_EQ(pictures_drawn(), 1 + 7) << "the heading and the seven closing pictures";
}

TEST_F(CreditsTest, ClickSkipsThenSendsTheHeadingHome) {
  for (int t = 0; t < 5; ++t) tick();
  click();
  EXPECT_TRUE(credits_rolled());
  EXPECT_TRUE(credits_logo_arrived());
  EXPECT_EQ(credits_logo_y(), 100);
  EXPECT_EQ(rows_shown().size(), 5u);
  EXPECT_EQ(pictures_drawn(), 8);

  // The second press starts the way back at once, without waiting for the release. It counts as
  // the first of the ticks below.
  tick(true);
  EXPECT_TRUE(credits_leaving());
  EXPECT_FALSE(credits_rolled());
  int ticks = 1;
  // Each round presses and releases, so it counts two ticks. The limit of 40 ends the loop if the
  // title screen is never requested.
  while (screen_requested() != SCREEN_TITLE && ticks < 40) {
    tick(true);  // ignored on the way back
    tick();
    ticks += 2;
    EXPECT_TRUE(credits_leaving());
    EXPECT_TRUE(rows_shown().empty());
  }
  EXPECT_EQ(screen_requested(), SCREEN_TITLE);
  EXPECT_EQ(credits_logo_x(), 30);
  EXPECT_EQ(credits_logo_y(), 14);
}

TEST_F(CreditsTest, KeyDuringTheRiseFinishesIt) {
  // About 25 ticks of flight and 40 of waiting put the heading some 10 ticks into its rise, which
  // the two assertions below confirm.
  for (int t = 0; t < 25 + 40 + 10; ++t) tick();
  ASSERT_TRUE(credits_rolled());
  ASSERT_FALSE(credits_logo_arrived());
  poll({SDLK_SPACE});
  // Nothing is drawn after the key, so the jump to the final position has to happen in the input
  // step itself.
  credits_input();
  EXPECT_TRUE(credits_logo_arrived());
  EXPECT_EQ(credits_logo_y(), 100);
  EXPECT_FALSE(credits_leaving());
}

TEST_F(CreditsTest, NameColoursPulseInOpposition) {
  struct Case {
    // The first value climbs by 1 per tick from 0 to 128 and falls back over the next 128 ticks,
    // so it repeats after 256. The second is 128 minus the first.
    int ticks, green_a, green_b;
  } cases[] = {{0, 0, 128}, {1, 1, 127}, {128, 128, 0}, {129, 127, 1}, {256, 0, 128}, {257, 1, 127}};
  int done = 0;
  for (const Case &c : cases) {
    // The ticks are counted from the start of the test, not of the case, so the cases have to stay
    // in ascending order.
    for (; done < c.ticks; ++done) tick();
    EXPECT_EQ(credits_green_a(), c.green_a) << c.ticks;
    EXPECT_EQ(credits_green_b(), c.green_b) << c.ticks;
  }
}

TEST_F(CreditsTest, ReleaseDataComesFromTheArchive) {
  char *names = nullptr, *version = nullptr;
  // The expected values are read from the archive itself, so new release data needs no change
  // here. The first two lines of credits.txt are the names.
  ASSERT_GE(archive_read_text(&names, "credits.txt"), 0);
  ASSERT_GE(archive_read_text(&version, "version.txt"), 0);
  std::string all(names);
  std::string first = all.substr(0, all.find('\n'));
  std::string rest = all.substr(all.find('\n') + 1);
  // Cutting at either character also drops the carriage return of a line that ends in both.
  std::string second = rest.substr(0, rest.find_first_of("\r\n"));
  std::string release(version);
  release = release.substr(0, release.find_first_of("\r\n"));
  // The texts were copied into strings above, so the buffers can be freed before the comparisons.
  free(names);
  free(version);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(credits_name(0), first);
  EXPECT_EQ(credits_name(1), second);
  EXPECT_EQ(credits_version(), "Version " + release);
}

}  // namespace
