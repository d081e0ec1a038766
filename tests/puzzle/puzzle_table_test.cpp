// The puzzle table: names in list order, limits, kinds and ranking.
#include "game/puzzle/puzzle_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(PuzzleTable, ListOrderShowsEveryPuzzleOnceWithItsName) {
  const char *shown[PUZZLE_COUNT] = {
      "Counting by 1's - 5's", "Time",           "Counting by 6's - 10's", "Adding Money",
      "Multiplication 1 - 5",  "Multiplication 6 - 10", "Division by 1 - 5", "Division by 6 - 10",
      "Consumer Math",         "Simplifying Fractions", "Factors",
  };
  std::set<int> seen;
  for (int row = 0; row < PUZZLE_COUNT; ++row) {
    EXPECT_STREQ(puzzle_name(PUZZLE_LIST_ORDER[row]), shown[row]) << row;
    seen.insert(PUZZLE_LIST_ORDER[row]);
  }
  // A set drops repeats, so PUZZLE_COUNT distinct numbers with 0 as the smallest and PUZZLE_COUNT
  // - 1 as the largest leave no room for a gap: the list order is a permutation of the puzzle
  // numbers.
  EXPECT_EQ(seen.size(), static_cast<size_t>(PUZZLE_COUNT));
  EXPECT_EQ(*seen.begin(), 0);
  EXPECT_EQ(*seen.rbegin(), PUZZLE_COUNT - 1);
}

TEST(PuzzleTable, TimeLimitsAndKinds) {
  // Rows go by puzzle number, not by list order as the names above do, and rise from left to
  // right, which the ranking relies on.
  const int limits[PUZZLE_COUNT][4] = {
      {150, 240, 330, 360}, {165, 270, 375, 390}, {150, 240, 330, 360}, {165, 270, 375, 390},
      {150, 225, 320, 360}, {150, 225, 320, 360}, {165, 260, 410, 470}, {190, 260, 345, 405},
      {420, 585, 750, 810}, {150, 240, 330, 390}, {225, 270, 330, 360},
  };
  const uint32_t kinds[PUZZLE_COUNT] = {0x04, 0x1B, 0x04, 0x1B, 0x49, 0x49, 0x29, 0x29, 0x09, 0x00, 0x29};
  for (int p = 0; p < PUZZLE_COUNT; ++p) {
    for (int j = 0; j < 4; ++j) EXPECT_EQ(puzzle_time_limit(p, j), limits[p][j]) << p << " " << j;
    EXPECT_EQ(puzzle_kind(p), kinds[p]) << p;
    // Stops the test on null, since the next line builds a std::string from the pointer.
    ASSERT_NE(puzzle_folder(p), nullptr);
    // Searching backwards from position 0 can match only at the very start, so 0 means the prefix
    // is there.
    EXPECT_EQ(std::string(puzzle_folder(p)).rfind("puzzle/", 0), 0u) << p;
  }
  // Out of range gives nothing usable rather than reading past the table.
  EXPECT_EQ(puzzle_time_limit(-1, 0), 0);
  EXPECT_EQ(puzzle_time_limit(PUZZLE_COUNT, 0), 0);
  EXPECT_EQ(puzzle_time_limit(0, 4), 0);
  EXPECT_EQ(puzzle_time_limit(0, -1), 0);
  EXPECT_EQ(puzzle_folder(PUZZLE_COUNT), nullptr);
  // Puzzle 9 has kind 0 too, so a zero kind alone does not tell a bad number from a real puzzle.
  EXPECT_EQ(puzzle_kind(-1), 0u);
}

// Limits are inclusive: puzzle 0 allows 150, 240, 330 and 360 seconds, so 150 ranks 0, 151 ranks
// 1, and 361 exceeds them all and gives -1, as does an invalid puzzle.
TEST(PuzzleTable, RankIsFirstLimitNotExceeded) {
  struct Case {
    int puzzle, seconds, rank;
  } cases[] = {
      {0, 0, 0},   {0, 150, 0}, {0, 151, 1},  {0, 240, 1}, {0, 241, 2}, {0, 330, 2},
      {0, 331, 3}, {0, 360, 3}, {0, 361, -1}, {8, 810, 3}, {8, 811, -1}, {10, 225, 0},
      {-1, 10, -1}, {PUZZLE_COUNT, 10, -1},
  };
  for (const Case &c : cases) EXPECT_EQ(puzzle_rank(c.puzzle, c.seconds), c.rank) << c.puzzle << " " << c.seconds;
}

}  // namespace
