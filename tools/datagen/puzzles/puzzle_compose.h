// Puts a puzzle's pictures together the way the game's board drawing does --
// board, labels, cells and their knobs into the background, pieces with
// their tabs and notches on top -- so that contact sheets and the title
// previews show exactly what a player will see. Works on the XPM pictures
// as the game reads them (opaque or transparent pixels, no blending).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/datagen/puzzles/puzzle_model.h"

namespace puzzles {

// A picture as the game holds it: opaque pixels carry 0xFF in the top byte,
// transparent ones are 0.
struct KeyedImage {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
};

// Reads the generator's own XPM output back (one or two characters per pixel,
// "#RRGGBB" colours, #EA008A transparent). Throws on anything else.
KeyedImage keyed_from_xpm(const std::string &xpm);

// Every picture of one puzzle's folder, as loaded.
struct PuzzlePictures {
  KeyedImage board, body, begin, card, box, keypad;
  std::vector<KeyedImage> labels, cells, symbols, keys, key_symbols, console, deck_symbols;
  KeyedImage fragments[4][4];  // out, in, board negative, board positive; top, right, bottom, left
};

// A screen-sized RGB picture (0x00RRGGBB per pixel).
struct Frame {
  int w = 800, h = 600;
  std::vector<uint32_t> px = std::vector<uint32_t>(800 * 600, 0);
};

struct KnobOffsets {
  int top, right, bottom, left;
};
// Knob offsets for every cell, shared along each inner edge, from a fixed seed.
std::vector<KnobOffsets> knob_offsets(const PuzzleLayout &l, uint32_t seed);

enum class View { empty_board, solved, play };

// Composes the puzzle on a background: `empty_board` is the board with labels
// and cells; `solved` adds every piece in its cell; `play` is the opening
// screen of a game (deck, keypad, box, buttons, begin prompt, loose pieces).
Frame compose_puzzle(int p, const PuzzlePictures &pics, const KeyedImage *background, View view, bool study);

// Loose pieces with their tabs and notches, laid out in a grid on a plain ground.
Frame compose_loose_pieces(int p, const PuzzlePictures &pics);

void blit(Frame &frame, const KeyedImage &image, int x, int y);

}  // namespace puzzles
