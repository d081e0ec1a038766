// Drawing of every picture in a puzzle's folder, the title list icons and the
// previews, from the content model. Each function returns a finished canvas;
// the producer turns it into an XPM member with the edge rule it names.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tools/datagen/paint.h"
#include "tools/datagen/puzzles/puzzle_model.h"

namespace puzzles {

// The colours every puzzle shares: the board's paper frame, the grid seams
// and the cream face of the pieces and cards.
namespace colours {
constexpr Rgb frame = rgb_hex(0xF6EBD9);
constexpr Rgb frame_edge = rgb_hex(0x9C7F5C);
constexpr Rgb seam = rgb_hex(0xA8977C);
constexpr Rgb face = rgb_hex(0xFFFCF2);
constexpr Rgb face_light = rgb_hex(0xFFFFFF);
constexpr Rgb face_shade = rgb_hex(0xB3A286);
constexpr Rgb knob_out = rgb_hex(0x8A775B);   // edge of a loose piece's knobs
constexpr Rgb knob_in = rgb_hex(0xB3A286);    // edge of a placed piece's knobs
constexpr Rgb socket = rgb_hex(0x5A4A35);     // knob outlines printed on the board
constexpr Rgb socket_fill = rgb_hex(0xD8CDBB);  // inside the sockets printed on the board
constexpr Rgb screen = rgb_hex(0xE9F1F4);     // what most pictures are shown over
constexpr Rgb space = rgb_hex(0xFFF8EA);      // ground of a space that shows its own problem
constexpr Rgb key = rgb_hex(0xEDE3D1);        // face of a keypad key
// Lettering, each dark or light enough to read on every ground it is used on.
constexpr Rgb text = palette::ink;
constexpr Rgb divisor = rgb_hex(0x1F5FAF);    // the divisor of a division problem, typed digits
constexpr Rgb money = rgb_hex(0x2E7D32);      // prices
constexpr Rgb sign = rgb_hex(0xB03A2E);       // operator signs, the erase key
constexpr Rgb enter = rgb_hex(0x1E6B25);      // the enter key's tick
constexpr Rgb display = rgb_hex(0x7CF29A);    // a digital clock's figures, on text colour
constexpr Rgb hour_hand = rgb_hex(0x1C2E6E);  // navy
constexpr Rgb minute_hand = rgb_hex(0xD6312B);
constexpr Rgb heading = rgb_hex(0x6B5334);    // the puzzle's name on its board
constexpr Rgb prompt = palette::orange;       // the pill of the begin prompt, lettered in text colour
constexpr Rgb hints_button = rgb_hex(0x0F6E68);  // the console buttons, lettered in white
constexpr Rgb back_button = rgb_hex(0x6547B8);
}  // namespace colours

// Every colour lettering is drawn in and the ground it is drawn on, for
// checking that each pair reads well.
struct TextOnGround {
  std::string what;
  Rgb text, ground;
};
std::vector<TextOnGround> text_colours();

// Figure heights in pixels: numbers on pieces, labels and spaces.
constexpr double READ_PX = 13;
// The problem a keypad puzzle's grown piece keeps under its answer.
constexpr double PROBLEM_PX = 10;
constexpr double CLOCK_NUMERAL_PX = 10;  // the quarter-hour numerals on a clock face

using CanvasPtr = std::unique_ptr<Canvas>;

// A picture and how its anti-aliased edges become XPM pixels.
struct Picture {
  CanvasPtr canvas;
  EdgeRule edges;
};

Picture draw_board(const PuzzleLayout &l, const PuzzleContent &c);
// Every label picture of a puzzle, in picture order. Labels that share a
// place (the row labels, the column labels) share one text size.
std::vector<Picture> draw_labels(const PuzzleLayout &l, const PuzzleContent &c);
Picture draw_cell(const PuzzleLayout &l, const Cell &cell);
// The plain face inside a coin's edge: its radius in a coin picture `size`
// pixels across, around the picture's middle.
double coin_face_radius(int cents, int size);
Picture draw_piece_body(const PuzzleLayout &l);
// The figure height every number on a puzzle's pieces shares: the reading
// size, or less where the widest of them would not fit its piece.
double piece_figures(const PuzzleLayout &l, const PuzzleContent &c);
Picture draw_piece_symbol(const PuzzleLayout &l, const Piece &piece, double figure_px);

// Knob fragments: set 0 = piece out, 1 = piece in, 2 = board negative,
// 3 = board positive; edge 0..3 = top, right, bottom, left.
enum FragmentSet { PIECE_OUT, PIECE_IN, BOARD_NEGATIVE, BOARD_POSITIVE };
Picture draw_fragment(const PuzzleLayout &l, FragmentSet set, int edge);

Picture draw_card(const PuzzleLayout &l);        // deck/base.xpm
Picture draw_card_next();                        // deck/next.xpm: a small "next card" badge
Picture draw_deck_empty(const PuzzleLayout &l);  // deck/over.xpm
Picture draw_deck_symbol(const PuzzleLayout &l, int index);  // deck/symbols: "0".."9", "x"
Picture draw_key(int index);                     // input/keys: key 0-2, next 3-5
Picture draw_keypad_base();                      // input/base.xpm
Picture draw_key_symbol(int value);              // input/symbols/keys: 0-9, erase, enter
Picture draw_entered_digit(int digit);           // input/symbols/entered
Picture draw_box(const PuzzleLayout &l);         // box/base.xpm
Picture draw_begin(const PuzzleLayout &l);       // begin.xpm
Picture draw_console(int index);                 // console/001..006
Picture draw_title_icon(int p);                  // title/002 + p

// The soft colour of a band row.
Rgb band_colour(int row);

}  // namespace puzzles
