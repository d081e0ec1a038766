#include "tools/datagen/puzzles/puzzle_model.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <utility>

namespace puzzles {

namespace {

// The game's geometry of each puzzle with the size of its board picture.
const PuzzleLayout LAYOUTS[PUZZLE_COUNT] = {
    {PUZZLE_GEOMETRY[0], 527, 270},  {PUZZLE_GEOMETRY[1], 529, 270}, {PUZZLE_GEOMETRY[2], 534, 270},
    {PUZZLE_GEOMETRY[3], 529, 270},  {PUZZLE_GEOMETRY[4], 533, 274}, {PUZZLE_GEOMETRY[5], 531, 274},
    {PUZZLE_GEOMETRY[6], 565, 484},  {PUZZLE_GEOMETRY[7], 605, 268}, {PUZZLE_GEOMETRY[8], 530, 442},
    {PUZZLE_GEOMETRY[9], 484, 457},  {PUZZLE_GEOMETRY[10], 575, 443},
};

// A small fixed-seed generator: the content must be the same on every run.
struct Lcg {
  uint32_t state;
  uint32_t next(uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  }
};

template <typename T>
void shuffle(std::vector<T> &v, Lcg &rng) {
  for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[rng.next(uint32_t(i))]);
}

Label number_label(const std::string &prefix, int n) { return {prefix + std::to_string(n), n, false}; }

// Column labels 1 to 10 and row labels for the given first step.
void table_labels(PuzzleContent &c, int first_row, int rows, const std::string &row_prefix) {
  for (int i = 1; i <= 10; ++i) c.labels.push_back(number_label("", i));
  for (int j = 0; j < rows; ++j) c.labels.push_back(number_label(row_prefix, first_row + j));
}

void band_cells(PuzzleContent &c, int rows) {
  for (int j = 0; j < rows; ++j) c.cells.push_back({CellKind::band, j, 0, 0, 0, 0, 0, 0});
}

Piece number_piece(int value) { return {PieceKind::number, value, 0, Shape::pie, 0, 0, 0, 0, 0, "", 0}; }

void coin_labels(PuzzleContent &c) {
  for (int k = 0; k < COIN_COUNT; ++k) c.labels.push_back({money_text(COINS[k]), COINS[k], true});
}

// 36 shop items, each a different drawing or colour, shuffled over the cells.
void item_cells(PuzzleContent &c, uint32_t seed) {
  std::vector<std::pair<int, int>> items;
  for (int k = 0; k < 36; ++k) items.push_back({k % 12, k / 12});
  Lcg rng{seed};
  shuffle(items, rng);
  for (auto [item, tint] : items) c.cells.push_back({CellKind::item, 0, item, tint, 0, 0, 0, 0});
}

// Every fraction in lowest terms with a denominator from 2 to 8, and how
// many spaces it takes: 40 spaces, none on more than 3, so that the answers
// spread over the whole set instead of piling up on a few.
struct FractionShare {
  int num, den, spaces;
};
const FractionShare FRACTION_SHARES[] = {
    {1, 2, 3}, {1, 3, 3}, {2, 3, 3}, {1, 4, 3}, {3, 4, 3}, {1, 5, 2}, {2, 5, 3}, {3, 5, 2}, {4, 5, 2}, {1, 6, 2},
    {5, 6, 2}, {1, 7, 1}, {2, 7, 1}, {3, 7, 1}, {4, 7, 1}, {5, 7, 1}, {6, 7, 1}, {1, 8, 2}, {3, 8, 2}, {5, 8, 1},
    {7, 8, 1}};

// How a shape may be cut and stay countable at piece size: a pie into at
// most 8 slices, a bar into at most 4 stripes, a grid into at most 12 cells
// of at most 4 columns and 5 rows (on the fraction pieces' 45 x 40 pixels,
// every stripe and cell is 10 pixels wide or more).
constexpr int MAX_PIE_PARTS = 8, MAX_BAR_PARTS = 4, MAX_GRID_PARTS = 12;
constexpr int MAX_GRID_COLUMNS = 4, MAX_GRID_ROWS = 5;

// The rows of a grid of `parts` cells, both sides at least 2 and as square as
// possible; 0 when there is no such grid.
int grid_rows_for(int parts) {
  int best = 0;
  for (int r = 2; r <= MAX_GRID_ROWS; ++r) {
    int columns = parts / r;
    if (parts % r != 0 || columns < 2 || columns > MAX_GRID_COLUMNS) continue;
    if (best == 0 || std::abs(r - columns) < std::abs(best - parts / best)) best = r;
  }
  return best;
}

std::vector<Shape> shapes_for(int parts) {
  std::vector<Shape> shapes;
  if (parts <= MAX_PIE_PARTS) shapes.push_back(Shape::pie);
  if (parts <= MAX_BAR_PARTS) shapes.push_back(Shape::bar);
  if (parts <= MAX_GRID_PARTS && grid_rows_for(parts) > 0) shapes.push_back(Shape::grid);
  return shapes;
}

void fraction_content(PuzzleContent &c) {
  Lcg rng{0x5EED0007u};
  std::vector<std::pair<int, int>> fractions;
  for (const FractionShare &f : FRACTION_SHARES)
    for (int k = 0; k < f.spaces; ++k) fractions.push_back({f.num, f.den});
  shuffle(fractions, rng);
  for (auto [num, den] : fractions) {
    // A piece shows more parts than the lowest terms need, so that it must be
    // simplified, except sevenths and eighths: they have no countable larger split.
    std::vector<int> mults;
    for (int m = 2; !shapes_for(den * m).empty(); ++m) mults.push_back(m);
    int mult = mults.empty() ? 1 : mults[rng.next(uint32_t(mults.size()))];
    int parts = den * mult;
    std::vector<Shape> shapes = shapes_for(parts);
    Shape shape = shapes[rng.next(uint32_t(shapes.size()))];
    int rows = shape == Shape::grid ? grid_rows_for(parts) : 0;
    c.cells.push_back({CellKind::fraction, 0, 0, 0, num, den, 0, 0});
    c.pieces.push_back({PieceKind::shape, 0, 0, shape, parts, num * mult, rows, 0, 0, "", 0});
  }
}

void time_content(PuzzleContent &c) {
  Lcg rng{0x5EED0010u};
  std::set<std::pair<int, int>> used;
  while (c.cells.size() < 48) {
    int hour = 1 + int(rng.next(12));
    int minute = 5 * int(rng.next(12));
    if (!used.insert({hour, minute}).second) continue;
    c.cells.push_back({CellKind::time, 0, 0, 0, 0, 0, hour, minute});
    c.pieces.push_back({PieceKind::clock, 0, 0, Shape::pie, 0, 0, 0, hour, minute, "", 0});
  }
}

}  // namespace

const int COINS[COIN_COUNT] = {1, 5, 10, 25, 50, 100};
const int CONSUMER_RIGHT_ORDER[6] = {SECOND_ROW_LABELS[0], SECOND_ROW_LABELS[1], SECOND_ROW_LABELS[2],
                                     SECOND_ROW_LABELS[3], SECOND_ROW_LABELS[4], SECOND_ROW_LABELS[5]};

const PuzzleLayout &puzzle_layout(int p) {
  if (p < 0 || p >= PUZZLE_COUNT) throw std::out_of_range("puzzle index");
  return LAYOUTS[p];
}

int cell_x(const PuzzleLayout &l, int i) { return l.origin_x + i * (l.cell_w + 1); }
int cell_y(const PuzzleLayout &l, int j) { return l.origin_y + j * (l.rows_touch ? l.cell_h : l.cell_h + 1); }

int cell_picture(const PuzzleLayout &l, int i, int j) {
  return l.cell_count == l.columns * l.rows ? j * l.columns + i : j;
}

KnobSize knob_size(const PuzzleLayout &l) {
  int gap = l.rows_touch ? 0 : 1;
  if (l.cell_w >= 60) return {18, 11, gap};
  if (l.cell_w >= 50) return {15, 9, gap};
  return {9, 6, gap};
}

FragmentSizes piece_fragment_sizes(const PuzzleLayout &l) {
  KnobSize k = knob_size(l);
  return {{k.along, k.depth - 1, k.along, k.depth}, {k.depth + 1, k.along + 1, k.depth - k.row_gap, k.along}};
}

FragmentSizes board_negative_sizes(const PuzzleLayout &l) {
  KnobSize k = knob_size(l);
  // Pictures 1 and 2 are never drawn on cells; they repeat 3 and 0.
  return {{k.along, k.depth, k.along, k.depth}, {k.depth, k.along + 1, k.depth, k.along + 1}};
}

FragmentSizes board_positive_sizes(const PuzzleLayout &l) {
  KnobSize k = knob_size(l);
  int bottom = k.depth - 1 - k.row_gap;
  return {{k.along, k.depth - 2, k.along, k.depth - 2}, {bottom, k.along + 1, bottom, k.along + 1}};
}

int label_max_width(const PuzzleLayout &l, int index) {
  int row_room = 2 * (l.origin_x - knob_size(l).depth - 2 - l.labels.row_x);
  bool row_only = l.labels.first_row_label > 0 && index >= l.labels.first_row_label;
  bool column_only = l.labels.first_row_label > 0 && index < l.labels.first_row_label;
  if (row_only) return row_room;
  if (column_only) return l.cell_w;
  return std::min(row_room, l.cell_w);
}

std::string money_text(int cents) { return std::to_string(cents) + "\xC2\xA2"; }

PuzzleContent puzzle_content(int p) {
  const PuzzleLayout &l = puzzle_layout(p);
  PuzzleContent c;
  switch (p) {
    case 0:
    case 2: {  // counting: row j counts by its step, column i is the (i+1)-th count
      int first = p == 0 ? 1 : 6;
      table_labels(c, first, 5, "+");
      band_cells(c, 5);
      for (int j = 0; j < 50; ++j) c.pieces.push_back(number_piece((first + j / 10) * (j % 10 + 1)));
      break;
    }
    case 1:
    case 3: {  // multiplication with the keypad: row factor x column factor
      int first = p == 1 ? 1 : 6;
      table_labels(c, first, 5, "");
      c.corner = "\xC3\x97";
      band_cells(c, 5);
      for (int j = 0; j < 50; ++j) {
        int row = first + j / 10, column = j % 10 + 1;
        Piece piece = number_piece(row * column);
        piece.text = std::to_string(row) + "x" + std::to_string(column);
        piece.answer = row * column;
        c.pieces.push_back(piece);
      }
      break;
    }
    case 4:
    case 5: {  // division: rows are divisors, columns quotients
      int first = p == 4 ? 1 : 6;
      table_labels(c, first, 5, "\xC3\xB7");
      band_cells(c, 5);
      for (int j = 0; j < 50; ++j) {
        int divisor = first + j / 10, quotient = j % 10 + 1;
        c.pieces.push_back({PieceKind::division, divisor * quotient, divisor, Shape::pie, 0, 0, 0, 0, 0, "", 0});
      }
      break;
    }
    case 6:  // a column coin plus the row's coins on the left and on the right
      coin_labels(c);
      item_cells(c, 0x5EED0006u);
      for (int j = 0; j < 36; ++j) {
        int row = j / 6, column = j % 6;
        int cents = COINS[column] + COINS[row] + COINS[CONSUMER_RIGHT_ORDER[row]];
        c.pieces.push_back({PieceKind::money, cents, 0, Shape::pie, 0, 0, 0, 0, 0, "", 0});
      }
      break;
    case 7:
      fraction_content(c);
      break;
    case 8:
      for (int n = 1; n <= 10; ++n) c.labels.push_back(number_label("", n));
      c.corner = "\xC3\x97";
      band_cells(c, 10);
      for (int j = 0; j < 100; ++j) c.pieces.push_back(number_piece((j / 10 + 1) * (j % 10 + 1)));
      break;
    case 9:  // the four coins in line: column coin top and bottom, row coin left and right
      coin_labels(c);
      item_cells(c, 0x5EED0009u);
      for (int j = 0; j < 36; ++j) {
        int cents = 2 * COINS[j % 6] + 2 * COINS[j / 6];
        c.pieces.push_back({PieceKind::money, cents, 0, Shape::pie, 0, 0, 0, 0, 0, "", 0});
      }
      break;
    case 10:
      time_content(c);
      break;
    default:
      throw std::out_of_range("puzzle index");
  }
  if (int(c.pieces.size()) != l.piece_count || int(c.cells.size()) != l.cell_count ||
      int(c.labels.size()) != l.label_count)
    throw std::logic_error(std::string("puzzle content does not match its layout: ") + l.name);
  return c;
}

HandAngles clock_hands(int hour, int minute) {
  return {(hour % 12) * 30.0 + minute * 0.5, minute * 6.0};
}

std::string time_text(int hour, int minute) {
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d", hour, minute);
  return text;
}

int gcd(int a, int b) {
  while (b != 0) {
    int t = a % b;
    a = b;
    b = t;
  }
  return a < 0 ? -a : a;
}

bool rects_overlap(const Rect &a, const Rect &b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

Rect board_rect(const PuzzleLayout &l, bool study) {
  return {(800 - l.board_w) / 2, study ? l.top_study : l.top_play, l.board_w, l.board_h};
}

std::vector<std::pair<int, int>> laid_out_places(const PuzzleLayout &l) {
  std::vector<std::pair<int, int>> places;
  if (l.kind & KIND_BOX) {
    int x0 = l.rows_touch ? BOX_PLACE_X0_TOUCHING : BOX_PLACE_X0, y0 = l.rows_touch ? BOX_PLACE_Y0_TOUCHING : BOX_PLACE_Y0;
    for (int r = 0; r < BOX_PLACE_ROWS; ++r)
      for (int k = 0; k < BOX_PLACE_COLUMNS; ++k)
        places.push_back({x0 - l.cell_w / 2 + BOX_PLACE_DX * k, y0 - l.cell_h / 2 + BOX_PLACE_DY * r});
  } else if (!(l.kind & KIND_DECK)) {
    for (int x : AROUND_COLUMN_X)
      for (int m = 0; m < AROUND_PER_LINE; ++m) places.push_back({x, AROUND_COLUMN_Y0 + AROUND_COLUMN_DY * m});
    for (int y : AROUND_ROW_Y)
      for (int m = 0; m < AROUND_PER_LINE; ++m) places.push_back({AROUND_ROW_X0 + AROUND_ROW_DX * m, y});
  }
  return places;
}

std::vector<Rect> play_furniture(const PuzzleLayout &l) {
  std::vector<Rect> out = {{CONSOLE_X, CONSOLE_Y[0], CONSOLE_W, CONSOLE_H}, {CONSOLE_X, CONSOLE_Y[1], CONSOLE_W, CONSOLE_H}};
  int card_w = l.cell_w + 2 * CARD_MARGIN, card_h = l.cell_h + 2 * CARD_MARGIN;
  if (l.kind & KIND_DECK) {
    for (int slot = 0; slot < 3; ++slot)
      out.push_back({l.deck_x - DECK_SLOT_STEP * slot, l.deck_y + DECK_SLOT_STEP * slot, card_w, card_h});
    out.push_back({l.deck_x + NEXT_BUTTON_DX, l.deck_y + card_h / 2 - NEXT_H / 2 + NEXT_BUTTON_DY, NEXT_W, NEXT_H});
  }
  if (l.kind & KIND_KEYPAD) out.push_back({l.keypad_x, l.keypad_y, KEYPAD_W, KEYPAD_H});
  if (l.kind & KIND_BOX) out.push_back({l.box_x, l.box_y, BOX_W, BOX_H});
  KnobSize k = knob_size(l);
  for (auto [x, y] : laid_out_places(l)) out.push_back({x - k.depth, y - k.depth, l.cell_w + k.depth, l.cell_h + k.depth});
  return out;
}

}  // namespace puzzles
