// The hand-over between the main thread and the render thread.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>

#include "game/display/render_thread.h"
#include "tests/display/display_fixture.h"

namespace {

// Runs the real render thread against the display fixture. Tests queue records under frame_mutex,
// wait until the thread has presented them, and read pixels under screen_mutex. The thread gets a
// pointer to flags, where 0 lets it run and 1 makes it quit, so it must be joined before the
// fixture goes away.
class RenderThreadTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    flags.store(0);
    thread = SDL_CreateThread(render_thread, &flags);
    ASSERT_NE(thread, nullptr);
    // Without this wait a test could queue or pause before the thread has started.
    wait_until([] { return render_running.load() == 1; });
  }
  void TearDown() override {
    flags.store(1);
    // Joined before DisplayTest::TearDown, so the thread is no longer running when the display is
    // taken down.
    SDL_WaitThread(thread, nullptr);
    EXPECT_EQ(render_running.load(), 0);
    DisplayTest::TearDown();
  }
  // The main thread's draw step: queue only while the render thread is idle.
  bool queue_frame(int kind, const void *record) {
    SDL_mutexP(video.frame_mutex);
    bool idle = render_queue.render_idle.load() == 1;
    // Checked and queued under one lock, so the idle state cannot change in between. When the
    // thread is busy nothing is queued and the caller gets false.
    if (idle) render_queue_add(kind, record);
    SDL_mutexV(video.frame_mutex);
    return idle;
  }
  template <class F>
  static void wait_until(F done) {
    // Gives up after 5000 polls of at least 1 ms each. The assertion then fails the test but
    // returns only from this helper, so the caller carries on.
    for (int i = 0; i < 5000 && !done(); i++) SDL_Delay(1);
    ASSERT_TRUE(done());
  }
  static bool presented() {
    SDL_mutexP(video.frame_mutex);
    // Both values are read under one lock: nothing pending alone could also mean a frame was taken
    // but is still being drawn.
    bool done = render_queue.render_pending.load() == 0 && render_queue.render_idle.load() == 1;
    SDL_mutexV(video.frame_mutex);
    return done;
  }
  Rgb locked_screen_at(int x, int y) {
    SDL_mutexP(video.screen_mutex);
    Rgb c = screen_at(x, y);
    SDL_mutexV(video.screen_mutex);
    return c;
  }

  std::atomic<uint32_t> flags{0};
  SDL_Thread *thread = nullptr;
};

TEST_P(RenderThreadTest, QueuedFramesReachTheScreenInOrder) {
  const Rgb red = stored({255, 0, 0}), blue = stored({0, 0, 255});
  for (int frame = 0; frame < 200; frame++) {
    FillCommand fill = {frame % 700, 10, 20, 20, {255, 0, 0, 0}, 1};
    FillCommand over = {frame % 700 + 10, 10, 10, 20, {0, 0, 255, 0}, 1};
    SDL_mutexP(video.frame_mutex);
    // A frame is skipped while the thread is busy, so not all 200 need to be drawn.
    if (render_queue.render_idle.load() == 1) {
      render_queue_add(CMD_FILL, &fill);
      render_queue_add(CMD_FILL, &over);
    }
    SDL_mutexV(video.frame_mutex);
    SDL_Delay(1);
  }
  wait_until(presented);
  // Frame 199 paints columns 199-208 red and 209-218 blue. The checks at 199 and 214 also hold if
  // the last frame drawn was any from 195 on.
  EXPECT_EQ(locked_screen_at(199 % 700, 15), red);
  EXPECT_EQ(locked_screen_at(199 % 700 + 15, 15), blue);
}

TEST_P(RenderThreadTest, PauseHandsOverTheScreenAfterBothBuffersAreTaken) {
  FillCommand now = {0, 0, 10, 10, {0, 255, 0, 0}, 1};
  FillCommand next = {20, 0, 10, 10, {255, 255, 0, 0}, 1};
  SDL_mutexP(video.frame_mutex);
  render_queue_add(CMD_FILL, &now);
  // Queued under the same lock as the first fill, so the thread cannot take one before the other
  // is in place.
  render_queue_add_next(CMD_FILL, &next);
  SDL_mutexV(video.frame_mutex);
  render_pause(2);
  // Paused: the main thread holds screen_mutex and may draw directly.
  EXPECT_EQ(render_queue.render_pending.load(), 0);
  const uint8_t white[3] = {255, 255, 255};
  draw_fill(40, 0, 10, 10, white);
  dirty_rect_add(40, 0, 10, 10);
  dirty_rects_flush();
  render_resume();
  wait_until(presented);
  // Gives the resumed thread time to run, so the checks also show that nothing drawn before or
  // during the pause is lost.
  SDL_Delay(20);
  EXPECT_EQ(locked_screen_at(5, 5), stored({0, 255, 0}));
  EXPECT_EQ(locked_screen_at(25, 5), stored({255, 255, 0}));
  EXPECT_EQ(locked_screen_at(45, 5), stored({255, 255, 255}));
}

// The screen is scribbled on behind the thread's back (nothing in the game
// does that) to see whether a frame was run.
TEST_P(RenderThreadTest, TheSameStillFrameIsNotRunTwiceUntilAPause) {
  const Rgb red = stored({255, 0, 0}), white = stored({255, 255, 255});
  const FillCommand frame = {0, 0, 10, 10, {255, 0, 0, 0}, 1};
  const FillCommand other = {0, 0, 10, 10, {255, 0, 0, 0}, 0};
  // Queues one frame, reads the pixel it should paint, then whitens the area. Red therefore means
  // the frame was run, and white that it was skipped.
  auto run = [&](const FillCommand &fill) {
    for (int i = 0; i < 5000 && !queue_frame(CMD_FILL, &fill); i++) SDL_Delay(1);
    wait_until(presented);
    Rgb shown = locked_screen_at(5, 5);
    SDL_mutexP(video.screen_mutex);
    draw_fill(0, 0, 10, 10, std::array<uint8_t, 3>{255, 255, 255}.data());
    SDL_mutexV(video.screen_mutex);
    return shown;
  };
  EXPECT_EQ(run(frame), red);
  EXPECT_EQ(run(frame), white) << "the same frame again is not run";
  // This frame differs from the last only in its final field and paints the same red, so the
  // comparison is of the commands, not of the picture.
  EXPECT_EQ(run(other), red) << "another frame is";
  render_pause(1);  // hands the screen over: what was run is forgotten
  render_resume();
  EXPECT_EQ(run(other), red);
}

TEST_P(RenderThreadTest, QuitEndsTheThreadAndLaterFramesAreNeverRun) {
  flags.store(1);
  SDL_WaitThread(thread, nullptr);
  // SDL_WaitThread has used up the old handle, and waiting on it again is not allowed.
  thread = SDL_CreateThread([](void *) { return 0; }, nullptr);  // for TearDown to wait on
  EXPECT_EQ(render_running.load(), 0);
  FillCommand late = {0, 0, 10, 10, {255, 0, 0, 0}, 1};
  queue_frame(CMD_FILL, &late);
  SDL_Delay(20);
  // Read without screen_mutex, as no render thread is left to draw.
  EXPECT_EQ(screen_at(5, 5), (Rgb{0, 0, 0}));
  render_pause(2);  // nothing to wait for without a thread
  render_resume();
}

INSTANTIATE_TEST_SUITE_P(Depths, RenderThreadTest, ::testing::Values(16, 32), depth_name);

}  // namespace
