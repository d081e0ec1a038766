// XPM pictures from the data archive, converted at load time into Images in
// the display's pixel format. Reads the subset the game's files use: a header
// "w h colours chars_per_pixel [hot spot]", colour lines "<symbol> c #RRGGBB"
// (any other colour reads as black) and the quoted pixel rows. Pixels of the
// colour key #EA008A become the image's transparent runs. Main thread only,
// after the video mode and the colour key are set up.
#pragma once
#include <cstddef>
#include <cstdint>

struct Image;

// Symbol characters, in the order that gives each its child slot in the trie.
constexpr int XPM_ALPHABET_SIZE = 92;

// One trie node per symbol prefix; the colour belongs to the symbol ending here.
struct PaletteNode {
  PaletteNode **children;  // XPM_ALPHABET_SIZE slots, none until the first child
  uint8_t r, g, b;         // 0, 0, 0 until a colour line sets it
};

struct XpmData {
  char *symbols;            // every pixel's symbol, row after row, no separators
  int32_t width;
  int32_t height;
  int32_t color_count;
  int32_t chars_per_pixel;
  int32_t symbol_chars;     // width x height x chars_per_pixel
  PaletteNode *palette;     // trie root
};

// Loads "xpm/<name>" from the program's archive. None after logging
// "Error loading xpm file <name>\n" when the member is missing or malformed.
// The text is read once: colour lines into a table by symbol (the trie only
// for symbols of three or more characters), rows straight into the display
// format and the run list; the parsed form below is not built.
Image *xpm_load(const char *name);
// The same conversion from XPM text already in memory, at an explicit depth
// (16 or 32); name is only used in messages. Loaders, tests and the fuzzer.
Image *xpm_load_text(const char *text, size_t length, int bits_per_pixel, const char *name);

// The parsed form of a picture, for inspecting one (tests read expected
// colours through it); it rejects the same malformed texts as the loader.
// Reads member "xpm/..." (full member name) and parses it; none on failure.
XpmData *xpm_parse(const char *member_name);
// Parses XPM text in memory; none if it is malformed: truncated, a header
// field that is not a small non-negative number, 0 or more than 8 characters
// per pixel, fewer colour lines, fewer rows or shorter rows than the header
// says, a symbol character outside the alphabet, or more symbol characters
// than the text could hold.
XpmData *xpm_parse_text(const char *text, size_t length);
// Frees the symbols, the trie and the record; none is allowed.
void xpm_free(XpmData *xpm);

// Find-or-insert: walks the trie along the symbol's first length characters,
// creating nodes on the way. None when memory runs out or a character lies
// outside the alphabet (warned about by palette_symbol_index).
PaletteNode *palette_find(PaletteNode *root, const char *symbol, int length);
// 0 .. 91, or -1 with a warning on standard error.
int palette_symbol_index(int c);
PaletteNode *palette_node_new();
// Frees the node and everything below it; none is allowed.
void palette_free(PaletteNode *node);
