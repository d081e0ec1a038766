// The eleven puzzles' data: the mathematics of every piece, the jigsaw
// geometry, the layout around the board, the members each puzzle loads, and
// the study texts.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "game/display/video.h"
#include "game/images/image.h"
#include "game/images/xpm.h"
#include "game/resources/archive.h"
#include "tools/datagen/art/art.h"
#include "tools/datagen/producers.h"
#include "tools/datagen/puzzles/puzzle_art.h"
#include "tools/datagen/puzzles/puzzle_compose.h"
#include "tools/datagen/puzzles/puzzle_model.h"

using namespace puzzles;

namespace {

// cairo keeps the fonts it has looked up for the life of the process; let it
// go at the end so that the leak checker sees only our own allocations.
class CairoCaches : public ::testing::Environment {
  void TearDown() override { cairo_debug_reset_static_data(); }
};
const auto *const cairo_caches = ::testing::AddGlobalTestEnvironment(new CairoCaches);

}  // namespace

// fontconfig's own configuration outlives every caller by design; the leak
// checker of sanitizer builds is told so. Ignored in other builds.
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// What the player reads on label picture n.
int label_value(const PuzzleContent &c, int n) { return c.labels[size_t(n)].value; }

}  // namespace

// ---- The table the game configures ----------------------------------------

TEST(PuzzleTable, KindFlagsAndCountsAgreeWithTheGame) {
  const uint32_t FLAGS[PUZZLE_COUNT] = {0x04, 0x1B, 0x04, 0x1B, 0x49, 0x49, 0x29, 0x29, 0x09, 0x00, 0x29};
  for (int p = 0; p < PUZZLE_COUNT; ++p) {
    const PuzzleLayout &l = puzzle_layout(p);
    SCOPED_TRACE(l.name);
    EXPECT_EQ(l.kind, FLAGS[p]);
    PuzzleContent c = puzzle_content(p);
    EXPECT_EQ(int(c.pieces.size()), l.columns * l.rows) << "one piece per cell";
    EXPECT_EQ(int(c.cells.size()), l.cell_count);
    EXPECT_EQ(int(c.labels.size()), l.label_count);
  }
}

// ---- Every answer is right -------------------------------------------------

TEST(PuzzleContent, TablePiecesAreRowLabelTimesColumnLabel) {
  // Counting, multiplication and factors: piece j sits where its row's step
  // (or factor) meets the column's count, as the labels show them.
  for (int p : {0, 1, 2, 3, 8}) {
    const PuzzleLayout &l = puzzle_layout(p);
    PuzzleContent c = puzzle_content(p);
    SCOPED_TRACE(l.name);
    for (int j = 0; j < l.piece_count; ++j) {
      int column = label_value(c, j % l.columns), row = label_value(c, l.labels.first_row_label + j / l.columns);
      EXPECT_EQ(c.pieces[size_t(j)].kind, PieceKind::number);
      EXPECT_EQ(c.pieces[size_t(j)].value, row * column) << "piece " << j;
    }
  }
  // The steps themselves: 1-5 and 6-10, columns 1 to 10.
  EXPECT_EQ(puzzle_content(0).labels[10].text, "+1");
  EXPECT_EQ(puzzle_content(2).labels[14].text, "+10");
  EXPECT_EQ(puzzle_content(8).labels[9].value, 10);
}

TEST(PuzzleContent, KeypadProblemsAndAnswers) {
  struct Case {
    int p, j;
    const char *text;
    int answer;
  };
  const Case cases[] = {{1, 49, "5x10", 50}, {3, 49, "10x10", 100}, {1, 0, "1x1", 1}, {3, 0, "6x1", 6},
                        {1, 23, "3x4", 12}};
  for (const Case &k : cases) {
    Piece piece = puzzle_content(k.p).pieces[size_t(k.j)];
    EXPECT_EQ(piece.text, k.text) << "puzzle " << k.p << " piece " << k.j;
    EXPECT_EQ(piece.answer, k.answer);
  }
  // Every keypad piece: the answer the game asks for is (row factor) x (column
  // factor) of its target, and the piece's own picture shows that product.
  for (int p : {1, 3}) {
    int first = p == 1 ? 1 : 6;
    PuzzleContent c = puzzle_content(p);
    for (int j = 0; j < 50; ++j) {
      const Piece &piece = c.pieces[size_t(j)];
      int row = first + j / 10, column = j % 10 + 1;
      EXPECT_EQ(piece.answer, row * column);
      EXPECT_EQ(piece.value, piece.answer);
      EXPECT_EQ(piece.text, std::to_string(row) + "x" + std::to_string(column));
    }
  }
}

TEST(PuzzleContent, DivisionPiecesMeetTheirQuotientAndDivisor) {
  for (int p : {4, 5}) {
    const PuzzleLayout &l = puzzle_layout(p);
    PuzzleContent c = puzzle_content(p);
    for (int j = 0; j < l.piece_count; ++j) {
      const Piece &piece = c.pieces[size_t(j)];
      int quotient = label_value(c, j % 10), divisor = label_value(c, 10 + j / 10);
      ASSERT_EQ(piece.kind, PieceKind::division);
      EXPECT_EQ(piece.divisor, divisor) << "piece " << j;
      EXPECT_EQ(piece.value % piece.divisor, 0) << "divides exactly";
      EXPECT_EQ(piece.value / piece.divisor, quotient) << "piece " << j;
    }
  }
  // 24 / 4 sits at quotient 6, divisor 4.
  const Piece example = puzzle_content(4).pieces[3 * 10 + 5];
  EXPECT_EQ(example.value, 24);
  EXPECT_EQ(example.divisor, 4);
  EXPECT_EQ(puzzle_content(5).labels[10].text, "\xC3\xB7" "6");
}

TEST(PuzzleContent, ConsumerPricesAreColumnCoinPlusBothRowCoins) {
  // The right-hand column of coins shows label pictures in this order.
  const int RIGHT[6] = {2, 5, 1, 4, 0, 3};
  PuzzleContent c = puzzle_content(6);
  for (int j = 0; j < 36; ++j) {
    int row = j / 6, column = j % 6;
    int expected = label_value(c, column) + label_value(c, row) + label_value(c, RIGHT[row]);
    EXPECT_EQ(c.pieces[size_t(j)].value, expected) << "piece " << j;
  }
}

TEST(PuzzleContent, MoneyTotalsAreTheFourCoinsInLine) {
  PuzzleContent c = puzzle_content(9);
  for (int j = 0; j < 36; ++j) {
    int column_coin = label_value(c, j % 6), row_coin = label_value(c, j / 6);
    EXPECT_EQ(c.pieces[size_t(j)].value, 2 * column_coin + 2 * row_coin) << "piece " << j;
  }
}

TEST(PuzzleContent, CoinsAndPrices) {
  for (int p : {6, 9}) {
    PuzzleContent c = puzzle_content(p);
    std::vector<int> coins;
    for (const Label &label : c.labels) {
      EXPECT_TRUE(label.coin);
      coins.push_back(label.value);
    }
    EXPECT_EQ(coins, (std::vector<int>{1, 5, 10, 25, 50, 100}));
    // Each space holds a different item to buy.
    std::set<std::pair<int, int>> items;
    for (const Cell &cell : c.cells) items.insert({cell.item, cell.item_tint});
    EXPECT_EQ(items.size(), 36u);
  }
  const std::pair<int, const char *> texts[] = {
      {1, "1\xC2\xA2"}, {76, "76\xC2\xA2"}, {100, "100\xC2\xA2"}, {135, "135\xC2\xA2"}, {400, "400\xC2\xA2"}};
  for (auto [cents, text] : texts) EXPECT_EQ(money_text(cents), text);
}

TEST(PuzzleContent, FractionPiecesReduceToTheirCell) {
  PuzzleContent c = puzzle_content(7);
  int already_lowest = 0;
  for (int j = 0; j < 40; ++j) {
    const Cell &cell = c.cells[size_t(j)];
    const Piece &piece = c.pieces[size_t(j)];
    SCOPED_TRACE("piece " + std::to_string(j));
    EXPECT_EQ(gcd(cell.num, cell.den), 1) << "the space shows lowest terms";
    EXPECT_GT(cell.num, 0);
    EXPECT_LT(cell.num, cell.den);
    EXPECT_GT(piece.coloured, 0);
    EXPECT_LT(piece.coloured, piece.parts);
    EXPECT_LE(piece.parts, 12) << "parts small enough to count";
    int g = gcd(piece.coloured, piece.parts);
    EXPECT_EQ(piece.coloured / g, cell.num);
    EXPECT_EQ(piece.parts / g, cell.den);
    if (piece.shape == Shape::grid) {
      ASSERT_GE(piece.grid_rows, 2);
      EXPECT_EQ(piece.parts % piece.grid_rows, 0);
      EXPECT_GE(piece.parts / piece.grid_rows, 2);
    }
    already_lowest += g == 1;
  }
  EXPECT_LT(already_lowest, 20) << "most pieces need simplifying";
}

TEST(PuzzleContent, FractionAnswersSpreadAndShapesStayCountable) {
  PuzzleContent c = puzzle_content(7);
  std::map<std::pair<int, int>, int> spaces;
  std::set<int> denominators;
  for (int j = 0; j < 40; ++j) {
    const Cell &cell = c.cells[size_t(j)];
    const Piece &piece = c.pieces[size_t(j)];
    SCOPED_TRACE("piece " + std::to_string(j));
    ++spaces[{cell.num, cell.den}];
    denominators.insert(cell.den);
    switch (piece.shape) {
      case Shape::pie:
        EXPECT_LE(piece.parts, 8) << "slices";
        break;
      case Shape::bar:
        EXPECT_LE(piece.parts, 4) << "stripes";
        break;
      case Shape::grid:
        EXPECT_LE(piece.grid_rows, 5);
        EXPECT_LE(piece.parts / piece.grid_rows, 4);
        break;
    }
  }
  for (auto [fraction, count] : spaces)
    EXPECT_LE(count, 3) << fraction.first << "/" << fraction.second << " answers too many spaces";
  EXPECT_EQ(denominators, (std::set<int>{2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(spaces.size(), 21u) << "every fraction in lowest terms with a denominator up to 8";
}

TEST(PuzzleContent, ClockFacesReadAsTheirCellsTime) {
  PuzzleContent c = puzzle_content(10);
  std::set<std::string> times;
  for (int j = 0; j < 48; ++j) {
    const Cell &cell = c.cells[size_t(j)];
    const Piece &piece = c.pieces[size_t(j)];
    std::string text = time_text(cell.hour, cell.minute);
    times.insert(text);
    // Read the face the way a child does: minutes from the long hand, the
    // hour from the last number the short hand has passed.
    HandAngles hands = clock_hands(piece.hour, piece.minute);
    int minute = int(std::lround(hands.minute / 6.0)) % 60;
    int hour = int(std::floor(hands.hour / 30.0 + 1e-9)) % 12;
    if (hour == 0) hour = 12;
    EXPECT_EQ(time_text(hour, minute), text) << "piece " << j;
    EXPECT_EQ(cell.minute % 5, 0);
  }
  EXPECT_EQ(times.size(), 48u) << "every space shows a different time";
  EXPECT_EQ(time_text(3, 5), "3:05");
  EXPECT_DOUBLE_EQ(clock_hands(12, 30).hour, 15.0);
  EXPECT_DOUBLE_EQ(clock_hands(9, 45).hour, 292.5);
}

// ---- Jigsaw geometry -------------------------------------------------------

namespace {

struct Box {
  int x0, y0, x1, y1;  // inclusive
  bool intersects(const Box &o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};
Box box(int x, int y, int w, int h) { return {x, y, x + w - 1, y + h - 1}; }

}  // namespace

TEST(PuzzleKnobs, NotchesStayClearOfEachOtherAtEveryOffset) {
  // The game restores the screen under both notch rectangles; if they ever
  // overlapped, one notch would wipe the other.
  for (int p = 0; p < PUZZLE_COUNT; ++p) {
    const PuzzleLayout &l = puzzle_layout(p);
    FragmentSizes f = piece_fragment_sizes(l);
    SCOPED_TRACE(l.name);
    for (int bottom = 10; bottom <= 30; ++bottom)
      for (int right = 10; right <= 20; ++right) {
        Box b = box(bottom - 1, l.cell_h - f.h[2], f.w[2], f.h[2]);
        Box r = box(l.cell_w - f.w[1], right - 1, f.w[1], f.h[1]);
        ASSERT_FALSE(b.intersects(r)) << bottom << ", " << right;
        ASSERT_GE(b.x0, 0);
        ASSERT_LE(b.x1, l.cell_w - 1);
        ASSERT_LE(r.y1, l.cell_h - 1);
      }
    for (int top = 10; top <= 30; ++top) EXPECT_LE(top - 1 + f.w[0], l.cell_w) << "top tab within the edge";
    for (int left = 10; left <= 20; ++left) EXPECT_LE(left + f.h[3], l.cell_h) << "left tab within the edge";
  }
}

TEST(PuzzleKnobs, PlacedNeighboursInterlockExactly) {
  // Two placed pieces, one above the other and one beside the other: the
  // part of a tab that reaches into the neighbour's body covers exactly the
  // neighbour's notch, and what the board prints under a tab lies exactly
  // where the tab will sit.
  for (int p = 0; p < PUZZLE_COUNT; ++p) {
    const PuzzleLayout &l = puzzle_layout(p);
    FragmentSizes f = piece_fragment_sizes(l), neg = board_negative_sizes(l), pos = board_positive_sizes(l);
    SCOPED_TRACE(l.name);
    const int off = 17;
    int X = cell_x(l, 0), Y = cell_y(l, 0);
    // Vertical neighbours: pieces at cell + 1.
    int upper_y = Y + 1, lower_y = cell_y(l, 1) + 1, px = X + 1;
    Box notch = box(px + off - 1, upper_y + l.cell_h - f.h[2], f.w[2], f.h[2]);
    Box tab = box(px + off - 1, lower_y - f.h[0] + 1, f.w[0], f.h[0]);
    Box tab_in_upper = {tab.x0, tab.y0, tab.x1, upper_y + l.cell_h - 1};
    EXPECT_EQ(tab_in_upper.x0, notch.x0);
    EXPECT_EQ(tab_in_upper.x1, notch.x1);
    EXPECT_EQ(tab_in_upper.y0, notch.y0);
    EXPECT_EQ(tab_in_upper.y1, notch.y1);
    // The board's outline for that tab: the tab without the row it shares with the body.
    int lower_Y = cell_y(l, 1);
    Box printed = box(X + off, lower_Y - neg.h[0] + 1, neg.w[0], neg.h[0]);
    EXPECT_EQ(printed.x0, tab.x0);
    EXPECT_EQ(printed.y0, tab.y0);
    EXPECT_EQ(printed.y1, tab.y1 - 1);
    // Horizontal neighbours.
    int left_x = X + 1, right_x = cell_x(l, 1) + 1, py = Y + 1;
    Box rnotch = box(left_x + l.cell_w - f.w[1], py + off - 1, f.w[1], f.h[1]);
    Box ltab = box(right_x - f.w[3], py + off, f.w[3], f.h[3]);
    EXPECT_EQ(ltab.x0, rnotch.x0);
    EXPECT_EQ(rnotch.x1, left_x + l.cell_w - 1);
    EXPECT_EQ(ltab.y0, rnotch.y0 + 1) << "the notch's first row is body, its hole starts one lower";
    EXPECT_EQ(ltab.y1, rnotch.y1);
    Box lprinted = box(cell_x(l, 1) - neg.w[3] + 1, Y + off, neg.w[3], neg.h[3]);
    EXPECT_EQ(lprinted.x0, ltab.x0);
    EXPECT_EQ(lprinted.x1, ltab.x1);
    EXPECT_EQ(lprinted.y1, ltab.y1);
    // The frame's tabs along the last row and column fill the notches there.
    int last_Y = cell_y(l, l.rows - 1);
    Box frame_tab = box(X + off, last_Y + l.cell_h - pos.h[0], pos.w[0], pos.h[0]);
    Box last_notch = box(px + off - 1, last_Y + 1 + l.cell_h - f.h[2], f.w[2], f.h[2]);
    EXPECT_EQ(frame_tab.y0, last_notch.y0);
    EXPECT_EQ(frame_tab.y1, last_Y + l.cell_h - 1) << "stops where the grid ends";
    int last_X = cell_x(l, l.columns - 1);
    Box frame_rtab = box(last_X + l.cell_w - pos.w[3], Y + off, pos.w[3], pos.h[3]);
    Box last_rnotch = box(last_X + 1 + l.cell_w - f.w[1], py + off - 1, f.w[1], f.h[1]);
    EXPECT_EQ(frame_rtab.x0, last_rnotch.x0);
    EXPECT_EQ(frame_rtab.y0, last_rnotch.y0);
  }
}

// ---- Layout around the board -------------------------------------------------

TEST(PuzzleLayout, BoardLeavesRoomForEverythingAroundIt) {
  for (int p = 0; p < PUZZLE_COUNT; ++p) {
    const PuzzleLayout &l = puzzle_layout(p);
    SCOPED_TRACE(l.name);
    KnobSize k = knob_size(l);
    for (bool study : {false, true}) {
      Rect b = board_rect(l, study);
      EXPECT_GE(b.x, 0);
      EXPECT_LE(b.x + b.w, 800);
      EXPECT_GE(b.y, 0);
      EXPECT_LE(b.y + b.h, 600);
    }
    // The grid and the knobs of its first row and column fit inside the board.
    EXPECT_GE(l.origin_x - k.depth, 4);
    EXPECT_GE(l.origin_y - k.depth, 4);
    EXPECT_LE(cell_x(l, l.columns - 1) + l.cell_w + 1, l.board_w - 4);
    EXPECT_LE(cell_y(l, l.rows - 1) + l.cell_h + 1, l.board_h - 4);
    Rect board = board_rect(l, false);
    // The play screen's clock and placed count ("Placed 48 / 48") fill the top-left corner.
    EXPECT_FALSE(rects_overlap(board, Rect{0, 0, 110, 46}));
    for (const Rect &r : play_furniture(l))
      EXPECT_FALSE(rects_overlap(board, r)) << "board collides with " << r.x << "," << r.y << " " << r.w << "x" << r.h;
    // Pieces dealt around the board or into the box never overlap each other.
    std::vector<std::pair<int, int>> places = laid_out_places(l);
    if (!places.empty()) {
      EXPECT_EQ(int(places.size()), l.piece_count);
    }
    for (size_t a = 0; a < places.size(); ++a)
      for (size_t c = a + 1; c < places.size(); ++c) {
        Rect ra{places[a].first - k.depth, places[a].second - k.depth, l.cell_w + k.depth, l.cell_h + k.depth};
        Rect rc{places[c].first - k.depth, places[c].second - k.depth, l.cell_w + k.depth, l.cell_h + k.depth};
        EXPECT_FALSE(rects_overlap(ra, rc)) << a << " and " << c;
      }
    // The box's resting places stay 2 pixels or more inside its rim.
    if (l.kind & KIND_BOX) {
      for (auto [px, py] : places) {
        double cx = px + l.cell_w / 2.0 - l.box_x, cy = py + l.cell_h / 2.0 - l.box_y;
        EXPECT_GE(cx - BOX_PLACE_W / 2.0, BOX_RIM + 2) << px << "," << py;
        EXPECT_GE(cy - BOX_PLACE_H / 2.0, BOX_RIM + 2) << px << "," << py;
        EXPECT_LE(cx + BOX_PLACE_W / 2.0, BOX_W - BOX_RIM - 2) << px << "," << py;
        EXPECT_LE(cy + BOX_PLACE_H / 2.0, BOX_H - BOX_RIM - 2) << px << "," << py;
      }
    }
    // Everything stays on screen and clear of the bottom line where the
    // begin prompt and the player's name go, except the money pieces.
    for (const Rect &r : play_furniture(l)) {
      EXPECT_GE(r.x, 0);
      EXPECT_LE(r.x + r.w, 800);
      EXPECT_LE(r.y + r.h, p == 9 ? 600 : 570);
    }
  }
}

// ---- The generated members --------------------------------------------------

class PuzzleMembers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    members_ = new std::map<std::string, std::string>;
    duplicates_ = new std::string;
    MemberSet set;
    puzzles_generate(set, DatagenOptions{});
    for (const Member &m : set.members) {
      if (members_->count(m.name)) *duplicates_ += m.name + " ";
      (*members_)[m.name] = std::string(m.data.begin(), m.data.end());
    }
  }
  static void TearDownTestSuite() {
    delete members_;
    members_ = nullptr;
    delete duplicates_;
    duplicates_ = nullptr;
  }
  static const std::string *find(const std::string &name) {
    auto it = members_->find(name);
    return it == members_->end() ? nullptr : &it->second;
  }
  static KeyedImage picture(const std::string &name) {
    const std::string *xpm = find(name);
    if (!xpm) throw std::runtime_error("missing " + name);
    return keyed_from_xpm(*xpm);
  }
  static std::map<std::string, std::string> *members_;
  static std::string *duplicates_;  // names generated more than once
};
std::map<std::string, std::string> *PuzzleMembers::members_ = nullptr;
std::string *PuzzleMembers::duplicates_ = nullptr;

// A name written twice would leave one of the two pictures unreachable.
TEST_F(PuzzleMembers, EveryMemberIsGeneratedOnce) {
  EXPECT_FALSE(members_->empty());
  EXPECT_EQ(*duplicates_, "");
}

namespace {

std::string numbered(const std::string &prefix, int i) {
  char n[16];
  std::snprintf(n, sizeof n, "%03d.xpm", i);
  return prefix + n;
}

// The names a puzzle load asks for, in the order the game asks for them.
std::vector<std::string> load_list(const PuzzleLayout &l) {
  const std::string d = std::string("xpm/") + l.folder + "/";
  std::vector<std::string> names = {d + "board/base.xpm", d + "piece/base.xpm", d + "begin.xpm"};
  auto set = [&](const std::string &prefix, int count) {
    for (int i = 1; i <= count; ++i) names.push_back(numbered(d + prefix, i));
  };
  if (l.kind & (KIND_DECK | KIND_KEYPAD)) set("input/keys/", 6);
  if (l.kind & KIND_DECK) {
    if (l.kind & KIND_DECK_TEXT) set("deck/symbols/", l.deck_symbols);
    for (const char *n : {"deck/base.xpm", "deck/next.xpm", "deck/over.xpm"}) names.push_back(d + n);
  }
  if (l.kind & KIND_BOX) names.push_back(d + "box/base.xpm");
  if (l.kind & KIND_KEYPAD) {
    names.push_back(d + "input/base.xpm");
    set("input/symbols/keys/", 12);
    set("input/symbols/entered/", 10);
  }
  for (const char *s : {"piece/fragments/out/", "piece/fragments/in/", "board/fragments/negative/",
                        "board/fragments/positive/"})
    set(s, 4);
  set("board/symbols/", l.label_count);
  set("piece/symbols/", l.piece_count);
  set("board/pieces/", l.cell_count);
  set("console/", 6);
  return names;
}

}  // namespace

TEST_F(PuzzleMembers, EveryMemberAPuzzleLoadsExistsAndIsAValidPicture) {
  const int COUNTS[PUZZLE_COUNT] = {15, 11, 15, 11, 15, 15, 6, 0, 10, 6, 0};
  const int PIECES[PUZZLE_COUNT] = {50, 50, 50, 50, 50, 50, 36, 40, 100, 36, 48};
  for (int p = 0; p < PUZZLE_COUNT; ++p) {
    const PuzzleLayout &l = puzzle_layout(p);
    SCOPED_TRACE(l.name);
    std::vector<std::string> names = load_list(l);
    for (const std::string &name : names) {
      const std::string *xpm = find(name);
      ASSERT_NE(xpm, nullptr) << name;
      EXPECT_NO_THROW(keyed_from_xpm(*xpm)) << name;
    }
    // Sets are numbered from 001 and hold exactly what is loaded: no picture past the count.
    EXPECT_EQ(find(numbered(std::string("xpm/") + l.folder + "/piece/symbols/", l.piece_count + 1)), nullptr);
    EXPECT_EQ(l.piece_count, PIECES[p]);
    EXPECT_EQ(l.label_count, p == 1 || p == 3 ? 15 : COUNTS[p]);
  }
  for (int n = 2; n <= 23; ++n) EXPECT_NE(find(numbered("xpm/title/", n)), nullptr) << n;
  EXPECT_EQ(find("xpm/title/001.xpm"), nullptr) << "the other title pictures are not ours";
  EXPECT_EQ(find("xpm/title/024.xpm"), nullptr);
}

// The archive the build made, read with the game's own archive reader and
// XPM loader at both screen depths: every picture each puzzle load asks for.
TEST(PuzzleArchive, TheGameLoadsEveryPuzzlePictureAtBothDepths) {
  const char *medium = std::getenv("KALMIO_MEDIUM");
  ASSERT_NE(medium, nullptr);
  Archive *archive = file_archive_create((std::string(medium) + "/data/data.dar").c_str());
  ASSERT_NE(archive, nullptr) << "the build's data.dar cannot be opened";
  std::vector<std::string> names;
  for (int p = 0; p < PUZZLE_COUNT; ++p)
    for (const std::string &name : load_list(puzzle_layout(p))) names.push_back(name.substr(4));
  for (int n = 2; n <= 23; ++n) names.push_back(numbered("title/", n));
  for (int bits : {16, 32}) {
    video_shutdown();
    ASSERT_EQ(video_init_memory(bits), 1);
    ASSERT_EQ(color_key_init(), 1);
    for (const std::string &name : names) {
      Image *image = xpm_load(name.c_str());
      ASSERT_NE(image, nullptr) << name << " at " << bits << " bits";
      EXPECT_GT(image->width * image->height, 0) << name;
      EXPECT_EQ(image->runs[image->run_count - 1], -2) << name;
      image_free(image);
    }
  }
  video_shutdown();
  file_archive_free(archive);
}

TEST_F(PuzzleMembers, PictureSizesFitTheBoardTheyAreDrawnOn) {
  for (int p = 0; p < PUZZLE_COUNT; ++p) {
    const PuzzleLayout &l = puzzle_layout(p);
    const std::string d = std::string("xpm/") + l.folder + "/";
    SCOPED_TRACE(l.name);
    KeyedImage board = picture(d + "board/base.xpm");
    EXPECT_EQ(board.w, l.board_w);
    EXPECT_EQ(board.h, l.board_h);
    KeyedImage body = picture(d + "piece/base.xpm");
    EXPECT_EQ(body.w, l.cell_w);
    EXPECT_EQ(body.h, l.cell_h);
    for (int i = 1; i <= l.cell_count; ++i) {
      KeyedImage cell = picture(numbered(d + "board/pieces/", i));
      EXPECT_EQ(cell.w, l.cell_w);
      EXPECT_EQ(cell.h, l.cell_h);
    }
    const char *sets[4] = {"piece/fragments/out/", "piece/fragments/in/", "board/fragments/negative/",
                           "board/fragments/positive/"};
    FragmentSizes sizes[4] = {piece_fragment_sizes(l), piece_fragment_sizes(l), board_negative_sizes(l),
                              board_positive_sizes(l)};
    for (int s = 0; s < 4; ++s)
      for (int e = 0; e < 4; ++e) {
        KeyedImage f = picture(numbered(d + sets[s], e + 1));
        EXPECT_EQ(f.w, sizes[s].w[e]) << sets[s] << e;
        EXPECT_EQ(f.h, sizes[s].h[e]) << sets[s] << e;
      }
    // What a piece's picture shows, where the game puts it, keeps clear of
    // both notches (which are drawn over it) at every knob offset.
    FragmentSizes f = piece_fragment_sizes(l);
    for (int j = 1; j <= l.piece_count; ++j) {
      KeyedImage s = picture(numbered(d + "piece/symbols/", j));
      int xs = l.cell_w / 2 - s.w / 2, ys = p == 10 ? 3 : l.cell_h / 2 - s.h / 2;
      Box sym = {1 << 20, 1 << 20, -1, -1};
      for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
          if (s.px[size_t(y) * s.w + x] & 0xFF000000u)
            sym = {std::min(sym.x0, xs + x), std::min(sym.y0, ys + y), std::max(sym.x1, xs + x), std::max(sym.y1, ys + y)};
      EXPECT_GE(sym.x0, 1);
      EXPECT_GE(sym.y0, 1);
      EXPECT_LT(sym.y1, l.cell_h - f.h[2]) << "symbol " << j << " reaches the bottom notch";
      EXPECT_LT(sym.x1, l.cell_w - f.w[1]) << "symbol " << j << " reaches the right notch";
    }
    // Cards hold a piece pulled off them at deck + 4.
    if (l.kind & KIND_DECK) {
      KeyedImage card = picture(d + "deck/base.xpm");
      EXPECT_EQ(card.w, l.cell_w + 8);
      EXPECT_EQ(card.h, l.cell_h + 8);
    }
    if (l.kind & KIND_KEYPAD) {
      KeyedImage key = picture(d + "input/keys/001.xpm"), base = picture(d + "input/base.xpm");
      EXPECT_EQ(3 + 3 * (key.w + 1), base.w - 2);
      EXPECT_EQ(3 + 4 * (key.h + 3), base.h);
    }
  }
}

TEST_F(PuzzleMembers, LabelsStayClearOfTheGridAndItsKnobs) {
  for (int p = 0; p < PUZZLE_COUNT; ++p) {
    const PuzzleLayout &l = puzzle_layout(p);
    if (l.label_count == 0) continue;
    SCOPED_TRACE(l.name);
    const std::string d = std::string("xpm/") + l.folder + "/board/symbols/";
    KnobSize k = knob_size(l);
    int pitch = l.rows_touch ? l.cell_h : l.cell_h + 1;
    Box grid = {l.origin_x - k.depth, l.origin_y - k.depth, cell_x(l, l.columns - 1) + l.cell_w,
                cell_y(l, l.rows - 1) + l.cell_h};
    // A label is centred on its point; only its opaque pixels matter.
    auto check = [&](int index, int cx, int cy, const char *where) {
      KeyedImage img = picture(numbered(d, index + 1));
      int x = cx - img.w / 2, y = cy - img.h / 2;
      Box ink = {1 << 20, 1 << 20, -1, -1};
      for (int yy = 0; yy < img.h; ++yy)
        for (int xx = 0; xx < img.w; ++xx)
          if (img.px[size_t(yy) * img.w + xx] & 0xFF000000u)
            ink = {std::min(ink.x0, x + xx), std::min(ink.y0, y + yy), std::max(ink.x1, x + xx), std::max(ink.y1, y + yy)};
      EXPECT_FALSE(ink.intersects(grid)) << where << " label picture " << index;
      EXPECT_GE(ink.x0, 3);
      EXPECT_GE(ink.y0, 3);
      EXPECT_LE(ink.x1, l.board_w - 4);
      EXPECT_LE(ink.y1, l.board_h - 4);
    };
    const LabelPlacement &lp = l.labels;
    for (int i = 0; i < l.columns; ++i) {
      int cx = cell_x(l, i) + l.cell_w / 2;
      check(i, cx, lp.column_y, "column");
      if (lp.bottom_y) check(i, cx, lp.bottom_y, "bottom");
    }
    for (int j = 0; j < l.rows; ++j) {
      int cy = l.origin_y + j * pitch + l.cell_h / 2 + lp.row_dy;
      check(lp.first_row_label + j, lp.row_x, cy, "row");
      if (lp.second_row_x) check(CONSUMER_RIGHT_ORDER[j], lp.second_row_x, cy, "right");
      if (lp.right_x) check(lp.first_row_label + j, lp.right_x, cy, "right");
    }
  }
}

// ---- Glyphs keep clear of knobs, notches and coin edges ---------------------

namespace {

struct Point {
  int x, y;
};
bool operator<(const Point &a, const Point &b) { return a.y != b.y ? a.y < b.y : a.x < b.x; }
bool operator==(const Point &a, const Point &b) { return a.x == b.x && a.y == b.y; }

uint32_t rgb_of(uint32_t px) { return px & 0xFFFFFF; }
int colour_distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift : {16, 8, 0}) d += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
  return d;
}

// The whole pixels that lie between the two sets where they come closest,
// counted along a row, a column or a diagonal: 0 when they touch.
int pixels_between(const std::vector<Point> &a, const std::set<Point> &b) {
  int best = 1 << 20;
  for (const Point &p : a)
    for (const Point &q : b) best = std::min(best, std::max(std::abs(p.x - q.x), std::abs(p.y - q.y)) - 1);
  return best;
}

// The marks a picture's ink makes: groups of touching pixels (diagonals
// included) that are at least half as far from the ground as the strongest
// ink, each with its pixel count and bounding box. Each figure and sign of
// our lettering is one mark; "÷" is three.
struct Mark {
  int pixels;
  Box box;
};
std::vector<Mark> marks_of(const std::vector<std::pair<Point, uint32_t>> &ink, uint32_t ground) {
  int strongest = 0;
  for (const auto &[at, rgb] : ink) strongest = std::max(strongest, colour_distance(rgb, ground));
  std::set<Point> strong;
  for (const auto &[at, rgb] : ink)
    if (2 * colour_distance(rgb, ground) >= strongest) strong.insert(at);
  std::vector<Mark> marks;
  while (!strong.empty()) {
    Point first = *strong.begin();
    Mark mark{0, {first.x, first.y, first.x, first.y}};
    std::vector<Point> todo = {first};
    strong.erase(strong.begin());
    while (!todo.empty()) {
      Point p = todo.back();
      todo.pop_back();
      ++mark.pixels;
      mark.box = {std::min(mark.box.x0, p.x), std::min(mark.box.y0, p.y), std::max(mark.box.x1, p.x), std::max(mark.box.y1, p.y)};
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          auto it = strong.find({p.x + dx, p.y + dy});
          if (it == strong.end()) continue;
          todo.push_back(*it);
          strong.erase(it);
        }
    }
    marks.push_back(mark);
  }
  return marks;
}
int separate_marks(const std::vector<std::pair<Point, uint32_t>> &ink, uint32_t ground) {
  return int(marks_of(ink, ground).size());
}

// A picture's ink over the ground colour it is drawn for.
std::vector<std::pair<Point, uint32_t>> ink_of(const KeyedImage &img, uint32_t ground) {
  std::vector<std::pair<Point, uint32_t>> ink;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      uint32_t px = img.px[size_t(y) * img.w + x];
      if ((px & 0xFF000000u) && rgb_of(px) != ground) ink.push_back({{x, y}, rgb_of(px)});
    }
  return ink;
}

// Characters of a UTF-8 text, "÷" counting as its three marks.
int expected_marks(const std::string &text) {
  int n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    n += text.compare(i, 2, "\xC3\xB7") == 0 ? 3 : 1;
  }
  return n;
}

// What a piece's picture shows as text.
std::string piece_text(const Piece &piece) {
  switch (piece.kind) {
    case PieceKind::number:
      return std::to_string(piece.value) + piece.text;
    case PieceKind::division:
      return std::to_string(piece.value) + "\xC3\xB7" + std::to_string(piece.divisor);
    case PieceKind::money:
      return money_text(piece.value);
    default:
      return "";
  }
}

}  // namespace

// Every glyph on every piece, where the game puts it, against everything of
// the piece that is not its plain face: the body's edge lines and the outline
// and hole of each knob and notch at every offset the game may give them.
TEST_F(PuzzleMembers, PieceLetteringKeepsTwoPixelsFromKnobsNotchesAndEdges) {
  for (int p = 0; p < PUZZLE_COUNT; ++p) {
    const PuzzleLayout &l = puzzle_layout(p);
    const PuzzleContent c = puzzle_content(p);
    // Lettering and the clocks with their numerals keep two pixels; a
    // fraction's shape, which is no lettering and needs every pixel of its
    // piece, one.
    const PieceKind kind = c.pieces.front().kind;
    const int needed = kind == PieceKind::shape ? 1 : 2;
    SCOPED_TRACE(l.name);
    const std::string d = std::string("xpm/") + l.folder + "/";
    KeyedImage body = picture(d + "piece/base.xpm");
    const uint32_t face = body.px[size_t(body.h / 2) * body.w + body.w / 2];
    std::set<Point> outline, notch_rects;
    // The body's light first row and column barely differ from its face and
    // do not count as an outline; the world beyond the body and a notch's
    // hole do.
    auto add = [&](const KeyedImage &img, int x0, int y0, bool notch) {
      for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
          if (notch) notch_rects.insert({x0 + x, y0 + y});
          uint32_t px = img.px[size_t(y) * img.w + x];
          bool opaque = px & 0xFF000000u;
          if ((notch && !opaque) || (opaque && colour_distance(rgb_of(px), rgb_of(face)) > 48))
            outline.insert({x0 + x, y0 + y});
        }
    };
    add(body, 0, 0, false);
    for (int x = -1; x <= l.cell_w; ++x) outline.insert({x, -1}), outline.insert({x, l.cell_h});
    for (int y = -1; y <= l.cell_h; ++y) outline.insert({-1, y}), outline.insert({l.cell_w, y});
    // The clear pixels between each pixel of the body and the outline (ink
    // only ever lies on the body). Only the outline's border can be nearest.
    std::set<Point> border;
    for (const Point &q : outline)
      for (int n = 0; n < 9; ++n)
        if (!outline.count({q.x + n % 3 - 1, q.y + n / 3 - 1})) border.insert(q);
    std::vector<int> clear_at(size_t(l.cell_w) * l.cell_h);
    for (int y = 0; y < l.cell_h; ++y)
      for (int x = 0; x < l.cell_w; ++x)
        clear_at[size_t(y) * l.cell_w + x] = outline.count({x, y}) ? -1 : pixels_between({{x, y}}, border);
    for (const char *set : {"piece/fragments/out/", "piece/fragments/in/"}) {
      KeyedImage f[4];
      for (int e = 0; e < 4; ++e) f[e] = picture(numbered(d + set, e + 1));
      for (int off = 10; off <= 30; ++off) {
        add(f[0], off - 1, 1 - f[0].h, false);
        add(f[2], off - 1, l.cell_h - f[2].h, true);
      }
      for (int off = 10; off <= 20; ++off) {
        add(f[3], -f[3].w, off, false);
        add(f[1], l.cell_w - f[1].w, off - 1, true);
      }
    }
    for (int j = 0; j < l.piece_count; ++j) {
      const Piece &piece = c.pieces[size_t(j)];
      KeyedImage s = picture(numbered(d + "piece/symbols/", j + 1));
      int xs = l.cell_w / 2 - s.w / 2, ys = kind == PieceKind::clock ? 3 : l.cell_h / 2 - s.h / 2;
      std::vector<std::pair<Point, uint32_t>> ink;
      std::vector<Point> at;
      for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
          uint32_t px = s.px[size_t(y) * s.w + x];
          if (!(px & 0xFF000000u) || px == face) continue;
          ink.push_back({{xs + x, ys + y}, rgb_of(px)});
          at.push_back({xs + x, ys + y});
        }
      std::string text = piece_text(piece);
      int clear = 1 << 20;
      for (const Point &q : at)
        clear = std::min(clear, q.x >= 0 && q.y >= 0 && q.x < l.cell_w && q.y < l.cell_h ? clear_at[size_t(q.y) * l.cell_w + q.x] : -1);
      EXPECT_GE(clear, needed) << "piece " << j << " " << text;
      bool hidden = false;
      for (const Point &q : at) hidden |= notch_rects.count(q) > 0;
      EXPECT_FALSE(hidden) << text << ": ink where a notch is drawn over the piece";
      if (!text.empty()) {
        EXPECT_EQ(separate_marks(ink, rgb_of(face)), expected_marks(text)) << text << ": figures run together";
      }
    }
  }
}

// The value on every coin: clear of the coin's edge by 2 pixels, and the cent
// sign apart from the figures.
TEST_F(PuzzleMembers, CoinFiguresKeepTwoPixelsFromTheEdgeAndApart) {
  for (int p : {6, 9}) {
    const PuzzleLayout &l = puzzle_layout(p);
    const PuzzleContent c = puzzle_content(p);
    SCOPED_TRACE(l.name);
    for (int i = 0; i < l.label_count; ++i) {
      const Label &label = c.labels[size_t(i)];
      KeyedImage img = picture(numbered(std::string("xpm/") + l.folder + "/board/symbols/", i + 1));
      ASSERT_EQ(img.w, img.h);
      const double centre = img.w / 2.0, face = coin_face_radius(label.value, img.w);
      auto distance = [&](int x, int y) { return std::hypot(x + 0.5 - centre, y + 0.5 - centre); };
      // The metal is the face's commonest colour; anything else well inside
      // the face (clear of the edge's own blending) is ink.
      std::map<uint32_t, int> count;
      for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
          if (distance(x, y) < face - 1) ++count[rgb_of(img.px[size_t(y) * img.w + x])];
      uint32_t metal = std::max_element(count.begin(), count.end(), [](auto &a, auto &b) { return a.second < b.second; })->first;
      std::vector<std::pair<Point, uint32_t>> ink;
      double clear = 1e9;
      for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
          uint32_t rgb = rgb_of(img.px[size_t(y) * img.w + x]);
          if (distance(x, y) >= face - 1 || rgb == metal) continue;
          ink.push_back({{x, y}, rgb});
          clear = std::min(clear, face - distance(x, y) - 0.5);
        }
      EXPECT_GE(clear, 2.0) << label.text;
      EXPECT_EQ(separate_marks(ink, metal), expected_marks(label.text)) << label.text << ": figures run together";
    }
  }
}

// ---- Readable at a glance ------------------------------------------------------

namespace {

// The heights of the bands of rows that hold a pixel of interest, top to
// bottom: one band per line of text.
std::vector<int> line_heights(const KeyedImage &img, const std::function<bool(uint32_t)> &of_interest) {
  std::vector<int> heights;
  int run = 0;
  for (int y = 0; y <= img.h; ++y) {
    bool hit = false;
    for (int x = 0; y < img.h && x < img.w && !hit; ++x) hit = of_interest(img.px[size_t(y) * img.w + x]);
    if (hit) {
      ++run;
    } else if (run > 0) {
      heights.push_back(run);
      run = 0;
    }
  }
  return heights;
}

bool opaque(uint32_t px) { return px & 0xFF000000u; }
bool dark(uint32_t px) { return opaque(px) && ((px >> 16) & 0xFF) + ((px >> 8) & 0xFF) + (px & 0xFF) < 3 * 0x90; }
// The digital clock's green figures, and their edges blended into the dark display.
bool display_green(uint32_t px) { return ((px >> 8) & 0xFF) > ((px >> 16) & 0xFF) + 0x30; }

double luminance(Rgb c) {
  auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}
double contrast(Rgb a, Rgb b) {
  double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// A colour as a 16-bit display shows it: 5, 6 and 5 bits, widened again.
Rgb as_565(Rgb c) {
  auto keep = [](double v, int bits) {
    int top = int(std::lround(v * 255)) >> (8 - bits);
    return double(top << (8 - bits) | top >> (2 * bits - 8)) / 255;
  };
  return {keep(c.r, 5), keep(c.g, 6), keep(c.b, 5)};
}

}  // namespace

TEST(PuzzleLettering, EveryTextColourStandsOutFromItsGround) {
  for (const TextOnGround &pair : text_colours()) {
    EXPECT_GE(contrast(pair.text, pair.ground), 4.5) << pair.what;
    EXPECT_GE(contrast(as_565(pair.text), as_565(pair.ground)), 4.5) << pair.what << " at 16 bits";
  }
}

// The sockets printed on the board: their outline reads on every row colour
// and on the socket's own fill.
TEST(PuzzleLettering, SocketOutlinesStandOutFromEveryRow) {
  for (int row = 0; row < 10; ++row) {
    EXPECT_GE(contrast(colours::socket, band_colour(row)), 4.5) << "row colour " << row;
    EXPECT_GE(contrast(as_565(colours::socket), as_565(band_colour(row))), 4.5) << "row colour " << row << " at 16 bits";
  }
  EXPECT_GE(contrast(colours::socket, colours::space), 4.5);
  EXPECT_GE(contrast(colours::socket, colours::socket_fill), 4.5);
}

TEST_F(PuzzleMembers, NumbersStandAtReadingHeight) {
  const int READ = int(READ_PX), DIVISION_FIGURES = 12;
  for (int p = 0; p < PUZZLE_COUNT; ++p) {
    const PuzzleLayout &l = puzzle_layout(p);
    const PuzzleContent c = puzzle_content(p);
    const std::string d = std::string("xpm/") + l.folder + "/";
    SCOPED_TRACE(l.name);
    for (int i = 0; i < l.label_count; ++i) {
      if (c.labels[size_t(i)].coin) continue;
      std::vector<int> lines = line_heights(picture(numbered(d + "board/symbols/", i + 1)), opaque);
      ASSERT_EQ(lines.size(), 1u) << "label " << i;
      EXPECT_GE(lines[0], READ) << "label " << c.labels[size_t(i)].text;
    }
    const uint32_t face = picture(d + "piece/base.xpm").px[size_t(l.cell_h / 2) * l.cell_w + l.cell_w / 2];
    for (int j = 0; j < l.piece_count; ++j) {
      const Piece &piece = c.pieces[size_t(j)];
      KeyedImage symbol = picture(numbered(d + "piece/symbols/", j + 1));
      std::vector<int> lines = line_heights(symbol, opaque);
      SCOPED_TRACE("piece " + std::to_string(j));
      if (piece.kind == PieceKind::number && !piece.text.empty()) {
        ASSERT_EQ(lines.size(), 2u) << "the answer over the problem it answers";
        EXPECT_GE(lines[0], READ - 1);
        // The widest problem of the 6 - 10 table, 10x10, fits across at 8 pixels.
        EXPECT_GE(lines[1], p == 3 ? 8 : int(PROBLEM_PX)) << piece.text;
      } else if (piece.kind == PieceKind::number) {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_GE(lines[0], READ);
      } else if (piece.kind == PieceKind::division) {
        // Two lines and the gap between them fill the 25 rows the knobs and
        // notches leave these small pieces; one line ("100÷10") would be far smaller.
        ASSERT_EQ(lines.size(), 2u) << "dividend and divisor on lines of their own";
        EXPECT_GE(lines[0], DIVISION_FIGURES);
        EXPECT_GE(lines[1], DIVISION_FIGURES);
        // The division sign's dots: the two smallest marks, each 3 x 3 or more.
        std::vector<Mark> marks = marks_of(ink_of(symbol, rgb_of(face)), rgb_of(face));
        std::sort(marks.begin(), marks.end(), [](const Mark &a, const Mark &b) { return a.pixels < b.pixels; });
        ASSERT_GE(marks.size(), 3u);
        for (int dot : {0, 1}) {
          EXPECT_GE(marks[size_t(dot)].box.x1 - marks[size_t(dot)].box.x0 + 1, 3) << "dot across";
          EXPECT_GE(marks[size_t(dot)].box.y1 - marks[size_t(dot)].box.y0 + 1, 3) << "dot down";
        }
      } else if (piece.kind == PieceKind::money) {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_GE(lines[0], READ) << money_text(piece.value);
      }
    }
    for (int j = 0; j < l.cell_count; ++j) {
      const Cell &cell = c.cells[size_t(j)];
      KeyedImage img = picture(numbered(d + "board/pieces/", j + 1));
      if (cell.kind == CellKind::fraction) {
        std::vector<int> lines = line_heights(img, dark);
        ASSERT_EQ(lines.size(), 3u) << "numerator, bar, denominator";
        EXPECT_GE(lines[0], READ);
        EXPECT_GE(lines[2], READ);
      } else if (cell.kind == CellKind::time) {
        std::vector<int> lines = line_heights(img, display_green);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_GE(lines[0], READ) << time_text(cell.hour, cell.minute);
      }
    }
  }
}

// Fraction shapes large enough to count at a glance: pies 40 pixels across,
// bars and grids with every part 10 pixels wide or more.
TEST_F(PuzzleMembers, FractionShapesAreLargeEnoughToCount) {
  const PuzzleLayout &l = puzzle_layout(7);
  const PuzzleContent c = puzzle_content(7);
  const std::string d = std::string("xpm/") + l.folder + "/";
  const uint32_t face = picture(d + "piece/base.xpm").px[size_t(l.cell_h / 2) * l.cell_w + l.cell_w / 2];
  for (int j = 0; j < l.piece_count; ++j) {
    const Piece &piece = c.pieces[size_t(j)];
    Box ink = {1 << 20, 1 << 20, -1, -1};
    for (const auto &[at, rgb] : ink_of(picture(numbered(d + "piece/symbols/", j + 1)), rgb_of(face)))
      ink = {std::min(ink.x0, at.x), std::min(ink.y0, at.y), std::max(ink.x1, at.x), std::max(ink.y1, at.y)};
    int w = ink.x1 - ink.x0 + 1, h = ink.y1 - ink.y0 + 1;
    SCOPED_TRACE("piece " + std::to_string(j));
    if (piece.shape == Shape::pie) {
      EXPECT_GE(std::min(w, h), 40);
    } else {
      int columns = piece.shape == Shape::bar ? piece.parts : piece.parts / piece.grid_rows;
      EXPECT_GE((w - 1) / columns, 10) << columns << " parts across " << w << " pixels";
    }
  }
}

// The clock pieces: a dial 48 pixels across; the four numerals, each figure
// 10 pixels tall or more, with no part of the hour hand within two pixels of
// them whatever the time; the minute hand drawn whole over them at every
// time, a pixel clear of the strokes it crosses, and clearly the longer hand.
TEST_F(PuzzleMembers, ClockNumeralsReadWholeAndTheMinuteHandShowsItsLength) {
  const PuzzleLayout &l = puzzle_layout(10);
  const std::string d = std::string("xpm/") + l.folder + "/";
  const uint32_t face = rgb_of(picture(d + "piece/base.xpm").px[size_t(l.cell_h / 2) * l.cell_w + l.cell_w / 2]);
  const PuzzleContent c = puzzle_content(10);
  // Groups of touching pixels (diagonals included).
  auto groups_of = [](std::set<Point> pixels) {
    std::vector<std::vector<Point>> groups;
    while (!pixels.empty()) {
      std::vector<Point> group, todo = {*pixels.begin()};
      pixels.erase(pixels.begin());
      while (!todo.empty()) {
        Point p = todo.back();
        todo.pop_back();
        group.push_back(p);
        for (int n = 0; n < 9; ++n) {
          auto it = pixels.find({p.x + n % 3 - 1, p.y + n / 3 - 1});
          if (it == pixels.end()) continue;
          todo.push_back(*it);
          pixels.erase(it);
        }
      }
      groups.push_back(group);
    }
    return groups;
  };
  auto near = [](const std::set<Point> &set, Point q, int reach) {
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx)
        if (set.count({q.x + dx, q.y + dy})) return true;
    return false;
  };
  // Whether a hand points well away from every numeral.
  auto clear_of_numerals = [](double degrees, double from_12_and_6, double from_3_and_9) {
    double off = std::fmod(degrees, 180.0);
    return std::min(off, 180 - off) >= from_12_and_6 && std::fabs(off - 90) >= from_3_and_9;
  };
  struct Face {
    std::set<Point> minute, hour, numerals;
    std::set<Point> rest;  // everything else well away from white: lettering, dots, rim
    std::vector<int> heights;  // of each numeral's figures
    double minute_reach = 0, hour_reach = 0;
  };
  auto face_of = [&](int j) {
    Face f;
    KeyedImage img = picture(numbered(d + "piece/symbols/", j + 1));
    Box dial = {1 << 20, 1 << 20, -1, -1};
    for (const auto &[q, rgb] : ink_of(img, face))
      dial = {std::min(dial.x0, q.x), std::min(dial.y0, q.y), std::max(dial.x1, q.x), std::max(dial.y1, q.y)};
    EXPECT_GE(std::min(dial.x1 - dial.x0, dial.y1 - dial.y0) + 1, 48) << "dial size";
    const double cx = (dial.x0 + dial.x1 + 1) / 2.0, cy = (dial.y0 + dial.y1 + 1) / 2.0, radius = (dial.x1 - dial.x0 + 1) / 2.0;
    auto from_centre = [&](Point q) { return std::hypot(q.x + 0.5 - cx, q.y + 0.5 - cy); };
    // Each pixel well away from the dial's white: the red minute hand, the
    // navy hour hand (the blue rim aside), or lettering, dots and rim.
    for (int y = 0; y < img.h; ++y)
      for (int x = 0; x < img.w; ++x) {
        uint32_t px = img.px[size_t(y) * img.w + x];
        if (!(px & 0xFF000000u)) continue;
        int r = (px >> 16) & 0xFF, b = px & 0xFF;
        bool strong = colour_distance(rgb_of(px), 0xFFFFFF) >= 200;
        if (r > b + 60) {
          f.minute.insert({x, y});
        } else if (strong && b > r + 40 && from_centre({x, y}) < radius - 4) {
          f.hour.insert({x, y});
        } else if (strong) {
          f.rest.insert({x, y});
        }
      }
    // The numerals: tall groups inside the rim; the dots are small.
    for (const std::vector<Point> &g : groups_of(f.rest)) {
      Box box = {1 << 20, 1 << 20, -1, -1};
      double nearest = 1e9;
      for (const Point &q : g) {
        box = {std::min(box.x0, q.x), std::min(box.y0, q.y), std::max(box.x1, q.x), std::max(box.y1, q.y)};
        nearest = std::min(nearest, from_centre(q));
      }
      if (box.y1 - box.y0 < 4 || nearest >= radius - 3) continue;
      f.numerals.insert(g.begin(), g.end());
      f.heights.push_back(box.y1 - box.y0 + 1);
    }
    for (const Point &q : f.minute) f.minute_reach = std::max(f.minute_reach, from_centre(q));
    for (const Point &q : f.hour) f.hour_reach = std::max(f.hour_reach, from_centre(q));
    return f;
  };

  // The numerals whole where the minute hand points well away from them:
  // 1, 2, 3, 6 and 9, the same on every such face.
  std::set<Point> numerals;
  double hour_reach = 1e9;
  int clear_faces = 0;
  for (int j = 0; j < l.piece_count; ++j) {
    const Piece &piece = c.pieces[size_t(j)];
    HandAngles angles = clock_hands(piece.hour, piece.minute);
    if (!clear_of_numerals(angles.minute, 45, 25)) continue;
    SCOPED_TRACE(time_text(piece.hour, piece.minute));
    Face f = face_of(j);
    ++clear_faces;
    EXPECT_EQ(f.heights.size(), 5u);
    for (int h : f.heights) EXPECT_GE(h, 10) << "figure height";
    if (numerals.empty()) numerals = f.numerals;
    EXPECT_TRUE(f.numerals == numerals) << "the numerals differ between faces";
    if (clear_of_numerals(angles.hour, 30, 20)) hour_reach = std::min(hour_reach, f.hour_reach);
  }
  ASSERT_GE(clear_faces, 10);
  EXPECT_GE(hour_reach, 10.5) << "the hour hand as long as on the larger face before";

  for (int j = 0; j < l.piece_count; ++j) {
    const Piece &piece = c.pieces[size_t(j)];
    SCOPED_TRACE(time_text(piece.hour, piece.minute));
    Face f = face_of(j);
    EXPECT_GE(f.minute_reach, 18.0) << "the minute hand at full length";
    EXPECT_GE(f.minute_reach, 1.4 * f.hour_reach) << "the minute hand clearly the longer";
    for (const Point &q : f.hour) EXPECT_FALSE(near(numerals, q, 2)) << "the hour hand within two pixels of a numeral";
    // The minute hand's white edge: no red pixel side by side with a stroke.
    for (const Point &q : f.minute) {
      for (Point n : {Point{q.x - 1, q.y}, Point{q.x + 1, q.y}, Point{q.x, q.y - 1}, Point{q.x, q.y + 1}}) {
        EXPECT_FALSE(numerals.count(n) && f.rest.count(n)) << "the minute hand touches a numeral";
      }
    }
    // Where the minute hand crosses a numeral, the numeral loses only the
    // strokes next to it.
    for (const Point &q : f.numerals) EXPECT_TRUE(numerals.count(q)) << "ink beside the numerals";
    for (const Point &q : numerals) {
      if (!f.rest.count(q)) {
        EXPECT_TRUE(near(f.minute, q, 2)) << "numeral ink lost away from the minute hand";
      }
    }
  }
}

TEST_F(PuzzleMembers, CardProblemsFitInsideTheCard) {
  // The game lays a card's problem out one symbol picture per character with
  // a pixel after each, centred on the card; 10x10 is the widest.
  for (int p : {1, 3}) {
    const PuzzleLayout &l = puzzle_layout(p);
    const std::string d = std::string("xpm/") + l.folder + "/";
    KeyedImage card = picture(d + "deck/base.xpm");
    std::vector<KeyedImage> symbols;
    for (int i = 1; i <= l.deck_symbols; ++i) symbols.push_back(picture(numbered(d + "deck/symbols/", i)));
    for (const Piece &piece : puzzle_content(p).pieces) {
      int total = 0;
      for (char ch : piece.text) total += symbols[size_t(ch == 'x' ? 10 : ch - '0')].w + 1;
      // Inside the card's blue border, which is 3 pixels wide.
      EXPECT_LE(total, card.w - 6) << piece.text;
    }
    for (int i = 0; i < 10; ++i) EXPECT_GE(line_heights(symbols[size_t(i)], opaque)[0], 12) << "digit " << i;
  }
}

TEST_F(PuzzleMembers, TransparencyIsOnlyEverTheExactKey) {
  // No opaque pixel may come within reach of #EA008A, which 16-bit displays
  // would also treat as transparent.
  for (const auto &[name, xpm] : *members_) {
    // Only #EA008A itself reads back as transparent; check every other pixel.
    for (uint32_t px : keyed_from_xpm(xpm).px) {
      if (!(px & 0xFF000000u)) continue;
      unsigned r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
      bool packs_like_key = (r >> 3) == (0xEA >> 3) && (g >> 2) == 0 && (b >> 3) == (0x8A >> 3);
      ASSERT_FALSE(packs_like_key) << name;
    }
  }
}

TEST_F(PuzzleMembers, GenerationIsByteIdenticalFromRunToRun) {
  MemberSet again;
  puzzles_generate(again, DatagenOptions{});
  ASSERT_EQ(again.members.size(), members_->size());
  for (const Member &m : again.members) {
    const std::string *first = find(m.name);
    ASSERT_NE(first, nullptr) << m.name;
    EXPECT_TRUE(*first == std::string(m.data.begin(), m.data.end())) << m.name;
  }
}

// ---- Study texts --------------------------------------------------------------

namespace {

// The game's font files for the characters a study text may use.
std::string glyph_file(char ch) {
  if (std::isalnum(static_cast<unsigned char>(ch))) return std::string("xpm/font/normal/") + ch + ".xpm";
  static const std::map<char, const char *> NAMED = {
      {' ', "space"},      {',', "comma"},   {'.', "period"},   {'!', "exclamation"}, {'?', "question"},
      {'\'', "apostrophe"}, {':', "colon"},  {';', "semicolon"}, {'-', "dash"},       {'/', "slash"},
      {'(', "lparen"},     {')', "rparen"},  {'+', "plus"},      {'$', "dollarsign"}, {'%', "percent"},
      {'"', "quote"},      {'\xF7', "divide"}};
  auto it = NAMED.find(ch);
  return it == NAMED.end() ? "" : std::string("xpm/font/normal/") + it->second + ".xpm";
}

// Line breaking as the game does it before showing a study text.
std::string wrap(std::string text, const std::map<char, int> &widths, int max_width) {
  int s = 0, a = 0;
  long space = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (ch == '\n') {
      s = 0;
      continue;
    }
    auto it = widths.find(ch);
    if (it != widths.end()) s += it->second + 1;
    if (ch == ' ') {
      space = long(i);
      a = s;
    }
    if (s > max_width) {
      s -= a;
      if (space >= 0) {
        text[size_t(space)] = '\n';
        space = -1;
      }
    }
  }
  return text;
}

}  // namespace

TEST(PuzzleStudyTexts, EveryPuzzleHasAShortTextTheFontCanDraw) {
  const char *source = std::getenv("KALMIO_SOURCE");
  ASSERT_NE(source, nullptr);
  MemberSet font;
  art_font_generate(font, DatagenOptions{});
  std::map<std::string, int> glyph_width;
  for (const Member &m : font.members)
    if (m.name.rfind("xpm/font/normal/", 0) == 0)
      glyph_width[m.name] = keyed_from_xpm(std::string(m.data.begin(), m.data.end())).w;

  // The texts as the archive stores them (in the font's one-byte code).
  MemberSet texts;
  texts_generate(texts, DatagenOptions{std::string(source) + "/data", ""});
  std::map<std::string, std::string> stored;
  for (const Member &m : texts.members) stored[m.name] = std::string(m.data.begin(), m.data.end());

  for (int p = 0; p < PUZZLE_COUNT; ++p) {
    const std::string name = "study" + std::to_string(p) + ".txt";
    ASSERT_TRUE(stored.count("txt/" + name)) << name;
    std::string text = stored["txt/" + name];
    SCOPED_TRACE(name);
    if (p == 4 || p == 5) {
      EXPECT_NE(text.find('\xF7'), std::string::npos) << "a division written with its sign";
    }
    ASSERT_GT(text.size(), 100u);
    std::map<char, int> widths;
    for (char ch : text) {
      std::string file = glyph_file(ch);
      ASSERT_FALSE(file.empty()) << "no glyph for '" << ch << "'";
      ASSERT_TRUE(glyph_width.count(file)) << file;
      widths[ch] = glyph_width[file];
    }
    std::string wrapped = wrap(text, widths, 510);
    int lines = 1;
    for (char ch : wrapped) lines += ch == '\n';
    // The last line sits on y = 595 and each earlier one 17 pixels higher;
    // the first line's top must stay below the board in the study view.
    const PuzzleLayout &l = puzzle_layout(p);
    int first_line_top = 595 - 17 * lines;
    EXPECT_GE(first_line_top, l.top_study + l.board_h + 2) << lines << " lines:\n" << wrapped;
    EXPECT_GE(lines, 3) << "long enough to explain something";
  }
}
