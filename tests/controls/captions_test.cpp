// The caption clock, pulsing, skipping, the chime, the hidden key sequence's
// effect, and what the overlays queue, driven by key and mouse snapshots.
#include "game/controls/captions.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/audio/sound.h"
#include "game/base/text.h"
#include "game/controls/button.h"
#include "game/images/font.h"
#include "game/input/input.h"
#include "tests/base/queued_commands.h"
#include "tests/input/fake_input.h"

namespace {

std::vector<int> sounds;

class CaptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_input = FakeInput();
    input_set_device(&FAKE_INPUT_DEVICE);
    ASSERT_EQ(input_init(), 1);
    sounds.clear();
    controls_set_sound_player([](int id) { sounds.push_back(id); });
    ASSERT_EQ(captions_init(), 1);
    render_queue_reset();
  }
  void TearDown() override {
    captions_free();
    render_queue_reset();
    controls_set_sound_player(nullptr);
    input_free();
    input_set_device(nullptr);
  }
  void add(int start, const char *text = "Hint") {
    HintCaption *caption = caption_create();
    ASSERT_NE(caption, nullptr);
    ASSERT_GE(text_copy(&caption->text, text), 0);
    caption->start = start;
    ASSERT_EQ(captions_add(caption), 1);
  }
  // One tick of the input step with nothing new pressed.
  void idle(int ticks = 1) {
    for (int i = 0; i < ticks; i++) {
      memset(fake_input.keys, 0, sizeof(fake_input.keys));
      fake_input.buttons = 0;
      input_poll();
      sequences += captions_step();
    }
  }
  // One tick in which a key goes down (and is let go in the next idle tick).
  void press_key(int key) {
    memset(fake_input.keys, 0, sizeof(fake_input.keys));
    fake_input.keys[key] = 1;
    input_poll();
    sequences += captions_step();
  }
  void click() {
    memset(fake_input.keys, 0, sizeof(fake_input.keys));
    fake_input.buttons = SDL_BUTTON(1);
    input_poll();
    sequences += captions_step();
  }
  int sequences = 0;  // ticks in which the hidden key sequence was completed

  // The start values of the captions drawn by the overlays now.
  std::vector<int> shown() {
    render_queue_reset();
    overlays_draw();
    std::vector<int> frames;
    for (const FillCommand &frame : queued_records<FillCommand>(CMD_FRAME))
      frames.push_back(frame.x + 2);  // each test caption's x is its start
    return frames;
  }
  void add_at_own_x(int start) {
    HintCaption *caption = caption_create();
    text_copy(&caption->text, "Hint");
    caption->start = start;
    caption->x = start;
    captions_add(caption);
  }
};

TEST_F(CaptionsTest, CreateSetsColourAndStep) {
  HintCaption *caption = caption_create();
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->red, 255);
  EXPECT_EQ(caption->green, 255);
  EXPECT_EQ(caption->blue, 255);
  EXPECT_EQ(caption->colour_step, -4);
  EXPECT_EQ(caption->text, nullptr);
  EXPECT_EQ(caption->line_count, 0);
  EXPECT_EQ(caption->start, 0);
  caption_free(caption);
}

TEST_F(CaptionsTest, KeysAndClicksInTheFirstTenTicksAreIgnored) {
  add(0);
  add(100);
  captions_start();
  idle(2);
  for (int tick = 3; tick <= 10; tick++) {
    if (tick % 2)
      press_key(SDLK_SPACE);
    else
      click();
    EXPECT_EQ(captions_clock(), tick);
  }
  EXPECT_TRUE(captions_running());
  idle();
  press_key(SDLK_SPACE);  // clock 12
  EXPECT_EQ(captions_clock(), 100);
}

TEST_F(CaptionsTest, SkipJumpsToTheNextStartThenEnds) {
  add(0);
  add(100);
  add(150);
  captions_start();
  idle(19);
  click();  // at clock 20
  EXPECT_EQ(captions_clock(), 100);
  idle();
  press_key(SDLK_a);  // at 102: the next start is 150
  EXPECT_EQ(captions_clock(), 150);
  idle(9);
  EXPECT_TRUE(captions_running());
  click();  // at 160: every caption has come up
  EXPECT_FALSE(captions_running());
  EXPECT_EQ(captions_clock(), 160);
  // Stopped, the clock stands still and nothing is drawn.
  idle(5);
  EXPECT_EQ(captions_clock(), 160);
  EXPECT_TRUE(shown().empty());
}

TEST_F(CaptionsTest, SkipInTheTickACaptionComesUpStaysOnIt) {
  add(0);
  add(50);
  add(150);
  captions_start();
  idle(49);
  click();  // clock 50: the caption at 50 came up in this very tick
  EXPECT_EQ(captions_clock(), 50);
  idle();
  click();
  EXPECT_EQ(captions_clock(), 150);
}

TEST_F(CaptionsTest, HeldKeySkipsOnlyOnce) {
  add(0);
  add(100);
  add(200);
  captions_start();
  idle(20);
  for (int i = 0; i < 5; i++) {
    memset(fake_input.keys, 0, sizeof(fake_input.keys));
    fake_input.keys[SDLK_RETURN] = 1;
    input_poll();
    captions_step();
  }
  EXPECT_EQ(captions_clock(), 104);
}

TEST_F(CaptionsTest, ChimeOneTickAfterEachCaptionComesUpAlsoAfterAJump) {
  add(0);
  add(100);
  captions_start();
  idle();  // clock 1
  EXPECT_EQ(sounds, std::vector<int>{SOUND_SCORE_SHOW});
  idle(18);
  click();  // clock 20 -> 100: the caption comes up now, its chime next tick
  EXPECT_EQ(sounds.size(), 1u);
  idle();
  EXPECT_EQ(sounds, (std::vector<int>{SOUND_SCORE_SHOW, SOUND_SCORE_SHOW}));
  idle(200);
  EXPECT_EQ(sounds.size(), 2u);
}

TEST_F(CaptionsTest, TwoCaptionsWithOneStartComeUpTogether) {
  add_at_own_x(0);
  add_at_own_x(60);
  add_at_own_x(60);
  captions_start();
  idle(59);
  EXPECT_EQ(shown(), std::vector<int>{0});
  idle();
  EXPECT_EQ(shown(), (std::vector<int>{0, 60, 60}));
  idle();
  EXPECT_EQ(sounds.size(), 3u);

  // A jump to a shared start shows both at once.
  captions_clear();
  add_at_own_x(0);
  add_at_own_x(60);
  add_at_own_x(60);
  captions_start();
  idle(19);
  click();
  EXPECT_EQ(captions_clock(), 60);
  EXPECT_EQ(shown(), (std::vector<int>{0, 60, 60}));
}

TEST_F(CaptionsTest, PulseSwingsBetween255And183ThenFreezesAfter100Ticks) {
  HintCaption *caption = caption_create();
  text_copy(&caption->text, "Hint");
  captions_add(caption);  // the list owns it; the pointer stays valid
  captions_start();
  std::vector<int> reds;
  for (int tick = 1; tick <= 99; tick++) {
    idle();
    EXPECT_EQ(caption->red, caption->green);
    EXPECT_EQ(caption->green, caption->blue);
    EXPECT_FALSE(caption->frozen);
    reds.push_back(caption->red);
  }
  EXPECT_EQ(reds[0], 251);
  EXPECT_EQ(*std::min_element(reds.begin(), reds.end()), 183);
  EXPECT_EQ(*std::max_element(reds.begin(), reds.end()), 255);
  // A full swing, 255 down to 183 and back, takes 36 ticks.
  EXPECT_EQ(reds[17], 183);
  EXPECT_EQ(reds[35], 255);
  EXPECT_EQ(reds[71], 255);
  EXPECT_NE(reds[98], 255);
  idle();  // clock 100: frozen white from now on
  for (int tick = 0; tick < 50; tick++) {
    EXPECT_TRUE(caption->frozen);
    EXPECT_EQ(caption->red, 255);
    EXPECT_EQ(caption->blue, 255);
    EXPECT_EQ(caption->colour_step, -4);
    idle();
  }
}

TEST_F(CaptionsTest, OverlaysQueueFrameAndPointerLines) {
  HintCaption *caption = caption_create();
  text_copy(&caption->text, "Hint");
  caption->x = 100;
  caption->y = 200;
  caption->line_count = 2;
  const int lines[2][4] = {{90, 210, 40, 300}, {150, 180, 150, 120}};
  for (int i = 0; i < 2; i++) {
    caption->line_x1[i] = lines[i][0];
    caption->line_y1[i] = lines[i][1];
    caption->line_x2[i] = lines[i][2];
    caption->line_y2[i] = lines[i][3];
  }
  captions_add(caption);
  // Not running: nothing but the cursor (hidden here) is drawn.
  render_queue_reset();
  overlays_draw();
  EXPECT_TRUE(queued_commands().empty());

  captions_start();
  idle();
  render_queue_reset();
  overlays_draw();
  int width = 0, height = 0, top = 0;
  text_measure("Hint", &width, &height, &top);
  auto frames = queued_records<FillCommand>(CMD_FRAME);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].x, 98);
  EXPECT_EQ(frames[0].y, 200 - height - 2);
  EXPECT_EQ(frames[0].w, width + 4);
  EXPECT_EQ(frames[0].h, height + top + 4);
  EXPECT_EQ(frames[0].colour[0], 255);
  EXPECT_EQ(frames[0].colour[1], 255);
  EXPECT_EQ(frames[0].colour[2], 255);
  EXPECT_EQ(frames[0].mark_dirty, 0);

  auto drawn = queued_records<LineCommand>(CMD_LINE);
  // The text wipes its own box next frame too; the lines' wipes come last.
  auto wipes = queued_records<RectCommand>(CMD_RESTORE, true);
  ASSERT_EQ(drawn.size(), 2u);
  ASSERT_GE(wipes.size(), 2u);
  wipes.erase(wipes.begin(), wipes.end() - 2);
  const RectCommand boxes[2] = {{40, 210, 51, 91}, {150, 120, 1, 61}};
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(drawn[i].x0, lines[i][0]);
    EXPECT_EQ(drawn[i].y1, lines[i][3]);
    EXPECT_EQ(drawn[i].colour[0], 0);
    EXPECT_EQ(drawn[i].colour[1], 0);
    EXPECT_EQ(drawn[i].colour[2], 128);
    EXPECT_EQ(drawn[i].mark_dirty, 1);
    EXPECT_EQ(wipes[i].x, boxes[i].x);
    EXPECT_EQ(wipes[i].y, boxes[i].y);
    EXPECT_EQ(wipes[i].w, boxes[i].w);
    EXPECT_EQ(wipes[i].h, boxes[i].h);
  }
}

TEST_F(CaptionsTest, LineCountOutOfRangeDrawsAtMostThree) {
  for (int count : {-5, 4, 1000}) {
    captions_clear();
    HintCaption *caption = caption_create();
    text_copy(&caption->text, "x");
    caption->line_count = count;
    captions_add(caption);
    captions_start();
    idle();
    render_queue_reset();
    overlays_draw();
    EXPECT_EQ(queued_records<LineCommand>(CMD_LINE).size(), count < 0 ? 0u : 3u) << count;
  }
}

TEST_F(CaptionsTest, ClearStopAndRestart) {
  add(0);
  add(300);
  captions_start();
  idle(40);
  captions_stop();
  EXPECT_FALSE(captions_running());
  idle(10);
  EXPECT_EQ(captions_clock(), 40);
  captions_start();  // the clock goes on from where it stands
  idle();
  EXPECT_EQ(captions_clock(), 41);
  captions_clear();
  EXPECT_FALSE(captions_running());
  EXPECT_EQ(captions_clock(), 0);
  // The latest start went back to 0 with the list: a skip now ends at once.
  add(0);
  captions_start();
  idle(11);
  click();
  EXPECT_FALSE(captions_running());
}

TEST_F(CaptionsTest, HiddenKeySequenceIsWatchedEveryTick) {
  auto type = [&](const std::string &keys) {
    for (char c : keys) {
      press_key(c);
      idle();
    }
  };
  // Captions not running: the sequence is watched all the same.
  type("tqzvkrowdnx");
  EXPECT_EQ(sequences, 1);
  EXPECT_EQ(sounds, std::vector<int>{SOUND_PIECE_DISAPPEAR});
  // While captions run, too.
  add(0);
  add(1000);
  captions_start();
  type("tqzvkrowdnx");
  EXPECT_EQ(sequences, 2);
  // captions_init starts the sequence over.
  type("tqzvk");
  captions_init();
  type("rowdnx");
  EXPECT_EQ(sequences, 2);
}

TEST_F(CaptionsTest, AddingNoneAndFreeingTwiceAreHarmless) {
  EXPECT_EQ(captions_add(nullptr), -1);
  captions_free();
  captions_free();
  captions_step();
  overlays_draw();
  EXPECT_FALSE(captions_running());
  HintCaption *caption = caption_create();
  EXPECT_EQ(captions_add(caption), -1);  // no list: the caption is freed
}

}  // namespace
