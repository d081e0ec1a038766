// End-to-end helpers for the puzzle screens: take the real game from its
// splash screen to a puzzle's play or study screen the way a player does,
// and find a puzzle's board, cells and pieces on a screenshot from the
// archive's pictures and the puzzle geometry table (constant data shared
// with the data generator, never the running game's memory).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/puzzle/puzzle_geometry.h"
#include "game/puzzle/puzzle_table.h"
#include "tests/e2e/archive_pictures.h"
#include "tests/e2e/harness.h"

namespace e2e {

// Where the title screen's controls are (centres).
constexpr int TITLE_QUIT_X = 310 + 20, TITLE_QUIT_Y = 121 + 10;
constexpr int COLUMN_X = 720;
constexpr int STUDY_Y = 331, PLAY_Y = 372;
constexpr int AWAY_X = 790, AWAY_Y = 300;  // over no control of any screen

// The pictures of one puzzle and where the game puts them.
class PuzzleArt {
 public:
  PuzzleArt(const ArchiveFile &archive, int puzzle);
  bool ok() const { return ok_; }
  int puzzle() const { return puzzle_; }
  const PuzzleGeometry &geometry() const { return PUZZLE_GEOMETRY[puzzle_]; }
  int piece_count() const { return int(symbols_.size()); }
  const Picture &board() const { return board_; }
  const Picture &body() const { return body_; }
  const Picture &symbol(int piece) const { return symbols_[size_t(piece)]; }
  const Picture &cell_picture(int column, int row) const;
  // No other piece of the puzzle shows the same picture.
  bool unique(int piece) const;

  int board_x() const { return (800 - board_.width) / 2; }
  int board_y(bool study) const { return study ? geometry().top_study : geometry().top_play; }
  // Top-left of a cell on screen, and where a placed piece sits in it.
  Point cell(int column, int row, bool study) const;
  Point placed(int piece, bool study) const;
  // Where a piece's symbol lies relative to the piece's top-left corner.
  Point symbol_offset(int piece) const;
  // Top-left corners of the pieces showing this piece's symbol in the rectangle.
  std::vector<Point> find_piece(const Screenshot &shot, int piece, int left, int top, int w, int h) const;
  // Whether the piece shows at its place in its cell.
  bool shown_placed(const Screenshot &shot, int piece, bool study) const;
  // The share of the board picture's pixels above its grid (its frame and
  // heading, which nothing covers) shown with the board's top-left corner at (x, y).
  double board_share(const Screenshot &shot, int x, int y) const;

 private:
  int puzzle_;
  bool ok_ = false;
  Picture board_, body_;
  std::vector<Picture> symbols_, cells_;
};

// A real game run under its own Xvfb: taken to the title, then into puzzles.
class PuzzleRun {
 public:
  PuzzleRun(Medium &medium, int depth = 24, const std::vector<std::string> &env = {});
  bool started();
  bool reach_title();
  // The title screen shows with its Quit button under the heading.
  bool title_shown();
  // Picks the puzzle's row in the title list.
  void pick(int puzzle);
  // Play, then the name entry answered with the name ("" keeps the offered
  // one) and Return.
  void play(int puzzle, const std::string &name = "");
  void study(int puzzle);
  // Clicks and moves the pointer away from every control.
  void click(int px, int py);
  void key(const std::string &name);
  // Drags with the left button held from one point to another in steps.
  void drag(Point from, Point to);
  // Waits until the rectangle shows the same pixels on two screenshots in a
  // row (an animation there has ended); false when it still moves at the timeout.
  bool wait_still(int left, int top, int w, int h, int timeout_ms = 8000);
  void quit_from_title();
  Screenshot shot(const std::string &name);
  XServer &x() { return x_; }
  Game &game() { return game_; }
  Medium &medium() { return medium_; }

 private:
  Medium &medium_;
  XServer x_;
  Game game_;
};

// A test's own medium and its data archive, both checked before the test runs.
class PuzzleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(medium.ok());
    ASSERT_TRUE(archive.ok());
  }
  Medium medium;
  ArchiveFile archive{medium.data("data.dar")};
};

// Pixels within a rectangle that differ from the other screenshot.
int changed_pixels(const Screenshot &a, const Screenshot &b, int left, int top, int w, int h, int tolerance = 24);

}  // namespace e2e
