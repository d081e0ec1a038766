// The screen manager: calling order, switching and the full-redraw rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/display/draw.h"
#include "game/display/render_queue.h"
#include "game/display/video.h"
#include "game/shell/screen.h"

namespace {

// Every handler call, as "<screen>.<handler>", in order.
std::vector<std::string> calls;
// Id of the screen whose load reports failure; -1 matches no screen, so every load succeeds.
int failing_load = -1;
std::vector<int> requests_from_input;  // what the next input handler requests

// The handlers are plain function pointers that receive no screen id, so the id is a template
// argument and each screen gets its own set of functions.
template <int ID>
struct Recorder {
  static void note(const char *what) { calls.push_back(std::to_string(ID) + "." + what); }
  static int load() {
    note("load");
    return ID == failing_load ? -1 : 1;
  }
  static void unload() { note("unload"); }
  static void input() {
    note("input");
    for (int id : requests_from_input) screen_request(id);
    // Cleared after use, so a list of requests acts in one tick only and later ticks run without
    // any.
    requests_from_input.clear();
  }
  static void draw() { note("draw"); }
  static void tick() { note("tick"); }
  static void post() { note("post"); }
  static void enter() {
    note("enter");
    // Adds the current screen to the entry just noted, which shows whether the manager changes it
    // before or after calling the handler.
    calls.back() += " current " + std::to_string(screen_current());
  }
  static void leave() {
    note("leave");
    calls.back() += " current " + std::to_string(screen_current());
  }
  static constexpr Screen row() { return {load, unload, input, draw, tick, post, enter, leave}; }
};

// Row 1, the title screen, leaves out unload, tick and post, so the tests also cover the skipping
// of null handlers.
const Screen TABLE[SCREEN_COUNT] = {
    Recorder<0>::row(), {Recorder<1>::load, nullptr, Recorder<1>::input, Recorder<1>::draw, nullptr, nullptr,
                          Recorder<1>::enter, Recorder<1>::leave},
    Recorder<2>::row(), Recorder<3>::row(), Recorder<4>::row(), Recorder<5>::row(), Recorder<6>::row(),
};

const ScreenServices SERVICES = {
    [] { calls.push_back("poll"); },        [] { calls.push_back("captions"); },
    [] { calls.push_back("overlays"); },    [] { calls.push_back("captions_stop"); },
    [] { calls.push_back("sound_update"); },
};

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recorder's variables are global and would otherwise carry calls, failures and requests
    // over from the test before.
    calls.clear();
    failing_load = -1;
    requests_from_input.clear();
    ASSERT_EQ(video_init_memory(32), 1);
    ASSERT_EQ(draw_select_primitives(), 1);
    screens_set_table(TABLE, &SERVICES);
  }
  void TearDown() override {
    video_shutdown();
    render_queue_reset();
  }
  // One pass of the loop. The switch comes last, so a request made during input still lets the old
  // screen draw and finish its tick.
  static void tick() {
    screen_tick_step();
    screen_input_step();
    screen_draw_step();
    screen_switch_step();
  }
  // The kinds queued on the frame being built, then forget them as the render thread would.
  static std::vector<int> take_frame() {
    std::vector<int> kinds;
    CommandBuffer &b = render_queue.buffers[render_queue.current.load()];
    // Each command is one kind byte followed by a record whose size depends on that kind, so the
    // walk steps by 1 plus that size. A wrong size would make it read record bytes as kinds.
    for (int at = 0; at < b.used; at += 1 + record_size(b.bytes[at])) kinds.push_back(b.bytes[at]);
    b.used = 0;
    render_queue.render_pending.store(0);
    return kinds;
  }
};

using Calls = std::vector<std::string>;

TEST_F(ScreenTest, LoadingLoadsEveryScreenAndEntersTheSplash) {
  ASSERT_EQ(screens_load_all(), 1);
  // On the first entry the current screen is still -1 while the enter handler runs, unlike a later
  // switch, where it is already the new one.
  EXPECT_EQ(calls, (Calls{"0.load", "1.load", "2.load", "3.load", "4.load", "5.load", "6.load", "6.enter current -1"}));
  EXPECT_EQ(screen_current(), SCREEN_SPLASH);
  EXPECT_EQ(screen_requested(), SCREEN_SPLASH);
  EXPECT_TRUE(screen_redraw_pending());
}

TEST_F(ScreenTest, AFailingLoadStopsTheLoop) {
  failing_load = SCREEN_DIALOG;
  EXPECT_EQ(screens_load_all(), -1);
  EXPECT_EQ(calls, (Calls{"0.load", "1.load", "2.load", "3.load"}));
  EXPECT_EQ(screen_current(), SCREEN_NONE);
  calls.clear();
  screens_unload_all();  // the title screen has no unload: skipped
  // Screens 4 to 6 are unloaded although their load never ran, so an unload handler must cope with
  // that.
  EXPECT_EQ(calls, (Calls{"0.unload", "2.unload", "3.unload", "4.unload", "5.unload", "6.unload"}));
}

TEST_F(ScreenTest, ATickRunsTheStepsInOrderAndARequestSwitchesAtItsEnd) {
  ASSERT_EQ(screens_load_all(), 1);
  tick();
  EXPECT_EQ(take_frame(), (std::vector<int>{CMD_RESTORE}));  // entering the splash
  calls.clear();
  requests_from_input = {SCREEN_STUDY, SCREEN_TITLE};  // the last request wins
  tick();
  EXPECT_TRUE(take_frame().empty());
  // The switch stops the captions, then calls leave with the old screen still current and enter
  // with the new one already set. The sound update follows even when nothing switches.
  EXPECT_EQ(calls, (Calls{"6.tick", "poll", "6.input", "captions", "6.draw", "overlays", "6.post", "captions_stop",
                          "6.leave current 6", "1.enter current 1", "sound_update"}));
  EXPECT_EQ(screen_current(), SCREEN_TITLE);

  calls.clear();
  tick();  // the title screen has no tick and no post handler
  EXPECT_EQ(calls, (Calls{"poll", "1.input", "captions", "1.draw", "overlays", "sound_update"}));
  // The first frame after a switch starts with a full restore, and only that one.
  EXPECT_EQ(take_frame(), (std::vector<int>{CMD_RESTORE}));
  tick();
  EXPECT_TRUE(take_frame().empty());
}

TEST_F(ScreenTest, AnEmptyRowIsNeverEnteredAndKeepsTheEarlierRequest) {
  // Only the title and splash rows are filled; loading must pass over the empty ones without
  // failing.
  const Screen table[SCREEN_COUNT] = {{}, Recorder<1>::row(), {}, {}, {}, {}, Recorder<6>::row()};
  screens_set_table(table, &SERVICES);
  ASSERT_EQ(screens_load_all(), 1);
  calls.clear();
  requests_from_input = {SCREEN_PLAY};
  tick();
  EXPECT_EQ(screen_current(), SCREEN_SPLASH);  // still the splash, still ticking
  EXPECT_EQ(calls, (Calls{"6.tick", "poll", "6.input", "captions", "6.draw", "overlays", "6.post", "sound_update"}));
  // A valid request followed in the same tick by requests that cannot be met stands.
  requests_from_input = {SCREEN_TITLE, SCREEN_STUDY, SCREEN_COUNT, -1};
  // The study row is empty and the last two ids lie outside the table, so none of them may
  // overwrite the earlier title request.
  tick();
  EXPECT_EQ(screen_current(), SCREEN_TITLE);
}

TEST_F(ScreenTest, RequestingTheCurrentScreenChangesNothing) {
  ASSERT_EQ(screens_load_all(), 1);
  tick();
  take_frame();
  calls.clear();
  requests_from_input = {SCREEN_SPLASH};
  tick();
  EXPECT_EQ(calls, (Calls{"6.tick", "poll", "6.input", "captions", "6.draw", "overlays", "6.post", "sound_update"}));
  // No leave, enter or full restore happens, so asking again for the screen already shown costs
  // nothing.
  EXPECT_FALSE(screen_redraw_pending());
  EXPECT_TRUE(take_frame().empty());
  // An id outside the table is never entered.
  requests_from_input = {42};
  tick();
  EXPECT_EQ(screen_current(), SCREEN_SPLASH);
}

TEST_F(ScreenTest, ABusyRenderThreadDefersDrawingAndTheRedraw) {
  ASSERT_EQ(screens_load_all(), 1);
  // Marks the render thread as busy. Only the screen's draw and the overlays are skipped; ticking,
  // input, captions, post and sound go on, and the pending redraw waits for a frame that is drawn.
  render_queue.render_idle.store(0);
  calls.clear();
  tick();
  EXPECT_EQ(calls, (Calls{"6.tick", "poll", "6.input", "captions", "6.post", "sound_update"}));
  EXPECT_TRUE(screen_redraw_pending());
  EXPECT_TRUE(take_frame().empty());
  render_queue.render_idle.store(1);
  screen_force_redraw();
  tick();
  EXPECT_FALSE(screen_redraw_pending());
  // The redraw left from entering the splash and the forced one merge into a single restore.
  EXPECT_EQ(take_frame(), (std::vector<int>{CMD_RESTORE}));
}

}  // namespace
