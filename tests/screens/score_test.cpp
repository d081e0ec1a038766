// The score screen: the reveal's timeline with and without log entries, the
// skip, the way back and its line, where the preview flies, and the mark on
// a completion's new line.
#include "game/screens/score.h"

#include <cstring>

#include "game/base/list.h"
#include "game/images/font.h"
#include "game/images/image.h"
#include "game/puzzle/puzzle_table.h"
#include "game/records/scores.h"
#include "game/screens/title.h"
#include "tests/base/queued_commands.h"
#include "tests/screens/screen_env.h"

namespace {

constexpr int PUZZLE = 0;

class ScoreTest : public ScreenEnv {
 protected:
  void SetUp() override {
    ScreenEnv::SetUp();
    ASSERT_EQ(title_load(), 1);
    ASSERT_EQ(score_load(), 1);
  }
  void TearDown() override {
    score_unload();
    title_unload();
    ScreenEnv::TearDown();
  }
  void open(int puzzle = PUZZLE) {
    score_screen_setup(puzzle);
    score_enter();
  }
  void tick(bool left = false) {
    poll({}, left);
    score_input();
    render_queue_reset();
    score_draw();
  }
  void click() {
    tick(true);
    tick();
  }
  // Ticks until the reveal completes; returns the tick on which it did.
  int reveal_ticks() {
    for (int t = 1; t <= 500; ++t) {
      tick();
      if (score_finished()) return t;
    }
    return -1;
  }
  // Glyph commands starting a text at x (the first letter of each line).
  static int lines_at(int x) {
    int count = 0, last_y = -1000;
    for (const GlyphCommand &glyph : queued_records<GlyphCommand>(CMD_GLYPH))
      if (glyph.x == x && glyph.y != last_y) {
        ++count;
        last_y = glyph.y;
      }
    return count;
  }
};

TEST_F(ScoreTest, PreviewAndNameFlyFromTheirTitlePlaces) {
  Image *preview = title_preview(PUZZLE);
  ASSERT_NE(preview, nullptr);
  int w = preview->width, h = preview->height, tw = 0;
  text_measure(puzzle_name(PUZZLE), &tw, nullptr, nullptr);
  open();
  render_queue_reset();
  score_draw();
  auto draws = queued_records<DrawCommand>(CMD_DRAW);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].image, preview);
  EXPECT_EQ(draws[0].x, 400);
  EXPECT_EQ(draws[0].y, 192 - h / 2);
  for (int i = 0; i < 25; ++i) tick();
  EXPECT_TRUE(score_preview_arrived());
  draws = queued_records<DrawCommand>(CMD_DRAW);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].x, 10);
  EXPECT_EQ(draws[0].y, (600 - h) / 2 - 40);
  EXPECT_EQ(lines_at(10 + w / 2 - tw / 2), 1) << "the name under the preview";
}

// Without log entries the reveal ends after the places' bar: 40 ticks of
// waiting, the labels' 50, the bar's 50 and the pause of 10.
TEST_F(ScoreTest, EmptyLogEndsAfterTheFirstBar) {
  open();
  int steps_seen[20] = {};
  for (int t = 1; t <= 150; ++t) {
    tick();
    if (score_step() < 20) steps_seen[score_step()]++;
    ASSERT_FALSE(score_finished()) << "tick " << t;
  }
  EXPECT_EQ(score_step(), 17);
  EXPECT_EQ(score_reveal_line(), 105);
  EXPECT_EQ(score_bar_height(), 0);
  EXPECT_EQ(steps_seen[12] + steps_seen[13] + steps_seen[14], 0) << "no second bar";
  tick();
  EXPECT_TRUE(score_finished());
  EXPECT_EQ(lines_at(520), 3) << "the three places";
}

TEST_F(ScoreTest, OneLogEntrySweepsForOneTick) {
  scores_record(PUZZLE, "Ann", 200);
  open();
  int reveal_in_14 = -1, ticks_in_14 = 0;
  for (int t = 0; t < 300 && !score_finished(); ++t) {
    tick();
    if (score_step() == 14) {
      ++ticks_in_14;
      reveal_in_14 = score_reveal_line();
    }
  }
  EXPECT_TRUE(score_finished());
  EXPECT_EQ(ticks_in_14, 1);
  EXPECT_EQ(reveal_in_14, 155);
  EXPECT_EQ(score_reveal_line(), 157);
  EXPECT_EQ(lines_at(520), 4) << "three places and the log entry";
}

TEST_F(ScoreTest, RevealTimeGrowsWithTheLog) {
  struct Case {
    int entries, finished_on;
  } cases[] = {{0, 151}, {1, 212}, {2, 221}, {20, 401}};
  for (const Case &c : cases) {
    scores_set_defaults();
    for (int i = 0; i < c.entries; ++i) scores_record(PUZZLE, "Ann", 500);
    open();
    EXPECT_EQ(reveal_ticks(), c.finished_on) << c.entries << " entries";
  }
}

TEST_F(ScoreTest, FirstFortyTicksIgnoreInput) {
  open();
  for (int t = 0; t < 19; ++t) click();
  tick();
  EXPECT_EQ(score_step(), 1);
  tick(true);
  EXPECT_EQ(score_step(), 2) << "the 40th tick moved on to the labels";
  EXPECT_FALSE(score_finished()) << "its click came too early";
  tick();
  click();
  EXPECT_TRUE(score_finished());
}

TEST_F(ScoreTest, ClickShowsEverythingThenTheNextFliesBack) {
  for (int i = 0; i < 20; ++i) scores_record(PUZZLE, "Ann", 400 + i);
  open();
  for (int t = 0; t < 45; ++t) tick();
  click();
  EXPECT_TRUE(score_finished());
  EXPECT_EQ(score_step(), 99);
  EXPECT_EQ(score_reveal_line(), 599);
  EXPECT_EQ(lines_at(520), 23) << "three places and all twenty log entries";
  EXPECT_TRUE(queued_records<ClippedCommand>(CMD_DRAW_CLIPPED).empty()) << "no bar after the skip";

  tick(true);
  EXPECT_TRUE(score_leaving());
  EXPECT_EQ(lines_at(520), 0) << "only the preview and the name on the way back";
  int ticks = 1;
  while (screen_requested() != SCREEN_TITLE && ticks < 100) {
    tick(true);  // clicks on the way back change nothing
    tick();
    ticks += 2;
  }
  EXPECT_EQ(screen_requested(), SCREEN_TITLE);
  EXPECT_GE(ticks, 20);
  EXPECT_TRUE(score_preview_arrived());
  EXPECT_EQ(queued_records<DrawCommand>(CMD_DRAW)[0].x, 400);
}

// A table opened by a completion marks the child's own new line (the newest,
// first in the log) behind its text; opened from the title it marks nothing.
TEST_F(ScoreTest, CompletionMarksTheNewLogLine) {
  scores_record(PUZZLE, "Ann", 300);
  scores_record(PUZZLE, "Bo", 200);
  for (bool completion : {true, false}) {
    SCOPED_TRACE(completion ? "after a completion" : "from the title");
    score_screen_setup(PUZZLE);
    if (completion) score_mark_newest();
    score_enter();
    ASSERT_GT(reveal_ticks(), 0);
    tick();
    std::vector<FillCommand> bands = queued_records<FillCommand>(CMD_FILL);
    std::vector<FillCommand> rims = queued_records<FillCommand>(CMD_FRAME);
    if (!completion) {
      EXPECT_TRUE(bands.empty());
      EXPECT_TRUE(rims.empty());
      continue;
    }
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(rims.size(), 2u);
    // The band holds the first log line's glyphs, "Bo", and no other line's.
    int inside = 0, outside = 0;
    for (const GlyphCommand &g : queued_records<GlyphCommand>(CMD_GLYPH)) {
      if (g.x < 520 || g.x > 560 || g.y < 150) continue;
      bool in = g.y >= bands[0].y && g.y < bands[0].y + bands[0].h;
      (in ? inside : outside) += 1;
    }
    EXPECT_EQ(inside, 2) << "B, o";
    EXPECT_EQ(outside, 3) << "A, n, n";
  }
}

TEST_F(ScoreTest, TheWayBackIsWrittenOnceClicksAreTaken) {
  open();
  auto go_on_glyphs = [] {
    int count = 0;
    for (const GlyphCommand &g : queued_records<GlyphCommand>(CMD_GLYPH)) count += g.y > 570;
    return count;
  };
  tick();
  EXPECT_EQ(go_on_glyphs(), 0) << "clicks are not taken yet";
  ASSERT_GT(reveal_ticks(), 0);
  EXPECT_EQ(go_on_glyphs(), int(std::strlen("Click to go on"))) << "one glyph per character, spaces too";
}

TEST_F(ScoreTest, TimesShowAsMinutesAndSeconds) {
  scores_record(PUZZLE, "Ann", 75);
  scores_record(PUZZLE, "Bo", 5);
  open();
  for (int t = 0; t < 45; ++t) tick();
  click();
  // Places, master time and log in drawing order, all ending at x = 792.
  std::string times;
  for (const GlyphCommand &glyph : queued_records<GlyphCommand>(CMD_GLYPH))
    if (glyph.x >= 700 && glyph.x < 800) {
      times += static_cast<char>(glyph.character);
      EXPECT_LE(glyph.x + font_get()->glyphs[glyph.character].width, 792) << glyph.character;
    }
  EXPECT_EQ(times, "0:051:152:306:000:051:15");
}

}  // namespace
