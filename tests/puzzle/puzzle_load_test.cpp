// Loading a puzzle's pictures: once per puzzle, and a clean failure (logged,
// nothing left that points at freed pictures) when one is missing or damaged.
#include "tests/images/images_fixture.h"
#include "tests/puzzle/puzzle_fixture.h"

namespace {

using Loading = PuzzleEnv;

TEST_F(Loading, EnteringTheSamePuzzleAgainKeepsItsPictures) {
  start(8);
  Image *board = state->board;
  EXPECT_EQ(puzzle_enter(state, 8), 8);
  EXPECT_EQ(state->board, board);
  EXPECT_EQ(puzzle_enter(state, PUZZLE_COUNT), 8);  // an invalid pick falls back to the loaded puzzle
  EXPECT_EQ(puzzle_load(state, -1), -1);
  EXPECT_EQ(state->puzzle, 8);
}

TEST_F(Loading, MissingOrDamagedPictureFailsTheLoadAndLeavesNoGame) {
  start(4);
  ASSERT_GT(state->pieces->count, 0);
  // An archive whose puzzle 0 has its board but neither pieces nor box, and
  // whose puzzle 2 board picture is damaged.
  const std::string tiny = xpm_text("2 2 1 1", {"a c #102030"}, {"aa", "aa"});
  ArchiveFixture broken({xpm_member("puzzle/mult_15/board/base.xpm", tiny),
                         xpm_member("puzzle/mult_15/piece/base.xpm", tiny), xpm_member("puzzle/mult_15/begin.xpm", tiny),
                         xpm_member("puzzle/mult_610/board/base.xpm", "/* XPM */ \"80 60 1")});
  ASSERT_NE(broken.archive, nullptr);
  LogCapture log;
  for (int p : {0, 2, 4}) {
    SCOPED_TRACE(p);
    EXPECT_EQ(puzzle_load(state, p), -1);
    EXPECT_EQ(state->puzzle, PUZZLE_NONE);
    EXPECT_EQ(puzzle_enter(state, p), -1);
    EXPECT_EQ(state->board, nullptr);
    EXPECT_EQ(state->pieces->count, 0);
    EXPECT_EQ(state->cells->count, 0);
    EXPECT_EQ(state->buttons->count, 0);
    // What a screen would still call does nothing.
    puzzle_start(state);
    EXPECT_EQ(state->pieces->count, 0);
    tick();
    puzzle_draw_background(state);
    puzzle_draw_frame(state);
  }
  EXPECT_NE(log.text().find("puzzle/mult_15/box/base.xpm"), std::string::npos) << log.text();
  EXPECT_NE(log.text().find("cannot be loaded"), std::string::npos);
}

}  // namespace
