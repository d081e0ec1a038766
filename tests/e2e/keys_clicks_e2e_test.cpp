// Playing without dragging: pieces picked and put down by clicks, a small
// wobble that still counts as a drag, Escape putting a carried piece back,
// a piece taken, moved and dropped with the keyboard alone, and whole
// puzzles of every kind finished by keys alone or by clicks alone. The sound
// switch, with its mark, its saved choice and silence on a real audio
// device; the focus ring on every screen with a keyboard focus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "game/base/list.h"
#include "game/records/scores.h"
#include "tests/e2e/puzzle_flow.h"

namespace {

using e2e::back_to_title;
using e2e::dismiss_hints;
using e2e::middle;
using e2e::pieces_at;
using e2e::read_card;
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
  EXPECT_TRUE(e2e::shown_placed_soon(run, art, a, "clicks_placed")) << "the clicked piece snapped in";

  // Dragging works as before in the same run.
  Point grab_b = middle(art, home_b);
  Point target_b = art.placed(b, false);
  run.drag(grab_b, {grab_b.x + target_b.x + 2 - home_b.x, grab_b.y + target_b.y + 2 - home_b.y});
  EXPECT_TRUE(e2e::shown_placed_soon(run, art, b, "clicks_dragged")) << "a drag still places";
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
    if (e2e::shown_placed_soon(run, art, j, name + "_" + std::to_string(j))) return j;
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
  const PuzzleGeometry &g = art.geometry();
  EXPECT_TRUE(e2e::wait_until(
      [&] { return !pieces_at(art, run.shot("keys_pulled"), {g.deck_x + CARD_INSET, g.deck_y + CARD_INSET}).empty(); },
      5000))
      << "the pulled piece lies on its card, not where the pointer rests";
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

// Whole games without dragging: one puzzle of each way the pieces come to
// the player (the box, the deck, the keypad's deck, around the board),
// finished from the title to the score table by the keyboard alone or by
// clicks alone. The pieces are taken in the order Tab visits them (keys) or
// in the order they lie (clicks); which piece is in hand is read from its
// picture, and where a picture shows on several pieces each of their cells
// is tried in turn, as a child would.

enum class Hands { KEYS, CLICKS };

struct WholeGame {
  int puzzle;
  int depth;
  Hands hands;
};

// The screen as it is now: quick enough to look after every key.
e2e::Screenshot look(e2e::PuzzleRun &run) { return run.shot("look"); }

// Keys pressed one after the other by one xdotool run. Each is held over a
// few of the game's 20 ms ticks and let go for as long: the game reads the key
// state once a tick, so a shorter press could fall between two readings.
void press_keys(e2e::PuzzleRun &run, const std::vector<std::string> &names) {
  if (names.empty()) return;
  std::string command = "xdotool";
  for (const std::string &name : names)
    command += " keydown --delay 0 " + name + " sleep 0.06 keyup --delay 0 " + name + " sleep 0.06";
  e2e::run_on(run.x(), command);
}

// Clicks at the points one after the other by one xdotool run: the pointer
// moves there, then the button goes down and up without motion between.
void click_at(e2e::PuzzleRun &run, const std::vector<Point> &points) {
  std::string command = "xdotool";
  for (Point p : points)
    command += " mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) +
               " sleep 0.05 mousedown 1 sleep 0.06 mouseup 1 sleep 0.06";
  e2e::run_on(run.x(), command);
}

// Waits until the rectangle looks the same twice 100 ms apart.
bool still(e2e::PuzzleRun &run, int left, int top, int w, int h, int timeout_ms = 8000) {
  e2e::Screenshot before = look(run);
  return e2e::wait_until(
      [&] {
        e2e::sleep_ms(100);
        e2e::Screenshot now = look(run);
        bool same = e2e::changed_pixels(before, now, left, top, w, h, 8) == 0;
        before = now;
        return same;
      },
      timeout_ms);
}

// Waits until nothing moves on the play screen but the clock in its corner
// (a piece's flight home has ended, say).
void settled(e2e::PuzzleRun &run) {
  e2e::Screenshot before = look(run);
  e2e::wait_until(
      [&] {
        e2e::sleep_ms(100);
        e2e::Screenshot now = look(run);
        bool same = e2e::changed_pixels(before, now, 0, 60, 800, 540, 8) == 0 &&
                    e2e::changed_pixels(before, now, 160, 0, 640, 60, 8) == 0;
        before = now;
        return same;
      },
      3000);  // placed pieces of a vanishing puzzle blink on
}

// The arrow keys that walk a piece held over one cell to another.
std::vector<std::string> walk(const PuzzleGeometry &g, int from, int to) {
  std::vector<std::string> keys;
  for (int c = from % g.columns; c < to % g.columns; ++c) keys.push_back("Right");
  for (int c = from % g.columns; c > to % g.columns; --c) keys.push_back("Left");
  for (int r = from / g.columns; r < to / g.columns; ++r) keys.push_back("Down");
  for (int r = from / g.columns; r > to / g.columns; --r) keys.push_back("Up");
  return keys;
}

// Where the pieces lie at the start when they are not in a deck (top-left corners).
std::vector<Point> laid_out_places(const e2e::PuzzleArt &art) {
  std::vector<Point> places;
  const e2e::Picture &body = art.body();
  if (art.geometry().kind & KIND_BOX) {
    bool touching = art.geometry().rows_touch;
    int x0 = touching ? BOX_PLACE_X0_TOUCHING : BOX_PLACE_X0, y0 = touching ? BOX_PLACE_Y0_TOUCHING : BOX_PLACE_Y0;
    for (int r = 0; r < BOX_PLACE_ROWS; ++r)
      for (int k = 0; k < BOX_PLACE_COLUMNS; ++k)
        places.push_back({x0 + BOX_PLACE_DX * k - body.width / 2, y0 + BOX_PLACE_DY * r - body.height / 2});
  } else {
    for (int x : AROUND_COLUMN_X)
      for (int m = 0; m < AROUND_PER_LINE; ++m) places.push_back({x, AROUND_COLUMN_Y0 + AROUND_COLUMN_DY * m});
    for (int y : AROUND_ROW_Y)
      for (int m = 0; m < AROUND_PER_LINE; ++m) places.push_back({AROUND_ROW_X0 + AROUND_ROW_DX * m, y});
  }
  places.resize(size_t(art.piece_count()));
  return places;
}

// One game played to its end by one pair of hands.
class WholeGamePlayer {
 public:
  WholeGamePlayer(e2e::PuzzleRun &run, const e2e::ArchiveFile &archive, const e2e::PuzzleArt &art, Hands hands)
      : run_(run), archive_(archive), art_(art), g_(art.geometry()), hands_(hands),
        placed_(size_t(art.piece_count()), false) {
    card_ = archive.picture(std::string(g_.folder) + "/deck/base.xpm");
    key_ = archive.picture(std::string(g_.folder) + "/input/keys/001.xpm");
  }

  // Places every piece; false (with the reason in failure()) when a piece
  // could not be taken or placed.
  bool play() {
    if (g_.kind & KIND_DECK) {
      if (hands_ == Hands::KEYS)
        press_keys(run_, {"space"});
      else  // the next button opens the deck
        press_release(run_, {g_.deck_x + NEXT_BUTTON_DX + 10, g_.deck_y + card_.height / 2 + NEXT_BUTTON_DY});
    }
    if (!(g_.kind & KIND_DECK) && hands_ == Hands::CLICKS) return place_laid_out();
    while (placed_count() < art_.piece_count()) {
      if (++rounds_ > 3 * art_.piece_count()) return fail("too many rounds");
      if (!(hands_ == Hands::KEYS ? take_by_keys() : take_from_deck_by_clicks())) return false;
    }
    return true;
  }
  const std::string &failure() const { return failure_; }

 private:
  bool fail(const std::string &why) {
    failure_ = why + " (" + std::to_string(placed_count()) + " placed)";
    run_.shot("whole_" + std::to_string(art_.puzzle()) + "_failed");
    return false;
  }
  int placed_count() const { return int(std::count(placed_.begin(), placed_.end(), true)); }
  bool is_keypad() const { return g_.kind & KIND_KEYPAD; }
  Point top_card_middle() const { return {g_.deck_x + card_.width / 2, g_.deck_y + card_.height / 2}; }

  // The pieces not placed yet whose picture shows with its top-left corner at p.
  std::vector<int> pictures_at(const e2e::Screenshot &shot, Point p) const {
    std::vector<int> found;
    for (int j : pieces_at(art_, shot, p))
      if (!placed_[size_t(j)]) found.push_back(j);
    return found;
  }

  // The deck has finished turning (and a keypad's digits have flown in).
  bool deck_ready() {
    return still(run_, g_.deck_x - 20, g_.deck_y - 20, card_.width + 80, card_.height + 60);
  }

  // The piece last let go without a look: placed unless it does not show in
  // its cell. A piece placed a moment ago may still glow, or a deck piece
  // still darken in, so one that does not show yet is given time to.
  void check_unseen(const e2e::Screenshot &shot) {
    if (unseen_ < 0) return;
    Point at = art_.placed(unseen_, false), offset = art_.symbol_offset(unseen_);
    auto shows = [&](const e2e::Screenshot &s) {
      return e2e::match_share(s, art_.symbol(unseen_), at.x + offset.x, at.y + offset.y, 16) >= 0.8;
    };
    if (!(g_.kind & KIND_VANISH) && !shows(shot) &&
        !e2e::wait_until([&] { return shows(look(run_)); }, SHOWN_WITHIN_MS))
      placed_[size_t(unseen_)] = false;
    unseen_ = -1;
  }

  // The line of the corner under "Placed" that shows "n / total" (the clock's
  // line above it changes every second).
  static constexpr e2e::Area COUNT_LINE = {6, 72, 150, 26};
  // A placed piece glows for at most 300 ms; a pulled one darkens in for longer.
  static constexpr int SHOWN_WITHIN_MS = 3000;

  // Whether the piece just let go over its candidate's cell stayed there
  // (the count of placed pieces in the corner went up since the look
  // before) or was sent back (the empty cell shows again).
  bool snapped(int j, const e2e::Screenshot &before) {
    int column = j % g_.columns, row = j / g_.columns;
    Point cell = art_.cell(column, row, false);
    bool in = false;
    e2e::wait_until(
        [&] {
          e2e::Screenshot shot = look(run_);
          in = e2e::changed_pixels(before, shot, COUNT_LINE.left, COUNT_LINE.top, COUNT_LINE.w, COUNT_LINE.h) > 0;
          return in || e2e::match_share(shot, art_.cell_picture(column, row), cell.x, cell.y, 12) > 0.8;
        },
        3000);
    return in;
  }

  // --- the keyboard ---

  // Brings the next piece into hand by keys and places it.
  bool take_by_keys() {
    if (g_.kind & KIND_DECK) {
      if (!deck_ready()) return fail("the deck never came to rest");
      if (is_keypad()) {
        if (!answer_the_card_by_keys() || !focus_on({g_.deck_x + CARD_INSET, g_.deck_y + CARD_INSET}, art_.body()))
          return false;
        press_keys(run_, {"Return"});
        return place_by_keys();
      }
      // Tab focuses the top card (nothing else lies loose), Enter pulls its
      // piece, which keeps the focus, and Enter takes it.
      if (!focus_on({g_.deck_x, g_.deck_y}, card_)) return false;
      press_keys(run_, {"Return", "Return"});
      return place_by_keys({"Return"});
    }
    press_keys(run_, {"Tab", "Return"});
    return place_by_keys({"Tab", "Return"});
  }

  // Tab focuses the first thing that can be taken, which lies at p with
  // the picture's size. When it could not be taken yet (still growing, the
  // deck still turning), Tab reached the buttons after it: Shift+Tab goes
  // back until the ring is around it.
  bool focus_on(Point p, const e2e::Picture &size) {
    auto ringed = [&] {
      e2e::Screenshot shot = look(run_);
      return shot.near(p.x + size.width / 2, p.y - 3, RING, 24) && shot.near(p.x - 3, p.y + size.height / 2, RING, 24);
    };
    press_keys(run_, {"Tab"});
    for (int tries = 0; tries < 24; ++tries) {
      if (e2e::wait_until(ringed, 300)) return true;
      press_keys(run_, {"shift+Tab"});
    }
    return fail("the focus never reached the piece or card");
  }

  // A piece sent back from a wrong cell is taken again; a deck's piece
  // went back into its card and is pulled off again first.
  void retake_by_keys() {
    settled(run_);
    if ((g_.kind & KIND_DECK) && !is_keypad())
      press_keys(run_, {"Tab", "Return", "Return"});
    else
      press_keys(run_, {"Tab", "Return"});
  }

  bool answer_the_card_by_keys() {
    return answer_the_card(
        [&](const std::string &answer) {
          std::vector<std::string> keys;
          for (char d : answer) keys.push_back(std::string(1, d));
          keys.push_back("Return");
          press_keys(run_, keys);
        },
        [&] { press_keys(run_, {"BackSpace", "BackSpace", "BackSpace"}); });
  }

  // Reads the top card's problem, types its answer and waits for the piece
  // to grow out of the card (only then can it be taken). A digit or the
  // submit the game missed leaves a wrong or unsent answer: it is erased and
  // typed again.
  bool answer_the_card(const std::function<void(const std::string &)> &type, const std::function<void()> &erase) {
    Point home = {g_.deck_x + CARD_INSET, g_.deck_y + CARD_INSET};
    for (int tries = 0; tries < 3; ++tries) {
      int a = 0, b = 0;
      if (!read_card(archive_, look(run_), g_, card_.width, card_.height, &a, &b)) return fail("unreadable card");
      type(std::to_string(a * b));
      if (e2e::wait_until([&] { return !pictures_at(look(run_), home).empty(); }, 3000))
        return still(run_, home.x, home.y, art_.body().width, art_.body().height) ||
               fail("the piece never finished growing");
      erase();
      if (!deck_ready()) return fail("the deck never came to rest");
    }
    return fail("no piece grew out of the card");
  }

  // The cell the piece in hand is over (ringed) and the pieces its picture may be.
  // With no piece over any cell after a while, the keys that take one are
  // sent again (the game may have missed one).
  bool in_hand(int *cell, std::vector<int> *candidates, const std::vector<std::string> &again = {}) {
    for (int tries = 0; tries < 4; ++tries) {
      bool seen = e2e::wait_until(
          [&] {
            e2e::Screenshot shot = look(run_);
            *cell = ringed_cell(art_, shot);
            if (*cell < 0) return false;
            check_unseen(shot);
            *candidates = pictures_at(shot, art_.placed(*cell, false));
            return !candidates->empty();
          },
          again.empty() ? 5000 : 1500);
      if (seen) return true;
      if (*cell >= 0) continue;  // in hand, its picture still darkening in
      if (again.empty()) break;
      press_keys(run_, again);
    }
    return fail("no piece in hand over a ringed cell");
  }

  // Walks the piece in hand from its cell to another with the arrow keys,
  // until the ring shows around that cell (a key the game missed is sent again).
  bool walk_to(int *cell, int target) {
    for (int tries = 0; tries < 4 && *cell != target; ++tries) {
      press_keys(run_, walk(g_, *cell, target));
      int from = *cell;
      e2e::wait_until([&] { return (*cell = ringed_cell(art_, look(run_))) == target; }, 600);
      if (*cell < 0) *cell = from;
    }
    return *cell == target;
  }

  // Walks the piece in hand to each candidate's cell in turn and drops it
  // there until it snaps in; a wrong cell sends it back to where it was
  // taken, from where Tab and Enter take it again.
  bool place_by_keys(const std::vector<std::string> &again = {}) {
    int cell = -1;
    std::vector<int> candidates, tried;
    if (!in_hand(&cell, &candidates, again)) return false;
    while (true) {
      std::vector<int> left;
      for (int j : candidates)
        if (std::find(tried.begin(), tried.end(), j) == tried.end()) left.push_back(j);
      if (left.empty()) return fail("no cell took the piece");
      // The nearest cell first: fewer arrow keys.
      auto steps = [&](int k) { return int(walk(g_, cell, k).size()); };
      int j = *std::min_element(left.begin(), left.end(), [&](int a, int b) { return steps(a) < steps(b); });
      if (!walk_to(&cell, j)) return fail("the arrows did not bring the piece over its cell");
      e2e::Screenshot before = look(run_);
      press_keys(run_, {"Return"});
      placed_[size_t(j)] = true;
      if (left.size() == 1 && tried.empty()) {
        unseen_ = j;  // the next look tells
        return true;
      }
      if (snapped(j, before)) return true;
      placed_[size_t(j)] = false;
      tried.push_back(j);
      retake_by_keys();
      if (!in_hand(&cell, &candidates, again)) return false;
    }
  }

  // --- clicks ---

  // Every piece lies in the box or around the board from the start: each is
  // clicked up where it lies and clicked down in a cell its picture fits.
  bool place_laid_out() {
    e2e::Screenshot start = look(run_);
    for (Point home : laid_out_places(art_)) {
      std::vector<int> candidates = pictures_at(start, home);
      if (candidates.empty()) return fail("no piece found in its place");
      if (!place_by_clicks(home, candidates)) return false;
    }
    return true;
  }

  bool take_from_deck_by_clicks() {
    if (!deck_ready()) return fail("the deck never came to rest");
    Point home = {g_.deck_x + CARD_INSET, g_.deck_y + CARD_INSET};
    if (is_keypad()) {
      // Keys in reading order 1 2 3 / 4 5 6 / 7 8 9 / erase 0 submit.
      auto press = [&](int column, int row) {
        click_at(run_, {{g_.keypad_x + KEYPAD_INSET + column * (key_.width + KEY_GAP_X) + key_.width / 2,
                         g_.keypad_y + KEYPAD_INSET + row * (key_.height + KEY_GAP_Y) + key_.height / 2}});
      };
      bool answered = answer_the_card(
          [&](const std::string &answer) {
            for (char d : answer) {
              int v = d - '0';
              if (v == 0)
                press(1, 3);
              else
                press((v - 1) % 3, (v - 1) / 3);
            }
            press(2, 3);
            e2e::move(run_.x(), e2e::AWAY_X, e2e::AWAY_Y);
          },
          [&] {
            for (int i = 0; i < 3; ++i) press(0, 3);
          });
      if (!answered) return false;
      return place_by_clicks(home, pictures_at(look(run_), home));
    }
    std::vector<int> candidates;
    if (!pull_by_click(&candidates)) return false;
    return place_by_clicks(home, candidates, [&] { return pull_by_click(&candidates); });
  }

  // A click on the top card pulls its piece, which follows the pointer for
  // 4 ticks; then the pointer leaves it, hiding none of its picture.
  bool pull_by_click(std::vector<int> *candidates) {
    Point home = {g_.deck_x + CARD_INSET, g_.deck_y + CARD_INSET};
    click_at(run_, {top_card_middle()});
    e2e::sleep_ms(150);
    e2e::move(run_.x(), e2e::AWAY_X, e2e::AWAY_Y);
    e2e::wait_until([&] { return !(*candidates = pictures_at(look(run_), home)).empty(); }, 8000);
    return !candidates->empty() || fail("no piece came off the card");
  }

  // A click on the piece lying at home picks it up; the pointer carries it
  // to a candidate's cell, where a second click puts it down. A wrong cell
  // sends it flying back home (a deck's piece into its card, from which
  // bring_back pulls it again), where it is clicked up again.
  bool place_by_clicks(Point home, std::vector<int> candidates, const std::function<bool()> &bring_back = {}) {
    Point grab = middle(art_, home);
    std::vector<int> tries = candidates;
    if (tries.size() == 1) tries.push_back(tries[0]);  // a click the game missed is made again
    for (int j : tries) {
      Point target = art_.placed(j, false);
      e2e::Screenshot before = look(run_);
      click_at(run_, {grab, {grab.x + target.x - home.x, grab.y + target.y - home.y}});
      placed_[size_t(j)] = true;
      e2e::move(run_.x(), e2e::AWAY_X, e2e::AWAY_Y);  // the pointer would hide the empty cell
      if (snapped(j, before)) return true;
      placed_[size_t(j)] = false;
      settled(run_);  // it flew back
      if (bring_back && !bring_back()) return false;
    }
    std::string tried;
    for (int j : candidates) tried += " " + std::to_string(j);
    return fail("no cell took the piece; tried" + tried);
  }

  e2e::PuzzleRun &run_;
  const e2e::ArchiveFile &archive_;
  const e2e::PuzzleArt &art_;
  const PuzzleGeometry &g_;
  Hands hands_;
  e2e::Picture card_, key_;
  std::vector<bool> placed_;
  int unseen_ = -1;
  int rounds_ = 0;
  std::string failure_;
};

class KeysClicksWholeGameE2E : public KeysClicksE2E, public ::testing::WithParamInterface<WholeGame> {};

// The way in: the splash's Continue, the puzzle chosen in the title's list
// and played, the name typed. By keys: Enter, Home and Down, Enter.
void start_game(e2e::PuzzleRun &run, int puzzle, Hands hands, const std::string &name) {
  if (hands == Hands::CLICKS) {
    ASSERT_TRUE(run.reach_title()) << run.game().output();
    run.play(puzzle, name);
    return;
  }
  e2e::move(run.x(), e2e::AWAY_X, e2e::AWAY_Y);  // the pointer rests where it touches nothing
  ASSERT_TRUE(run.started()) << run.game().output();
  ASSERT_TRUE(e2e::wait_for_splash_panel(run.x()))
      << "the splash";
  press_keys(run, {"Return"});
  ASSERT_TRUE(e2e::wait_until([&] { return run.title_shown(); }, 5000)) << "the title";
  int row = 0;
  while (PUZZLE_LIST_ORDER[row] != puzzle) ++row;
  std::vector<std::string> keys = {"Home"};
  keys.insert(keys.end(), size_t(row), "Down");
  press_keys(run, keys);
  e2e::sleep_ms(500);  // the preview slides in
  press_keys(run, {"Return"});
  e2e::sleep_ms(1000);  // the name question drops in and settles
  for (char c : name) run.key(std::string(1, c));
  run.key("Return");
  e2e::sleep_ms(800);
}

TEST_P(KeysClicksWholeGameE2E, APuzzleIsFinishedToTheScoreTable) {
  const WholeGame c = GetParam();
  const std::string name = c.hands == Hands::KEYS ? "Kay" : "Cleo";
  e2e::PuzzleRun run(medium, c.depth);
  e2e::PuzzleArt art(archive, c.puzzle);
  ASSERT_TRUE(art.ok());
  start_game(run, c.puzzle, c.hands, name);
  if (HasFatalFailure()) return;
  dismiss_hints(run);
  WholeGamePlayer player(run, archive, art, c.hands);
  ASSERT_TRUE(player.play()) << player.failure();

  // The completion dialog, with its lone OK button focused: Enter or a click.
  const e2e::Picture ok = archive.picture("dialog/007.xpm"), ok_hovered = archive.picture("dialog/008.xpm");
  ASSERT_TRUE(ok.ok() && ok_hovered.ok());
  std::vector<Point> button;
  ASSERT_TRUE(e2e::wait_until(
      [&] {
        e2e::Screenshot shot = look(run);
        button = e2e::find_picture(shot, ok, 200, 250, 400, 250);
        if (button.empty()) button = e2e::find_picture(shot, ok_hovered, 200, 250, 400, 250);
        return button.size() == 1 && still(run, button[0].x, button[0].y, ok.width, ok.height, 200);
      },
      10000))
      << "the completion dialog";
  run.shot("whole_" + std::to_string(c.puzzle) + "_dialog");
  auto go_on = [&] {
    if (c.hands == Hands::KEYS)
      press_keys(run, {"Return"});
    else
      press_release(run, {e2e::AWAY_X, e2e::AWAY_Y});
  };
  if (c.hands == Hands::KEYS)
    press_keys(run, {"Return"});
  else
    run.click(button[0].x + ok.width / 2, button[0].y + ok.height / 2);
  // The score table: the first key or click shows it whole, with the new
  // line's white rim; the next one goes to the title.
  e2e::sleep_ms(800);
  go_on();
  ASSERT_TRUE(e2e::wait_until([&] { return look(run).count_near(369, 159, 427, 20, {255, 255, 255}, 16) > 1000; },
                              5000))
      << "the score table with the new line";
  EXPECT_FALSE(run.title_shown());
  go_on();
  EXPECT_TRUE(e2e::wait_until([&] { return run.title_shown(); }, 5000));
  run.quit_from_title();
  EXPECT_EQ(run.game().wait_exit(5000), 0);

  scores_init(nullptr);
  ASSERT_EQ(scores_load_file(medium.data("scores").c_str()), 1);
  const ScoreTable *table = scores_table(c.puzzle);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->log ? table->log->count : 0, 1) << "the finished game in the puzzle's log";
  EXPECT_STREQ(static_cast<const ScoreEntry *>(table->log->items[0])->name, name.c_str());
  scores_free();
}

INSTANTIATE_TEST_SUITE_P(
    Puzzles, KeysClicksWholeGameE2E,
    ::testing::Values(WholeGame{2, 24, Hands::KEYS}, WholeGame{6, 24, Hands::KEYS}, WholeGame{1, 24, Hands::KEYS},
                      WholeGame{9, 24, Hands::KEYS}, WholeGame{2, 24, Hands::CLICKS},
                      WholeGame{6, 16, Hands::CLICKS}),
    [](const ::testing::TestParamInfo<WholeGame> &info) {
      return std::string(info.param.hands == Hands::KEYS ? "keys" : "clicks") + "_puzzle" +
             std::to_string(info.param.puzzle) + "_depth" + std::to_string(info.param.depth);
    });

// The sound switch on a real audio device: SDL's disk driver writes every
// mixed sample to a file. A sound played while muted writes only silence;
// after M again, a sound is heard. The sounds are those of a piece taken by
// keys and dropped on the space under it (a snap or a "try again").
TEST_F(KeysClicksE2E, MutedSoundsWriteOnlySilenceToTheDeviceAndUnmutedOnesDoNot) {
  const std::string audio = medium.root() + "/audio.raw";
  e2e::PuzzleRun run(medium, 24, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audio, "SDL_DISKAUDIODELAY=20"});
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  run.play(0, "Mo");
  dismiss_hints(run);
  // What the device received from a byte offset on: true when any sample
  // there is not silence.
  auto heard_since = [&](size_t from) {
    std::string written = e2e::read_file(audio);
    return written.size() > from &&
           written.find_first_not_of('\0', from) != std::string::npos;
  };
  auto drop_a_piece = [&] {
    press_keys(run, {"Tab", "Return"});
    e2e::sleep_ms(300);
    press_keys(run, {"Return"});
  };
  run.key("m");
  e2e::sleep_ms(500);  // what was mixed before has been written
  size_t muted_from = e2e::read_file(audio).size();
  drop_a_piece();
  e2e::sleep_ms(1500);
  std::string written = e2e::read_file(audio);
  ASSERT_GT(written.size(), muted_from + 44100) << "the device kept running while muted";
  EXPECT_FALSE(heard_since(muted_from)) << "only silence while muted";

  run.key("m");
  e2e::sleep_ms(300);
  size_t unmuted_from = e2e::read_file(audio).size();
  drop_a_piece();
  EXPECT_TRUE(e2e::wait_until([&] { return heard_since(unmuted_from); }, 3000)) << "the sound after M again";
  back_to_title(run);
  run.quit_from_title();
  EXPECT_EQ(run.game().wait_exit(5000), 0);
}

// The focus ring where the keyboard is used: a 2-pixel band of the ring's
// yellow between lines that stand out from it by at least 3:1, around the
// focused control of each screen. Found on the screen as the longest run of
// columns that cross such a band.
struct RingSide {
  int length = 0, x = 0, y = 0;
  double contrast = 0;  // the least on the run, against either neighbour
};

double luminance(e2e::Rgb c) {
  auto linear = [](int v) {
    double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrast(e2e::Rgb a, e2e::Rgb b) {
  double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

RingSide longest_ring_side(const e2e::Screenshot &shot) {
  RingSide best;
  for (int y = 1; y + 2 < shot.height; ++y) {
    RingSide run;
    for (int x = 0; x < shot.width; ++x) {
      e2e::Rgb above = shot.at(x, y - 1), first = shot.at(x, y), second = shot.at(x, y + 1), below = shot.at(x, y + 2);
      double least = std::min(contrast(first, above), contrast(second, below));
      bool band = shot.near(x, y, RING, 40) && shot.near(x, y + 1, RING, 40) && !shot.near(x, y - 1, RING, 40) &&
                  !shot.near(x, y + 2, RING, 40) && least >= 3;
      if (!band) {
        run = RingSide{};
        continue;
      }
      if (run.length == 0) run = {0, x, y, least};
      run.length += 1;
      run.contrast = std::min(run.contrast, least);
      if (run.length > best.length) best = run;
    }
  }
  return best;
}

TEST_F(KeysClicksE2E, TheFocusRingShowsOnEveryScreenWithAKeyboardFocus) {
  e2e::PuzzleRun run(medium);
  e2e::move(run.x(), e2e::AWAY_X, e2e::AWAY_Y);
  ASSERT_TRUE(run.started()) << run.game().output();
  struct Step {
    const char *screen;
    std::vector<std::string> keys;  // the keys that lead there
    bool hints;                     // the screen opens with hint captions, ended first
    std::vector<std::string> focus; // the keys that then move the focus
    int left, top, right, bottom;   // where the ring's side must lie
  };
  // By keys alone: the splash (Continue focused), the title (Tab reaches the
  // buttons), its exit question (No focused), the name question (OK), a
  // piece on the play screen (Tab) and the space under it once taken, the
  // return question, and a space of the study board (an arrow).
  const PuzzleGeometry &g = PUZZLE_GEOMETRY[0];
  e2e::PuzzleArt art(archive, 0);
  Point first_cell = art.cell(0, 0, true);
  const std::vector<Step> steps = {
      {"splash", {}, false, {}, 600, 420, 800, 520},
      {"title", {"Return"}, false, {"Tab"}, 0, 0, 800, 600},
      {"exit question", {"Escape"}, false, {}, 150, 200, 650, 450},
      {"name question", {"n", "Home", "Return"}, false, {}, 150, 200, 650, 450},
      {"play", {"k", "a", "y", "Return"}, true, {"Tab"}, 0, 260, 800, 600},
      {"play, piece taken", {"Return"}, false, {}, 0, g.top_play, 800, 260},
      {"return question", {"Escape", "Escape"}, false, {}, 150, 200, 650, 450},
      {"study", {"y", "s"}, true, {"Right"}, first_cell.x - 8, first_cell.y - 8, first_cell.x + 8, first_cell.y + 8},
  };
  ASSERT_TRUE(e2e::wait_for_splash_panel(run.x()));
  for (const Step &step : steps) {
    for (const std::string &k : step.keys) {
      press_keys(run, {k});
      e2e::sleep_ms(k.size() > 1 || k == "y" || k == "s" ? 1500 : 100);  // a screen or a question comes in
    }
    if (step.hints) dismiss_hints(run);
    press_keys(run, step.focus);
    RingSide side;
    e2e::wait_until([&] { return (side = longest_ring_side(look(run))).length >= 20; }, 3000);
    run.shot(std::string("ring_") + step.screen);
    EXPECT_GE(side.length, 20) << step.screen << ": a ring shows";
    EXPECT_GE(side.contrast, 3.0) << step.screen;
    EXPECT_TRUE(side.x >= step.left && side.x <= step.right && side.y >= step.top && side.y <= step.bottom)
        << step.screen << ": the ring's side at " << side.x << ", " << side.y;
  }
  press_keys(run, {"Escape"});
  EXPECT_TRUE(e2e::wait_until([&] { return run.title_shown(); }, 5000));
  run.quit_from_title();
  EXPECT_EQ(run.game().wait_exit(5000), 0);
}

}  // namespace
