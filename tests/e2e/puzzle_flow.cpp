// End-to-end helpers for the puzzle screens.
#include "tests/e2e/puzzle_flow.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace e2e {

namespace {

// Drives the real game through X input and reads its state from screenshots, by counting colours
// near fixed spots or matching the archive's pictures. The free functions handle the splash and
// title, PuzzleArt turns geometry and pictures into screen positions, and PuzzleRun owns the
// display and the game and strings clicks, keys and waits into whole steps. An action that starts
// a motion needs a screenshot taken before it, which settle compares with later looks. A run goes
// through reach_title first; play, study and quit_from_title start from the title.
std::string numbered(const std::string &prefix, int n) {
  char name[16];
  std::snprintf(name, sizeof name, "%03d.xpm", n);
  return prefix + name;
}

const Rgb PANEL_CREAM = {248, 244, 224};

// Named after the display too, so that tests running side by side keep their own files.
Screenshot look(XServer &x, const std::string &name) { return screenshot(x, "x" + x.display().substr(1) + "_" + name); }

}  // namespace

bool splash_panel_shown(XServer &x) {
  // The strip holds 400 * 20 = 8000 pixels, so about three eighths may be something other than
  // cream.
  return look(x, "splash").count_near(300, 150, 400, 20, PANEL_CREAM) > 5000;
}

bool wait_for_splash_panel(XServer &x) {
  return wait_until([&] { return splash_panel_shown(x); }, 8000);
}

bool press_splash_button(XServer &x, int px, int py) {
  // The loop below takes a missing panel as success, so the panel must have been seen first.
  if (!wait_for_splash_panel(x)) return false;
  for (int tries = 0; tries < 5; ++tries) {
    click(x, px, py);
    move(x, AWAY_X, AWAY_Y);
    // Cream left of x = 650 alone could pass the splash test (350 * 20 = 7000 pixels), so a
    // recognised title ends the wait too.
    if (wait_until([&] { return !splash_panel_shown(x) || title_shown(x); }, 1500)) return true;
  }
  return false;
}

bool answer_yes_until_closing_splash(XServer &x) {
  for (int tries = 0; tries < 5; ++tries) {
    key(x, "y");
    if (wait_until([&] { return splash_panel_shown(x); }, 2000)) return true;
  }
  return false;
}

bool title_shown(XServer &x) {
  Screenshot s = look(x, "title");
  // More than half of the 200 pixels around the Quit button's centre must be near its colour, and
  // the strip on the right must hold no cream at all.
  return s.count_near(TITLE_QUIT_X - 10, TITLE_QUIT_Y - 5, 20, 10, {200, 100, 104}, 40) > 100 &&
         s.count_near(650, 150, 110, 20, PANEL_CREAM) == 0;
}

PuzzleArt::PuzzleArt(const ArchiveFile &archive, int puzzle) : puzzle_(puzzle) {
  const std::string folder = std::string(geometry().folder) + "/";
  board_ = archive.picture(folder + "board/base.xpm");
  body_ = archive.picture(folder + "piece/base.xpm");
  // Files count from 001 but pieces from 0: piece 6 is read from 007.xpm.
  for (int j = 1; j <= geometry().piece_count; ++j)
    symbols_.push_back(archive.picture(numbered(folder + "piece/symbols/", j)));
  for (int j = 1; j <= geometry().cell_count; ++j)
    cells_.push_back(archive.picture(numbered(folder + "board/pieces/", j)));
  // A single unreadable picture makes the whole set not ok, so check ok() before using the others.
  ok_ = board_.ok() && body_.ok();
  for (const Picture &p : symbols_) ok_ = ok_ && p.ok();
  for (const Picture &p : cells_) ok_ = ok_ && p.ok();
}

const Picture &PuzzleArt::cell_picture(int column, int row) const {
  // One picture per row where there are as many pictures as rows, else one per cell.
  int index = geometry().cell_count == geometry().rows ? row : row * geometry().columns + column;
  // With 4 columns, column 1 of row 2 is picture 2 * 4 + 1 = 9, or picture 2 when each row has
  // one.
  return cells_[size_t(index)];
}

bool PuzzleArt::unique(int piece) const {
  for (int j = 0; j < piece_count(); ++j)
    if (j != piece && symbols_[size_t(j)].same_as(symbols_[size_t(piece)])) return false;
  return true;
}

Point PuzzleArt::cell(int column, int row, bool study) const {
  const PuzzleGeometry &g = geometry();
  // Columns are always one pixel apart, rows only where they don't touch: with cell_w 50, column 2
  // starts 102 pixels right of the first.
  int pitch = g.rows_touch ? g.cell_h : g.cell_h + 1;
  return {board_x() + g.origin_x + column * (g.cell_w + 1), board_y(study) + g.origin_y + row * pitch};
}

Point PuzzleArt::placed(int piece, bool study) const {
  // Pieces are numbered in reading order of their cells: with 5 columns, piece 7 belongs in column
  // 2, row 1.
  Point c = cell(piece % geometry().columns, piece / geometry().columns, study);
  return {c.x + 1, c.y + 1};
}

Point PuzzleArt::symbol_offset(int piece) const {
  const Picture &s = symbol(piece);
  bool on_top = puzzle_ == 10;  // the clock's time sits at the top of its piece
  // Each size is halved before subtracting, which can differ by a pixel from halving the
  // difference: body 60 and symbol 41 give 30 - 20 = 10, not 9.
  return {body_.width / 2 - s.width / 2, on_top ? 3 : body_.height / 2 - s.height / 2};
}

std::vector<Point> PuzzleArt::find_piece(const Screenshot &shot, int piece, int left, int top, int w, int h) const {
  std::vector<Point> pieces;
  Point offset = symbol_offset(piece);
  // The search is for the symbol, so the rectangle moves by its offset and each hit moves back to
  // the piece's corner.
  for (Point p : find_picture(shot, symbol(piece), left + offset.x, top + offset.y, w, h))
    pieces.push_back({p.x - offset.x, p.y - offset.y});
  return pieces;
}

bool PuzzleArt::shown_placed(const Screenshot &shot, int piece, bool study) const {
  Point at = placed(piece, study);
  Point offset = symbol_offset(piece);
  return match_share(shot, symbol(piece), at.x + offset.x, at.y + offset.y) > 0.97;
}

double PuzzleArt::board_share(const Screenshot &shot, int x, int y) const {
  const PuzzleGeometry &g = geometry();
  // The compared rows stop 20 above the column labels, or above the grid where column_y is 0: a
  // column_y of 60 leaves 40 rows.
  int rows = (g.labels.column_y > 0 ? g.labels.column_y : g.origin_y) - 20;
  return match_share_rows(shot, board_, x, y, 0, rows, 12);
}

// The game is started on x_, so x_ must stay declared before game_; the game is then also
// destroyed before its display.
PuzzleRun::PuzzleRun(Medium &medium, int depth, const std::vector<std::string> &env)
    : medium_(medium), x_(depth), game_(x_, medium.bin("kalmio"), env) {}

bool PuzzleRun::started() { return x_.ok() && game_.started() && game_.wait_window(); }

bool PuzzleRun::title_shown() { return e2e::title_shown(x_); }

bool PuzzleRun::reach_title() {
  return started() && press_splash_button(x_, SPLASH_LOWER_X, SPLASH_LOWER_Y) &&
         wait_until([&] { return title_shown(); }, 5000);
}

void PuzzleRun::pick(int puzzle) {
  // The puzzle must be in PUZZLE_LIST_ORDER, as nothing else ends this search.
  int row = 0;
  while (PUZZLE_LIST_ORDER[row] != puzzle) ++row;
  Screenshot before = shot("pick");
  // Rows are 35 pixels high from y = 130, and 17 more reaches the middle: row 2 is clicked at 217.
  click(100, 130 + 35 * row + 17);
  settle(before, RIGHT_OF_LIST);  // the preview slides in and the column grows
}

void PuzzleRun::play(int puzzle, const std::string &name) {
  pick(puzzle);
  Screenshot before = shot("play");
  click(COLUMN_X, PLAY_Y);
  settle(before, MIDDLE);  // the name question drops in
  for (char c : name) e2e::key(x_, std::string(1, c));
  e2e::key(x_, "Return");
  sleep_ms(800);
}

void PuzzleRun::study(int puzzle) {
  pick(puzzle);
  click(COLUMN_X, STUDY_Y);
  sleep_ms(1500);  // the transition reveals twice
}

void PuzzleRun::click(int px, int py) {
  e2e::click(x_, px, py);
  e2e::move(x_, AWAY_X, AWAY_Y);
}

void PuzzleRun::key(const std::string &name) { e2e::key(x_, name); }

void PuzzleRun::drag(Point from, Point to) {
  e2e::move(x_, from.x, from.y);
  sleep_ms(100);
  button_down(x_);
  sleep_ms(100);
  constexpr int STEPS = 8;
  for (int i = 1; i <= STEPS; ++i) {
    // Multiplying before dividing keeps the small steps and lands exactly on the target: from 100
    // to 130 the first stop is 103, the eighth 130.
    e2e::move(x_, from.x + (to.x - from.x) * i / STEPS, from.y + (to.y - from.y) * i / STEPS);
    sleep_ms(40);
  }
  sleep_ms(100);
  button_up(x_);
  sleep_ms(100);
  // The pointer leaves only after the release, or the piece would be dragged along.
  e2e::move(x_, AWAY_X, AWAY_Y);
  sleep_ms(100);
}

bool PuzzleRun::settle(const Screenshot &before, Area area, int change_ms, int timeout_ms) {
  auto start = std::chrono::steady_clock::now();
  auto waited = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  };
  auto differ = [&](const Screenshot &a, const Screenshot &b) {
    return changed_pixels(a, b, area.left, area.top, area.w, area.h, 0) > 0;
  };
  Screenshot last = before;
  bool changed = false;
  int still_looks = 0;
  while (waited() < timeout_ms) {
    sleep_ms(SETTLE_LOOK_MS);
    Screenshot now = shot("settle");
    if (!now.ok()) return false;
    // Two equal comparisons in a row mean three equal looks. The first look that differs from
    // before also differs from the last one, so counting starts afresh at the change.
    still_looks = differ(now, last) ? 0 : still_looks + 1;
    // Once set this stays set, so an area that returns to its old look still counts as changed.
    changed = changed || differ(now, before);
    last = std::move(now);
    if (!changed && waited() >= change_ms) return true;  // the action left the area as it was
    if (changed && still_looks >= 2) return true;
  }
  return false;
}

bool PuzzleRun::wait_still(int left, int top, int w, int h, int timeout_ms) {
  Screenshot before = shot("still");
  return wait_until(
      [&] {
        sleep_ms(200);
        Screenshot now = shot("still");
        bool still = changed_pixels(before, now, left, top, w, h, 8) == 0;
        // Each look is compared with the one before it, not the first, so the area may end up
        // different. Changes of up to 8 per channel between looks pass as still.
        before = now;
        return still;
      },
      timeout_ms);
}

// Quit asks "Exit program?"; Yes leads to the closing splash, whose Quit
// (above its lower button) ends the game once its panel shows.
void PuzzleRun::quit_from_title() {
  Screenshot before = shot("quit");
  // The title dims behind the question; a click the game missed is made again.
  auto dimmed = [&] { return shot("quit_question").at(400, 20).b < before.at(400, 20).b * 3 / 4; };
  for (int tries = 0; tries < 3; ++tries) {
    click(TITLE_QUIT_X, TITLE_QUIT_Y);
    if (wait_until(dimmed, 1500)) break;
  }
  settle(before, MIDDLE);  // the question drops in
  // Neither result is passed on, so a caller learns whether the game ended from its exit.
  answer_yes_until_closing_splash(x_);
  press_splash_button(x_, SPLASH_QUIT_X, SPLASH_QUIT_Y);
}

Screenshot PuzzleRun::shot(const std::string &name) { return look(x_, name); }

bool shown_placed_soon(PuzzleRun &run, const PuzzleArt &art, int piece, const std::string &name, int timeout_ms) {
  return wait_until([&] { return art.shown_placed(run.shot(name), piece, false); }, timeout_ms);
}

void dismiss_hints(PuzzleRun &run) {
  sleep_ms(300);
  for (int i = 0; i < 8; ++i) run.key("m");
  sleep_ms(200);
}

void back_to_title(PuzzleRun &run) {
  Screenshot before = run.shot("return");
  run.key("Escape");
  run.settle(before, MIDDLE);  // the return question drops in
  run.key("y");
  EXPECT_TRUE(wait_until([&] { return run.title_shown(); }, 3000));
}

Point middle(const PuzzleArt &art, Point p) { return {p.x + art.body().width / 2, p.y + art.body().height / 2}; }

// Several pieces may be returned for one place, since pieces with equal symbols all match;
// PuzzleArt::unique tells which have no double.
std::vector<int> pieces_at(const PuzzleArt &art, const Screenshot &shot, Point p) {
  std::vector<int> found;
  for (int j = 0; j < art.piece_count(); ++j) {
    Point offset = art.symbol_offset(j);
    if (match_share(shot, art.symbol(j), p.x + offset.x, p.y + offset.y) > 0.97) found.push_back(j);
  }
  return found;
}

bool read_card(const ArchiveFile &archive, const Screenshot &shot, const PuzzleGeometry &g, int card_w, int card_h,
               int *a, int *b) {
  struct Hit {
    Point at;
    int symbol, size;
  };
  std::vector<Hit> hits;
  for (int s = 0; s < g.deck_symbols; ++s) {
    char name[64];
    std::snprintf(name, sizeof name, "%s/deck/symbols/%03d.xpm", g.folder, s + 1);
    Picture symbol = archive.picture(name);
    // Opaque pixels measure a symbol's size, which decides between overlapping hits.
    int size = int(std::count(symbol.opaque.begin(), symbol.opaque.end(), true));
    for (Point p : find_picture(shot, symbol, g.deck_x, g.deck_y, card_w, card_h, 0.99)) hits.push_back({p, s, size});
  }
  // A digit whose strokes lie inside a larger one's is the larger one.
  std::sort(hits.begin(), hits.end(), [](const Hit &l, const Hit &r) { return l.size > r.size; });
  // Larger hits come first, so a smaller one less than 6 pixels away sideways is dropped: with a
  // large hit at x = 100, a small one at 103 goes and one at 106 stays.
  std::vector<Hit> kept;
  for (const Hit &h : hits) {
    bool covered = false;
    for (const Hit &k : kept)
      if (std::abs(k.at.x - h.at.x) < 6) covered = true;
    if (!covered) kept.push_back(h);
  }
  // Sorting by size lost the reading order, which the text needs.
  std::sort(kept.begin(), kept.end(), [](const Hit &l, const Hit &r) { return l.at.x < r.at.x; });
  std::string text;
  for (const Hit &h : kept) text += h.symbol == 10 ? 'x' : char('0' + h.symbol);
  // Both numbers must be read: "12x4" gives 12 and 4, while "3x" fails with *a already set, so use
  // neither after false.
  return std::sscanf(text.c_str(), "%dx%d", a, b) == 2;
}

int changed_pixels(const Screenshot &a, const Screenshot &b, int left, int top, int w, int h, int tolerance) {
  int count = 0;
  for (int y = top; y < top + h; ++y)
    for (int x = left; x < left + w; ++x) {
      Rgb p = a.at(x, y), q = b.at(x, y);
      // One channel over the tolerance is enough, and a difference equal to it is not: at 8, 100
      // against 108 counts as the same.
      if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance || std::abs(p.b - q.b) > tolerance)
        ++count;
    }
  return count;
}

}  // namespace e2e
