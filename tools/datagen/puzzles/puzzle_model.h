// The content of the eleven puzzles as plain data: the layout constants the
// game configures, what every label, cell and piece shows, and the size of
// the jigsaw knobs. Every puzzle picture is drawn from this model, and the
// tests check the mathematics here, so no picture can carry a wrong answer.
// No drawing code and no cairo in this module.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/puzzle/puzzle_geometry.h"

namespace puzzles {

// The game's puzzle table: positions, sizes, counts and kinds come from
// there, so the pictures are drawn for exactly the places the game uses.
using ::PUZZLE_COUNT;
using ::KIND_DECK;
using ::KIND_KEYPAD;
using ::KIND_BOX;
using ::KIND_NO_RETURN;
using ::KIND_DECK_TEXT;
using ::KIND_LARGE_BURN;
using ::KIND_VANISH;
using ::LabelPlacement;

// A puzzle's geometry plus the board picture's size, which is ours to choose.
struct PuzzleLayout : PuzzleGeometry {
  int board_w, board_h;
};

const PuzzleLayout &puzzle_layout(int p);

// Top-left of cell (i, j) on the board, as the game places it.
int cell_x(const PuzzleLayout &l, int i);
int cell_y(const PuzzleLayout &l, int j);
// Which cell picture cell (i, j) shows.
int cell_picture(const PuzzleLayout &l, int i, int j);

// Jigsaw knobs. A tab is `along` pixels wide along its edge and sticks `depth`
// pixels out of it. The game places knobs 10 to 20 pixels along vertical
// edges and 10 to 30 along horizontal ones; the sizes below are the largest
// that keep every notch clear of the other notch and of the corners at every
// one of those offsets.
struct KnobSize {
  int along, depth;
  int row_gap;  // 1 when rows are separated by a grid line, else 0
};
KnobSize knob_size(const PuzzleLayout &l);

// Fragment picture sizes derived from the knob size (width, height), in the
// order top, right, bottom, left of each set.
struct FragmentSizes {
  int w[4], h[4];
};
FragmentSizes piece_fragment_sizes(const PuzzleLayout &l);     // "out" and "in"
FragmentSizes board_negative_sizes(const PuzzleLayout &l);     // cell tops and lefts
FragmentSizes board_positive_sizes(const PuzzleLayout &l);     // last row bottoms, last column rights

// The widest label picture `index` may be: row labels stand between the
// board's edge and the knobs of the first column, column labels over a cell.
int label_max_width(const PuzzleLayout &l, int index);

// Coins in cents, label pictures 0 to 5 of the money puzzles.
constexpr int COIN_COUNT = 6;
extern const int COINS[COIN_COUNT];
// Consumer maths shows the coins again down the right in this picture order
// (the game's SECOND_ROW_LABELS).
extern const int CONSUMER_RIGHT_ORDER[6];
// Every amount in cents ("5¢", "100¢", "135¢"), so that all read alike.
std::string money_text(int cents);

struct Label {
  std::string text;  // what the picture shows
  int value;         // the number, or the coin in cents
  bool coin;
};

enum class CellKind { band, item, fraction, time };
struct Cell {
  CellKind kind;
  int band;             // band: the row it colours
  int item, item_tint;  // item: which shop item and in which colour
  int num, den;         // fraction in lowest terms
  int hour, minute;     // time
};

enum class PieceKind { number, division, money, shape, clock };
enum class Shape { pie, bar, grid };
struct Piece {
  PieceKind kind;
  int value;               // number, dividend or cents
  int divisor;             // division
  Shape shape;             // shape: how the parts are arranged
  int parts, coloured;     // shape: equal parts and how many are coloured
  int grid_rows;           // shape grid: rows of parts
  int hour, minute;        // clock
  std::string text;        // keypad puzzles: the problem on the card, "%ix%i"
  int answer;              // keypad puzzles: what must be typed
};

struct PuzzleContent {
  std::vector<Label> labels;  // label pictures, in picture order
  std::vector<Cell> cells;    // cell pictures, in picture order
  std::vector<Piece> pieces;  // piece j belongs in cell (j % columns, j / columns)
  std::string corner;         // operator drawn where the label row and column meet
};

PuzzleContent puzzle_content(int p);

// What a clock face shows: the angle of each hand in degrees clockwise from 12.
struct HandAngles {
  double hour, minute;
};
HandAngles clock_hands(int hour, int minute);
std::string time_text(int hour, int minute);  // "3:05"

int gcd(int a, int b);

// Sizes of the pictures around the board, which the layout must make room for.
constexpr int CARD_MARGIN = CARD_INSET;  // a card is its piece plus this much on every side
constexpr int KEY_W = 40, KEY_H = 34;
constexpr int NEXT_W = 52, NEXT_H = 30;
constexpr int KEYPAD_W = KEYPAD_INSET + 3 * (KEY_W + KEY_GAP_X) + 2, KEYPAD_H = KEYPAD_INSET + 4 * (KEY_H + KEY_GAP_Y);
constexpr int BOX_W = 616, BOX_H = 262;
constexpr int BOX_RIM = 5;                        // the box's rim, all round
constexpr int BOX_PLACE_W = 50, BOX_PLACE_H = 40;  // a resting place, centred on its piece
constexpr int CONSOLE_W = 62, CONSOLE_H = 26;

struct Rect {
  int x, y, w, h;
};
bool rects_overlap(const Rect &a, const Rect &b);
// The board picture on screen, centred, at its play or study top.
Rect board_rect(const PuzzleLayout &l, bool study);
// Everything the play screen shows around the board at the start of a game:
// console buttons, the deck's three card slots and its card button, the
// keypad, the box, and the places of pieces dealt around the board
// (each piece with its tabs).
std::vector<Rect> play_furniture(const PuzzleLayout &l);
// Where the deal lays pieces in the box or around the money board (top-left
// corners, in deal order); empty for deck puzzles.
std::vector<std::pair<int, int>> laid_out_places(const PuzzleLayout &l);

}  // namespace puzzles
