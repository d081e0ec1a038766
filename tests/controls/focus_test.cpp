// The order Tab visits a screen's targets in, and stepping along it.
#include "game/controls/focus.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the order in which focus visits a list of targets, and single steps along that order. The
// order is a list of indices into the targets, so {3, 2, 1, 0} visits the last listed first.
std::vector<int> order_of(const std::vector<FocusTarget> &targets) {
  std::vector<int> order(targets.size());
  focus_order(targets.data(), int(targets.size()), order.data());
  return order;
}

TEST(Focus, TabVisitsGroupsThenRowsFromTheTopThenLeftToRight) {
  struct Case {
    const char *what;
    std::vector<FocusTarget> targets;
    std::vector<int> order;
  };
  // Tops at 306, 318 and 300 count as one row, visited by x as 1, 2, 0; the top at 360 starts the
  // next.
  const Case cases[] = {
      {"nothing", {}, {}},
      {"a grid given backwards",
       {{100, 100, 40, 40, 0}, {50, 100, 40, 40, 0}, {100, 50, 40, 40, 0}, {50, 50, 40, 40, 0}},
       {3, 2, 1, 0}},
      {"pieces lying askew in a box share a row",
       {{200, 306, 40, 40, 0}, {100, 318, 40, 40, 0}, {150, 300, 40, 40, 0}, {120, 360, 40, 40, 0}},
       {1, 2, 0, 3}},
      {"groups before positions: a piece low on the screen before a card at the top",
       {{700, 20, 60, 80, 1}, {10, 500, 40, 40, 0}, {600, 20, 30, 30, 2}},
       {1, 0, 2}},
      {"equal targets keep their listing order", {{5, 5, 10, 10, 0}, {5, 5, 10, 10, 0}}, {0, 1}},
  };
  for (const Case &c : cases) EXPECT_EQ(order_of(c.targets), c.order) << c.what;
}

TEST(Focus, StepsWrapAroundAndStartFromEitherEnd) {
  struct Case {
    int position, count, step, expected;
  };
  // Position 7 of 3 counts as no position: stepping forward gives 0, not (7 + 1) % 3 = 2. An empty
  // order yields -1.
  const Case cases[] = {
      {-1, 4, 1, 0}, {-1, 4, -1, 3}, {0, 4, 1, 1}, {3, 4, 1, 0}, {0, 4, -1, 3},
      {2, 3, 1, 0},  {7, 3, 1, 0},   {1, 0, 1, -1}, {-1, 0, -1, -1},
  };
  for (const Case &c : cases)
    EXPECT_EQ(focus_step(c.position, c.count, c.step), c.expected)
        << c.position << " of " << c.count << " by " << c.step;
}

}  // namespace
