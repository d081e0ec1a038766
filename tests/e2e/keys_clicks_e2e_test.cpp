// Playing without dragging: pieces picked and put down by clicks, a small
// wobble that still counts as a drag, Escape putting a carried piece back,
// and a piece taken, moved and dropped with the keyboard alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/puzzle_flow.h"

namespace {

using e2e::back_to_title;
using e2e::dismiss_hints;
using e2e::middle;
using e2e::pieces_at;
using e2e::Point;

constexpr e2e::Rgb RING = {255, 230, 0};

// A press and release with no motion in between.
void press_release(e2e::PuzzleRun &run, Point p) {
  e2e::move(run.x(), p.x, p.y);
  e2e::button_down(run.x());
  e2e::sleep_ms(100);
  e2e::button_up(run.x());
  e2e::sleep_ms(100);
}

// Pieces of the box with pictures of their own, and where they lie.
std::vector<std::pair<int, Point>> unique_box_pieces(const e2e::PuzzleArt &art, const e2e::Screenshot &shot) {
  std::vector<std::pair<int, Point>> found;
  for (int j = 0; j < art.piece_count(); ++j) {
    if (!art.unique(j)) continue;
    std::vector<Point> at = art.find_piece(shot, j, 60, 270, 640, 290);
    if (at.size() == 1) found.push_back({j, at[0]});
  }
  return found;
}

class KeysClicksE2E : public e2e::PuzzleTest {};

TEST_F(KeysClicksE2E, BoxPiecesArePickedAndPutDownByClicksAndAWobbleIsADrag) {
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  e2e::PuzzleArt art(archive, 0);
  ASSERT_TRUE(art.ok());
  run.play(0, "Cy");
  dismiss_hints(run);
  std::vector<std::pair<int, Point>> loose = unique_box_pieces(art, run.shot("clicks_box_start"));
  ASSERT_GE(loose.size(), 2u);
  auto [a, home_a] = loose[0];
  auto [b, home_b] = loose[1];

  // A 5-pixel wobble while the button is down is a drag: the piece is let go
  // where the pointer came back to, and does not follow the pointer after.
  Point grab = middle(art, home_a);
  e2e::move(run.x(), grab.x, grab.y);
  e2e::button_down(run.x());
  e2e::sleep_ms(80);
  e2e::move(run.x(), grab.x + 5, grab.y);
  e2e::move(run.x(), grab.x, grab.y);
  e2e::sleep_ms(80);
  e2e::button_up(run.x());
  e2e::sleep_ms(100);
  e2e::move(run.x(), grab.x + 120, grab.y - 150);
  e2e::sleep_ms(200);
  EXPECT_EQ(art.find_piece(run.shot("clicks_wobble"), a, home_a.x - 1, home_a.y - 1, 3, 3).size(), 1u)
      << "after a wobble the piece stays put";

  // A click picks it up: it follows the pointer (highlighted, so it is told
  // by its empty place); Escape puts it back.
  press_release(run, grab);
  e2e::move(run.x(), grab.x + 100, grab.y - 120);
  e2e::sleep_ms(200);
  EXPECT_TRUE(art.find_piece(run.shot("clicks_carried"), a, home_a.x - 1, home_a.y - 1, 3, 3).empty())
      << "the clicked piece left its place with the pointer";
  run.key("Escape");
  e2e::sleep_ms(300);
  e2e::Screenshot back = run.shot("clicks_escaped");
  EXPECT_EQ(art.find_piece(back, a, home_a.x - 1, home_a.y - 1, 3, 3).size(), 1u) << "Escape put it back";

  // Click, move over its cell, click: it snaps in.
  press_release(run, grab);
  Point target = art.placed(a, false);
  Point over = {grab.x + target.x + 2 - home_a.x, grab.y + target.y + 2 - home_a.y};
  e2e::move(run.x(), over.x, over.y);
  e2e::sleep_ms(100);
  press_release(run, over);
  e2e::move(run.x(), e2e::AWAY_X, e2e::AWAY_Y);
  e2e::sleep_ms(300);
  EXPECT_TRUE(art.shown_placed(run.shot("clicks_placed"), a, false)) << "the clicked piece snapped in";

  // Dragging works as before in the same run.
  Point grab_b = middle(art, home_b);
  Point target_b = art.placed(b, false);
  run.drag(grab_b, {grab_b.x + target_b.x + 2 - home_b.x, grab_b.y + target_b.y + 2 - home_b.y});
  EXPECT_TRUE(art.shown_placed(run.shot("clicks_dragged"), b, false)) << "a drag still places";
  back_to_title(run);
  run.quit_from_title();
  EXPECT_EQ(run.game().wait_exit(5000), 0);
}

// The cell the keyboard's held piece is over: the one with the ring around it.
int ringed_cell(const e2e::PuzzleArt &art, const e2e::Screenshot &shot) {
  const PuzzleGeometry &g = art.geometry();
  for (int k = 0; k < g.columns * g.rows; ++k) {
    Point c = art.cell(k % g.columns, k / g.columns, false);
    if (shot.near(c.x + g.cell_w / 2, c.y - 3, RING, 24) && shot.near(c.x - 3, c.y + g.cell_h / 2, RING, 24))
      return k;
  }
  return -1;
}

// Takes the focused piece with Enter and walks it with the arrows to each
// candidate's cell in turn until it snaps in. The piece taken again after a
// wrong drop is the one just dropped: the only loose piece of a deck puzzle.
int place_by_keys(e2e::PuzzleRun &run, const e2e::PuzzleArt &art, const std::string &name) {
  const PuzzleGeometry &g = art.geometry();
  run.key("Return");
  int cell = -1;
  std::vector<int> candidates;
  // A pulled piece's picture darkens in first.
  e2e::wait_until(
      [&] {
        e2e::Screenshot held = run.shot(name + "_held");
        cell = ringed_cell(art, held);
        if (cell >= 0) candidates = pieces_at(art, held, art.placed(cell, false));
        return !candidates.empty();
      },
      8000);
  if (cell < 0) return -1;
  for (size_t i = 0; i < candidates.size(); ++i) {
    int j = candidates[i];
    for (int c = cell % g.columns; c < j % g.columns; ++c) run.key("Right");
    for (int c = cell % g.columns; c > j % g.columns; --c) run.key("Left");
    for (int r = cell / g.columns; r < j / g.columns; ++r) run.key("Down");
    for (int r = cell / g.columns; r > j / g.columns; --r) run.key("Up");
    run.key("Return");
    e2e::sleep_ms(300);
    if (art.shown_placed(run.shot(name + "_" + std::to_string(j)), j, false)) return j;
    run.key("Tab");
    run.key("Return");
    e2e::sleep_ms(300);
    cell = ringed_cell(art, run.shot(name + "_again"));
    if (cell < 0) return -1;
  }
  return -1;
}

TEST_F(KeysClicksE2E, ADeckPieceIsPulledTakenAndPlacedByTheKeyboardAlone) {
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  e2e::PuzzleArt art(archive, 10);
  ASSERT_TRUE(art.ok());
  run.play(10, "Di");
  dismiss_hints(run);
  run.key("space");
  e2e::sleep_ms(2500);  // the deck opens and turns once
  run.key("Tab");       // the top card: no piece lies loose yet
  run.shot("keys_card_focused");
  run.key("Return");    // pulls its piece, which takes the focus
  e2e::sleep_ms(800);
  EXPECT_GE(place_by_keys(run, art, "keys_deck"), 0) << "the piece snapped into its cell";
  back_to_title(run);
  run.quit_from_title();
  EXPECT_EQ(run.game().wait_exit(5000), 0);
}

// The sound switch: M shows the large sound-off mark for two seconds, then
// the small one stays; the choice is saved as the last field of the
// preferences and comes back at the next start, where Ctrl+M switches it on.
TEST_F(KeysClicksE2E, MSwitchesTheSoundOffWithItsMarkAndTheChoiceIsKept) {
  // How much of the top-left corner differs from the title with the sound on.
  e2e::Screenshot on;
  auto marked = [&](const e2e::Screenshot &shot, int size) { return e2e::changed_pixels(on, shot, 0, 0, size, size); };
  {
    e2e::PuzzleRun run(medium);
    ASSERT_TRUE(run.reach_title()) << run.game().output();
    on = run.shot("sound_on");
    run.key("m");
    e2e::sleep_ms(300);
    e2e::Screenshot large = run.shot("sound_off_large");
    EXPECT_GT(marked(large, 56), 600) << "the large mark shows";
    e2e::sleep_ms(2500);
    e2e::Screenshot small = run.shot("sound_off_small");
    EXPECT_GT(marked(small, 30), 150) << "the small mark stays";
    EXPECT_LT(marked(small, 56), marked(large, 56) / 2) << "and the large one has gone";
    run.quit_from_title();
    ASSERT_EQ(run.game().wait_exit(5000), 0);
  }
  std::string prefs = e2e::read_file(medium.data("prefs"));
  ASSERT_GE(prefs.size(), 16u);
  EXPECT_EQ(prefs.substr(prefs.size() - 4), std::string("\0\0\0\1", 4)) << "sound off is kept";
  {
    e2e::PuzzleRun run(medium);
    ASSERT_TRUE(run.reach_title()) << run.game().output();
    EXPECT_GT(marked(run.shot("sound_off_restarted"), 30), 150) << "still off after a restart";
    run.key("ctrl+m");
    e2e::sleep_ms(300);
    EXPECT_LT(marked(run.shot("sound_on_again"), 56), 20);
    run.quit_from_title();
    ASSERT_EQ(run.game().wait_exit(5000), 0);
  }
  prefs = e2e::read_file(medium.data("prefs"));
  EXPECT_EQ(prefs.substr(prefs.size() - 4), std::string("\0\0\0\0", 4));
}

}  // namespace
