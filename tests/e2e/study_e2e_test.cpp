// The study screen in the real program under Xvfb: every board filled at its
// study position with its text below it, a click on a space burning its
// piece away and a second one flying it back, Clear, Fill and Back, the study
// hints on a named player's first visit only, and a missing study text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/puzzle_flow.h"

namespace {

using e2e::Point;

const e2e::Rgb TEXT_BLUE = {0, 0, 128};

// The study column: Back, Help, Clear, Fill from the bottom.
struct Column {
  Point back, help, clear, fill;
};

Column study_column(const e2e::ArchiveFile &archive) {
  e2e::Picture back = archive.picture("study/001.xpm"), help = archive.picture("study/004.xpm");
  e2e::Picture clear = archive.picture("study/007.xpm"), fill = archive.picture("study/010.xpm");
  auto centre = [](const e2e::Picture &p, int bottom, int rank) {
    return Point{795 - p.width / 2, bottom - rank * p.height + p.height / 2};
  };
  return {centre(back, 595, 1), centre(help, 590, 2), centre(clear, 585, 3), centre(fill, 580, 4)};
}

// Pieces spread over the board: the corners and the middle.
std::vector<int> sample_pieces(const e2e::PuzzleArt &art) {
  const PuzzleGeometry &g = art.geometry();
  return {0, g.columns - 1, (g.rows / 2) * g.columns + g.columns / 2, (g.rows - 1) * g.columns,
          g.rows * g.columns - 1};
}

int shown_count(const e2e::PuzzleArt &art, const e2e::Screenshot &shot, const std::vector<int> &pieces) {
  int n = 0;
  for (int j : pieces) n += art.shown_placed(shot, j, true) ? 1 : 0;
  return n;
}

// The topmost row (from the board's top down) holding study text pixels, 600 when none does.
int text_top(const e2e::Screenshot &shot, int from_y) {
  for (int y = from_y; y < 600; ++y)
    if (shot.count_near(0, y, 800, 1, TEXT_BLUE, 12) >= 3) return y;
  return 600;
}

class StudyE2E : public e2e::PuzzleTest {};

// Every board filled and readable with its text under it and nothing cut off.
void expect_study_board(const e2e::PuzzleArt &art, const e2e::Screenshot &shot) {
  const PuzzleGeometry &g = art.geometry();
  std::vector<int> all;
  for (int j = 0; j < g.columns * g.rows; ++j) all.push_back(j);
  EXPECT_EQ(shown_count(art, shot, all), int(all.size())) << "puzzle " << art.puzzle() << ": every piece in place";
  int bottom = art.board_y(true) + art.board().height;
  EXPECT_LT(bottom, 600) << "puzzle " << art.puzzle();
  int top = text_top(shot, art.board_y(true));
  EXPECT_GT(top, bottom) << "puzzle " << art.puzzle() << ": the text starts below the board";
  EXPECT_LT(top, 590) << "puzzle " << art.puzzle() << ": there is a text";
  EXPECT_GT(shot.count_near(0, bottom, 800, 600 - bottom, TEXT_BLUE, 12), 300) << "puzzle " << art.puzzle();
}

TEST_F(StudyE2E, EveryBoardIsFilledWithItsTextBelowIt) {
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  Column column = study_column(archive);
  for (int puzzle : PUZZLE_LIST_ORDER) {
    e2e::PuzzleArt art(archive, puzzle);
    ASSERT_TRUE(art.ok()) << puzzle;
    run.study(puzzle);
    expect_study_board(art, run.shot("study_board_" + std::to_string(puzzle)));
    run.click(column.back.x, column.back.y);
    ASSERT_TRUE(e2e::wait_until([&] { return run.title_shown(); }, 3000)) << "Back returns to the title";
  }
  run.quit_from_title();
  EXPECT_EQ(run.game().wait_exit(5000), 0);
}

TEST_F(StudyE2E, ABoardAtDepth16) {
  e2e::PuzzleRun run(medium, 16);
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  e2e::PuzzleArt art(archive, 6);
  ASSERT_TRUE(art.ok());
  run.study(6);
  expect_study_board(art, run.shot("study_board_6_depth16"));
  run.click(study_column(archive).back.x, study_column(archive).back.y);
  EXPECT_TRUE(e2e::wait_until([&] { return run.title_shown(); }, 3000));
  run.quit_from_title();
  EXPECT_EQ(run.game().wait_exit(5000), 0);
}

// A click on a placed piece burns it away, a second brings it flying back
// into its space; Clear empties the board and Fill fills it.
TEST_F(StudyE2E, ClicksClearAndFill) {
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  Column column = study_column(archive);
  for (int puzzle : {7, 0}) {
    e2e::PuzzleArt art(archive, puzzle);
    ASSERT_TRUE(art.ok());
    const std::string p = std::to_string(puzzle);
    std::vector<int> sample = sample_pieces(art);
    run.study(puzzle);
    EXPECT_EQ(shown_count(art, run.shot("study_filled_" + p), sample), int(sample.size()));

    int piece = sample[2];
    Point at = art.placed(piece, true);
    Point middle = {at.x + art.body().width / 2, at.y + art.body().height / 2};
    run.click(middle.x, middle.y);
    EXPECT_TRUE(e2e::wait_until([&] { return !art.shown_placed(run.shot("study_burnt_" + p), piece, true); }))
        << p << ": the piece burns away";
    e2e::sleep_ms(800);
    EXPECT_FALSE(art.shown_placed(run.shot("study_still_burnt_" + p), piece, true))
        << p << ": one click burns the piece once; it stays away";
    run.click(middle.x, middle.y);
    e2e::sleep_ms(300);  // it leaves from a screen edge
    EXPECT_TRUE(e2e::wait_until([&] { return art.shown_placed(run.shot("study_back_" + p), piece, true); }))
        << p << ": the piece flies back into its space";

    run.click(column.clear.x, column.clear.y);
    e2e::sleep_ms(300);
    EXPECT_EQ(shown_count(art, run.shot("study_cleared_" + p), sample), 0) << p;
    run.click(column.fill.x, column.fill.y);
    e2e::sleep_ms(300);
    EXPECT_EQ(shown_count(art, run.shot("study_refilled_" + p), sample), int(sample.size())) << p;
    run.click(column.back.x, column.back.y);
    ASSERT_TRUE(e2e::wait_until([&] { return run.title_shown(); }, 3000));
  }
  run.quit_from_title();
  EXPECT_EQ(run.game().wait_exit(5000), 0);
}

// The study hints: never by themselves without a name, on a named player's
// first visit, not on the second.
TEST_F(StudyE2E, HintsOnANamedPlayersFirstVisitOnly) {
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  Column column = study_column(archive);
  // The second caption's place, left of the column; it comes up after 2 s.
  const int left = 390, top = 532, w = 330, h = 25;
  auto visit = [&](const std::string &name) {
    run.study(0);
    e2e::sleep_ms(2500);
    e2e::Screenshot shot = run.shot(name);
    for (int i = 0; i < 4; ++i) run.key("m");
    e2e::sleep_ms(300);
    e2e::Screenshot after = run.shot(name + "_after");
    run.click(column.back.x, column.back.y);
    EXPECT_TRUE(e2e::wait_until([&] { return run.title_shown(); }, 3000));
    return e2e::changed_pixels(shot, after, left, top, w, h);
  };
  EXPECT_LT(visit("study_hints_nameless"), 30) << "no name, no hints";
  run.click(795 - 40, 580 - 4 * 36 + 18);  // Name
  e2e::sleep_ms(1000);
  for (const char *k : {"j", "o", "Return"}) run.key(k);
  e2e::sleep_ms(600);
  EXPECT_GT(visit("study_hints_first"), 300) << "the first visit shows the hints";
  EXPECT_LT(visit("study_hints_second"), 30) << "the second does not";
  run.quit_from_title();
  EXPECT_EQ(run.game().wait_exit(5000), 0);
}

// An archive without one study text: the screen shows the board without a
// text and the error log says which.
TEST_F(StudyE2E, AMissingStudyTextShowsTheBoardWithoutText) {
  ASSERT_TRUE(archive.write_without(medium.data("data.dar"), "txt/study2.txt"));
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  e2e::PuzzleArt art(archive, 2);
  run.study(2);
  e2e::Screenshot shot = run.shot("study_without_text");
  EXPECT_EQ(shown_count(art, shot, sample_pieces(art)), 5);
  EXPECT_LT(shot.count_near(0, 450, 800, 150, TEXT_BLUE, 12), 20) << "no text";
  EXPECT_NE(e2e::read_file(medium.bin("errorlog.log")).find("study2.txt"), std::string::npos);
  run.click(study_column(archive).back.x, study_column(archive).back.y);
  EXPECT_TRUE(e2e::wait_until([&] { return run.title_shown(); }, 3000));
  run.quit_from_title();
  EXPECT_EQ(run.game().wait_exit(5000), 0);
}

}  // namespace
