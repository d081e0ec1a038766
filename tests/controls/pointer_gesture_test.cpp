// Click or drag: the pointer's path while the button is held decides.
#include "game/controls/pointer_gesture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Feeds pointer positions to a gesture, then asks whether the farthest reach from the latest press
// point still counts as a click.
struct Path {
  const char *what;
  std::vector<std::pair<int, int>> moves;  // offsets from the press point while held
  bool click;
};

TEST(PointerGesture, ThePathWhileHeldDecidesClickOrDrag) {
  // Squared distance from the press separates the cases: (2, 3) gives 13 and (4, 0) gives 16, both
  // clicks; (3, 3) gives 18, a drag even after returning to the start.
  const Path paths[] = {
      {"no motion", {}, true},
      {"4 px along an axis", {{4, 0}, {0, -4}}, true},
      {"a diagonal inside the circle", {{2, 2}, {-2, 3}}, true},
      {"5 px along an axis", {{5, 0}}, false},
      {"a diagonal just outside", {{3, 3}, {0, 0}}, false},
      {"a 5 px wobble that comes back", {{0, 5}, {0, 1}, {0, 0}}, false},
      {"a long drag", {{10, 0}, {40, 30}}, false},
  };
  for (const Path &p : paths) {
    PointerGesture g;
    gesture_begin(&g, 100, 200);
    for (auto [dx, dy] : p.moves) gesture_track(&g, 100 + dx, 200 + dy);
    EXPECT_EQ(gesture_is_click(&g), p.click) << p.what;
  }
}

TEST(PointerGesture, ANewPressStartsOver) {
  PointerGesture g;
  gesture_begin(&g, 0, 0);
  gesture_track(&g, 30, 0);
  gesture_begin(&g, 30, 0);
  // Only (2, 1) from the second press, though 32 px across from the first.
  gesture_track(&g, 32, 1);
  EXPECT_TRUE(gesture_is_click(&g));
}

}  // namespace
