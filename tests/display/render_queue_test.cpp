// The command buffers and the dirty-rectangle list.
#include <gtest/gtest.h>

#include <climits>

#include "tests/display/display_fixture.h"

namespace {

using Rects = std::vector<DirtyRect>;

// Fixture for tests that work directly on the global dirty_list. Every test starts with a count of
// 0 and frees the list afterwards, so no entries carry over between tests.
class DirtyRectTest : public ::testing::Test {
 protected:
  void SetUp() override { dirty_list.count = 0; }
  void TearDown() override { dirty_rects_free(); }
  // Copies just the first count entries, so whatever lies beyond them in the array never takes
  // part in a comparison. A count of 0 gives an empty vector.
  static Rects list() { return Rects(dirty_list.rects, dirty_list.rects + dirty_list.count); }
};

// The edges are not treated alike. An area whose right or bottom edge lands exactly on 0 is kept
// with size 0, while one that starts at 800 or 600 is dropped. An area given with zero size inside
// the screen is kept too.
TEST_F(DirtyRectTest, AreasAreClippedToTheScreen) {
  struct Case {
    int x, y, w, h;
    Rects out;
  } cases[] = {
      {-50, 0, 40, 10, {}},
      {-50, 0, 60, 10, {{0, 0, 10, 10}}},
      {790, 590, 50, 50, {{790, 590, 10, 10}}},
      {0, -20, 10, 20, {{0, 0, 10, 0}}},  // bottom edge exactly at 0 survives with h 0
      {800, 0, 10, 10, {}},
      {0, 600, 10, 10, {}},
      {100, 100, 0, 0, {{100, 100, 0, 0}}},
      {-10, -10, 900, 700, {{0, 0, 800, 600}}},
      {100, 100, -5, 10, {}},  // a negative size describes no area
      {INT_MAX, 0, INT_MAX, 10, {}},  // extreme values clip without overflowing
      {-5, -5, INT_MAX, INT_MAX, {{0, 0, 800, 600}}},
  };
  for (const Case &c : cases) {
    // Emptied for every case, because an entry left from the last one could merge with or swallow
    // the new area.
    dirty_list.count = 0;
    // For {-50, 0, 60, 10} the right edge is -50 + 60 = 10, so x becomes 0 and the width 10. With
    // width 40 the right edge is -10 and nothing is added.
    dirty_rect_add(c.x, c.y, c.w, c.h);
    EXPECT_EQ(list(), c.out) << c.x << ", " << c.y << ", " << c.w << ", " << c.h;
  }
}

// Two conditions must both hold for a merge: the areas share pixels, and x, y, width and height
// each differ by at most 10. Areas 20 apart in x overlap by 30 columns and still stay separate,
// while the touching pair is within the limit but shares no pixel. An area that lies wholly inside
// another is absorbed whatever the difference in size.
TEST_F(DirtyRectTest, OnlyNearDuplicatesMerge) {
  struct Add {
    int x, y, w, h;
  };
  struct Case {
    const char *name;
    std::vector<Add> adds;
    Rects out;
  } cases[] = {
      {"near duplicate grows to the union", {{100, 100, 50, 50}, {104, 103, 52, 49}}, {{100, 100, 56, 52}}},
      {"x differs by 20: both kept", {{100, 100, 50, 50}, {120, 100, 50, 50}}, {{100, 100, 50, 50}, {120, 100, 50, 50}}},
      // The limit: a difference of 10 in any one of x, y, width or height still merges, 11 does not.
      {"x differs by 10", {{100, 100, 50, 50}, {110, 100, 50, 50}}, {{100, 100, 60, 50}}},
      {"x differs by 11", {{100, 100, 50, 50}, {111, 100, 50, 50}}, {{100, 100, 50, 50}, {111, 100, 50, 50}}},
      {"y differs by 10", {{100, 100, 50, 50}, {100, 90, 50, 50}}, {{100, 90, 50, 60}}},
      {"y differs by 11", {{100, 100, 50, 50}, {100, 89, 50, 50}}, {{100, 100, 50, 50}, {100, 89, 50, 50}}},
      {"width differs by 10", {{100, 100, 50, 50}, {101, 100, 60, 50}}, {{100, 100, 61, 50}}},
      {"width differs by 11", {{100, 100, 50, 50}, {101, 100, 61, 50}}, {{100, 100, 50, 50}, {101, 100, 61, 50}}},
      {"height differs by 10", {{100, 100, 50, 50}, {100, 101, 50, 60}}, {{100, 100, 50, 61}}},
      {"height differs by 11", {{100, 100, 50, 50}, {100, 101, 50, 61}}, {{100, 100, 50, 50}, {100, 101, 50, 61}}},
      {"the same area twice", {{5, 5, 10, 10}, {5, 5, 10, 10}}, {{5, 5, 10, 10}}},
      {"inside an entry adds nothing", {{0, 0, 100, 100}, {10, 10, 5, 5}}, {{0, 0, 100, 100}}},
      {"touching without sharing a pixel", {{0, 0, 10, 10}, {10, 0, 10, 10}}, {{0, 0, 10, 10}, {10, 0, 10, 10}}},
      {"the full screen swallows everything",
       {{1, 1, 5, 5}, {300, 300, 20, 20}, {700, 10, 30, 30}, {0, 0, 800, 600}, {40, 40, 10, 10}},
       {{0, 0, 800, 600}}},
      {"a merge, then an area holding the union takes its place",
       {{100, 100, 20, 20}, {150, 150, 4, 4}, {105, 105, 20, 20}, {100, 100, 30, 30}},
       {{150, 150, 4, 4}, {100, 100, 30, 30}}},
      {"only the overlapping entry takes part",
       {{0, 0, 60, 60}, {100, 100, 20, 20}, {95, 95, 20, 20}},
       {{0, 0, 60, 60}, {95, 95, 25, 25}}},
  };
  for (const Case &c : cases) {
    dirty_list.count = 0;
    // The order of the adds matters, since each one is checked against what the list holds by
    // then. In the near-duplicate case columns 100-149 and 104-155 give x 100 and width 56, and
    // rows 100-149 and 103-151 give height 52.
    for (const Add &a : c.adds) dirty_rect_add(a.x, a.y, a.w, a.h);
    EXPECT_EQ(list(), c.out) << c.name;
  }
}

// An update carries only what the window does not show yet.
class ShownAreaTest : public DisplayTest {};

// The steps build on each other: what one call of dirty_rects_keep_changed lets through counts as
// shown for the next, so their order cannot be changed.
TEST_P(ShownAreaTest, OnlyChangedRowsOfListedAreasAreSent) {
  const uint8_t red[3] = {255, 0, 0}, white[3] = {255, 255, 255};
  draw_fill(100, 100, 50, 50, red);
  dirty_rect_add(100, 100, 50, 50);
  dirty_rect_add(400, 300, 40, 40);  // still black, like the new window
  dirty_rects_keep_changed();
  EXPECT_EQ(dirty(), (Rects{{100, 100, 50, 50}}));

  // Empties only the list. The record of what the window shows stays, and the next check depends
  // on it.
  dirty_list.count = 0;
  draw_restore(100, 100, 50, 50);
  draw_fill(100, 100, 50, 50, red);  // wiped and drawn again the same
  dirty_rect_add(100, 100, 50, 50);
  dirty_rects_keep_changed();
  EXPECT_EQ(dirty(), Rects{});

  draw_fill(120, 130, 5, 2, white);  // two rows change inside a larger area
  // Trimming is by whole rows: rows 130 and 131 differ, so y and height shrink to them, but x 90
  // and width 100 stay as listed although only columns 120-124 changed. The list was already empty
  // here, so it needs no reset.
  dirty_rect_add(90, 90, 100, 100);
  dirty_rects_keep_changed();
  EXPECT_EQ(dirty(), (Rects{{90, 130, 100, 2}}));

  dirty_list.count = 0;
  const uint8_t blue[3] = {0, 0, 255};
  draw_fill(400, 300, 40, 40, blue);
  // The blue square was never listed or sent, yet it counts as shown from here on, which is why
  // listing it next leaves nothing to send.
  dirty_rects_window_shows_frame();  // a new video mode, showing the whole frame
  dirty_rect_add(100, 100, 50, 50);
  dirty_rect_add(400, 300, 40, 40);
  dirty_rects_keep_changed();
  EXPECT_EQ(dirty(), Rects{});
  // Red over the blue that was taken as shown is a real change, which proves that comparing goes
  // on after the reset.
  draw_fill(400, 300, 40, 40, red);
  dirty_rect_add(400, 300, 40, 40);
  dirty_rects_keep_changed();
  EXPECT_EQ(dirty(), (Rects{{400, 300, 40, 40}}));
}

INSTANTIATE_TEST_SUITE_P(Depths, ShownAreaTest, ::testing::Values(16, 32), depth_name);

TEST_F(DirtyRectTest, CloseAreasAreSentAsOne) {
  struct Case {
    const char *name;
    Rects in, out;
  } cases[] = {
      {"a row of words", {{70, 148, 60, 16}, {140, 148, 50, 16}, {200, 148, 40, 16}}, {{70, 148, 170, 16}}},
      {"across the screen", {{0, 0, 40, 40}, {700, 500, 40, 40}}, {{0, 0, 40, 40}, {700, 500, 40, 40}}},
      {"a thin gap too wide for its size", {{0, 0, 800, 10}, {0, 20, 800, 10}}, {{0, 0, 800, 10}, {0, 20, 800, 10}}},
      {"one area", {{5, 5, 5, 5}}, {{5, 5, 5, 5}}},
  };
  for (const Case &c : cases) {
    dirty_list.count = 0;
    // None of these areas overlap, so adding them leaves them separate and any joining seen below
    // comes from dirty_rects_join_close.
    for (const DirtyRect &r : c.in) dirty_rect_add(r.x, r.y, r.w, r.h);
    // Gaps of 10 pixels are joined or not depending on the extra pixels sent. The words cover 2400
    // pixels and their union 170 x 16 = 2720; the two strips cover 16000 and their union would be
    // 800 x 30 = 24000.
    dirty_rects_join_close();
    EXPECT_EQ(list(), c.out) << c.name;
  }
}

class QueueTest : public ::testing::Test {
 protected:
  // The queue is global, and the tests count bytes from empty buffers with buffer 0 as the current
  // one, so each test has to leave it reset.
  void TearDown() override { render_queue_reset(); }
};

// Lengths leave out the kind byte stored ahead of each record. A result of 0 means a known kind
// without a record, and -1 a number that is no kind at all.
TEST_F(QueueTest, RecordLengthsFollowTheRecords) {
  EXPECT_EQ(record_size(CMD_DRAW), static_cast<int>(sizeof(DrawCommand)));
  EXPECT_EQ(record_size(CMD_RESTORE), 16);
  EXPECT_EQ(record_size(CMD_FILL), 24);
  EXPECT_EQ(record_size(CMD_SAVE_RECT), 20);
  EXPECT_EQ(record_size(CMD_LINE), 24);
  EXPECT_EQ(record_size(CMD_GLYPH), 28);
  EXPECT_EQ(record_size(16), 0);
  EXPECT_EQ(record_size(22), -1);
  EXPECT_EQ(record_size(-1), -1);
}

TEST_F(QueueTest, BuffersGrowInSixteenKilobyteSteps) {
  RectCommand r = {1, 2, 3, 4};
  render_queue_add(CMD_RESTORE, &r);
  const CommandBuffer &b = render_queue.buffers[0];
  EXPECT_EQ(b.capacity, 16384);
  // One kind byte plus the 16 bytes of the RectCommand.
  EXPECT_EQ(b.used, 17);
  EXPECT_EQ(b.bytes[0], CMD_RESTORE);
  RectCommand back;
  // The record starts at offset 1, which is not aligned for its ints, so it is copied out rather
  // than read through a cast pointer.
  memcpy(&back, b.bytes + 1, sizeof back);
  EXPECT_EQ(back.h, 4);
  // 16370 + 16 + 1 reaches the capacity: one more step first.
  const int fill = 16370 - 17;
  // Moves the fill mark to 16370 without writing records, so the next add needs 16387 bytes and no
  // longer fits in 16384.
  render_queue.buffers[0].used += fill;
  render_queue_add(CMD_RESTORE, &r);
  EXPECT_EQ(render_queue.buffers[0].capacity, 32768);
  EXPECT_EQ(render_queue.buffers[0].used, 16370 + 17);
}

TEST_F(QueueTest, NextFrameCommandsGoToTheOtherBuffer) {
  RectCommand r = {0, 0, 8, 8};
  // With buffer 1 current, the next frame's commands must land in buffer 0. They do not raise
  // render_pending; only the add to the current buffer does.
  render_queue.current.store(1);
  render_queue_add_next(CMD_RESTORE, &r);
  EXPECT_EQ(render_queue.render_pending.load(), 0);
  EXPECT_EQ(render_queue.buffers[0].used, 17);
  EXPECT_EQ(render_queue.buffers[1].used, 0);
  render_queue_add(CMD_DIM, &r);
  EXPECT_EQ(render_queue.render_pending.load(), 1);
  EXPECT_EQ(render_queue.buffers[1].used, 17);
  render_queue_add(99, &r);  // no such kind: nothing
  EXPECT_EQ(render_queue.buffers[1].used, 17);
}

}  // namespace
