// The game's one bitmap font: one picture per character, loaded once at
// start-up and freed at exit. The main thread measures, wraps and queues
// text; the render thread executes the glyph commands and re-tints each
// glyph's copy when a text asks for a different colour than it holds.
#pragma once
#include <cstdint>

struct Image;

constexpr int FONT_LINE_HEIGHT = 24;  // pixels between the baselines of two lines
constexpr int FONT_SPACING = 1;       // pixels after every character

struct Glyph {
  Image *tinted;   // copy of source re-tinted for the colour last drawn (render thread)
  Image *source;   // the picture as loaded; none: the character has no glyph
  int32_t width;
  int32_t height;
  int32_t top_blank;  // fully transparent rows at the top (0 when all are)
  uint8_t code;
  int32_t tint_r, tint_g, tint_b;  // colour held by tinted; tint_r -1 before the first draw
};

struct Font {
  Glyph glyphs[256];  // by byte value
};

// text_draw flags.
enum : uint32_t {
  TEXT_ERASE_NEXT = 0x01,     // restore the text's area at the start of the next frame
  TEXT_CENTER = 0x04,         // ignore x and centre the text on the screen
  TEXT_TO_BACKGROUND = 0x20,  // draw into the background frame
  TEXT_DARK_BOX = 0x40,       // darken a box behind the text to a quarter
};

// The glyph file (inside the archive's xpm folder) of a character, or none.
const char *font_glyph_file(unsigned char c);

// Loads every glyph picture. 1, or -1 after the first picture that fails
// (the failed load is logged). Start-up, after the colour key is set up.
int font_load();
// Frees both pictures of every glyph; safe when nothing was loaded.
void font_free();
// The loaded font (read by the glyph executor and by tests).
Font *font_get();

// Width W (one pixel after the last character included), height H (the
// tallest glyph, plus FONT_LINE_HEIGHT per line break) and the largest top_blank T.
// Characters without a glyph count nothing. Any output may be none.
void text_measure(const char *text, int *width, int *height, int *top);
// Replaces spaces by line breaks so that lines stay within max_width where
// words allow; a word longer than a line is not broken but ends its line at
// the next space. Line breaks already in the text start a fresh line. In place.
void text_wrap(char *text, int max_width);
// Queues one glyph command per character that has a glyph (plus the box and
// erase commands the flags ask for). On the last line a glyph's picture spans
// rows y + top_blank - height to y + top_blank - 1; every earlier line sits
// FONT_LINE_HEIGHT pixels higher. colour points to R, G, B. Main thread, in the draw step.
// A missing text draws nothing.
void text_draw(const char *text, int x, int y, const uint8_t *colour, uint32_t flags);

// The glyph command executor (render thread), installed in the drawing
// dispatch table by font_load; returns the record's length.
int glyph_execute(const void *record);
// The re-tint step of the executor: makes glyph->tinted the source pixels
// with every opaque channel scaled by the colour / 255, unless it already
// holds that colour. Returns true when it re-tinted.
bool glyph_tint(Glyph *glyph, int r, int g, int b);
