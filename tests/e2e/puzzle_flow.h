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

// Where the splash panel's buttons are (centres): Quit, and below it Continue
// on the opening splash or Leave on the closing one.
constexpr int SPLASH_QUIT_X = 659 + 30, SPLASH_QUIT_Y = 444 + 15;
constexpr int SPLASH_LOWER_X = 659 + 30, SPLASH_LOWER_Y = 480 + 15;
// Where the title screen's controls are (centres).
constexpr int TITLE_QUIT_X = 310 + 20, TITLE_QUIT_Y = 121 + 10;
constexpr int COLUMN_X = 720;
constexpr int STUDY_Y = 331, PLAY_Y = 372;
constexpr int AWAY_X = 790, AWAY_Y = 300;  // over no control of any screen
struct Area {
  int left, top, w, h;
};
// Where the title shows the chosen puzzle's preview and its column of
// buttons, right of the puzzle list; and the middle of the screen, which
// every question and the name entry cover.
constexpr Area RIGHT_OF_LIST = {240, 0, 560, 600}, MIDDLE = {250, 150, 300, 300};
constexpr int SETTLE_LOOK_MS = 50;         // between looks at a screen that should hold still (the game ticks every 20 ms)

// The splash panel shows (on the opening and on the closing splash).
bool splash_panel_shown(XServer &x);
// Waits up to 8 s for the splash panel.
bool wait_for_splash_panel(XServer &x);
// Waits for the splash panel, then clicks the splash button at (px, py) until
// the panel goes (the wipe, or the end of the game). The buttons come alive a
// tick or two after the panel shows, so on a starved machine a click can come
// too early and be lost. False when the panel never shows or never goes.
bool press_splash_button(XServer &x, int px, int py);
// Presses "y" until the closing splash's panel shows: the exit question
// takes keys only once it has dropped in and settled. False when it never shows.
bool answer_yes_until_closing_splash(XServer &x);
// The title screen shows its Quit button under the heading and no splash panel.
bool title_shown(XServer &x);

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
  // After an action that changes an area of the screen (before: a
  // screenshot taken just before it), waits until the area has changed and
  // then looked the same three times in a row, SETTLE_LOOK_MS apart: the
  // motion the action started has ended. True at once when nothing changed
  // within change_ms; false when the area still moves at the timeout. The
  // area must leave out what never holds still, such as the title's pulsing
  // puzzle name, the clock and hint captions.
  bool settle(const Screenshot &before, Area area, int change_ms = 1000, int timeout_ms = 5000);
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

// Ends the hint captions a player's first game shows: one key per caption.
// "m" also switches the sound, so it is pressed an even number of times.
void dismiss_hints(PuzzleRun &run);
// Escape during play, then Yes to the return question; expects the title.
void back_to_title(PuzzleRun &run);
// Whether the piece shows in its place on the play screen within the time:
// a piece that has just snapped in glows for a moment first.
bool shown_placed_soon(PuzzleRun &run, const PuzzleArt &art, int piece, const std::string &name,
                       int timeout_ms = 1500);
// The middle of a piece whose top-left corner is at p.
Point middle(const PuzzleArt &art, Point p);
// The pieces whose picture shows at the piece position p.
std::vector<int> pieces_at(const PuzzleArt &art, const Screenshot &shot, Point p);

// The problem on a keypad puzzle's top card, read from the deck's symbol
// pictures ("3x7" gives 3 and 7); false when it cannot be read.
bool read_card(const ArchiveFile &archive, const Screenshot &shot, const PuzzleGeometry &g, int card_w, int card_h,
               int *a, int *b);

// Pixels within a rectangle that differ from the other screenshot.
int changed_pixels(const Screenshot &a, const Screenshot &b, int left, int top, int w, int h, int tolerance = 24);

}  // namespace e2e
