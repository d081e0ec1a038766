// The bitmap font: DejaVu Sans Bold at 18 pixels (capitals 13 pixels high,
// x-height 10, large enough for a young reader), one white picture per
// character. The game places a glyph so that its picture's bottom row lies
// one pixel above the text's y (when the top row holds ink), so every
// picture is cut from its first inked row down to a common line GLYPH_DESCENT_ROWS
// below the baseline: baselines then line up, descenders included, and the
// tallest glyph fits the line (FONT_LINE_HEIGHT).
#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>

#include "game/images/glyph_files.h"
#include "tools/datagen/art/art.h"
#include "tools/datagen/art/kit.h"

namespace {

constexpr double FONT_SIZE = 18.0;
constexpr int BASELINE = 22;      // the pen's baseline in the scratch canvas
constexpr int SCRATCH_W = 36;
constexpr int SCRATCH_H = 32;
constexpr int MIN_ALPHA = 70;     // fainter edge pixels are left out

void font_options(cairo_t *cr) {
  cairo_font_options_t *options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

// The product's own mark in the font: a small rounded tile with a "K" cut
// out of it and a jigsaw knob on its right side, sitting on the baseline.
void draw_mark(cairo_t *cr, double pen_x, int *advance) {
  const double x = pen_x, y = BASELINE - 14.0;
  rounded_rect_path(cr, x, y, 14, 14, 3.0);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + 15.6, y + 7, 2.8, 0, 2 * M_PI);
  set_colour(cr, palette::white);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  select_font(cr, 13.0);
  text_centred(cr, "K", x + 7, y + 7);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  select_font(cr, FONT_SIZE);
  *advance = 20;
}

// Renders one character into a scratch canvas and cuts out its picture.
CanvasPtr glyph_picture(char code) {
  const int pen_x = 3;
  Canvas scratch(SCRATCH_W, SCRATCH_H);
  cairo_t *cr = scratch.cr();
  font_options(cr);
  select_font(cr, FONT_SIZE);
  int advance = 0;
  if (code == '=') {
    draw_mark(cr, pen_x, &advance);
  } else {
    // '@' stands for the copyright sign; codes above 127 are Latin-1.
    const unsigned char byte = static_cast<unsigned char>(code);
    std::string text = code == '@'     ? "\u00A9"
                       : byte < 0x80 ? std::string(1, code)
                                     : std::string{char(0xC0 | byte >> 6), char(0x80 | (byte & 0x3F))};
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    advance = int(std::lround(ext.x_advance));
    set_colour(cr, palette::white);
    cairo_move_to(cr, pen_x, BASELINE);
    cairo_show_text(cr, text.c_str());
  }
  drop_faint(scratch, MIN_ALPHA);

  int left = SCRATCH_W, right = -1, top = SCRATCH_H;
  uint8_t px[4];
  for (int y = 0; y < SCRATCH_H; ++y)
    for (int x = 0; x < scratch.width(); ++x) {
      scratch.pixel(x, y, px);
      if (px[3] == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
    }
  const int bottom = BASELINE + GLYPH_DESCENT_ROWS - 1;  // last row kept; ink above the baseline ends on row BASELINE - 1
  if (right < 0) {  // the space: nothing but width
    CanvasPtr blank = canvas_new(std::max(1, advance - 1), 1);
    return blank;
  }
  int x0 = std::min(left, pen_x);
  int x1 = std::max(right + 1, pen_x + advance - 1);
  CanvasPtr glyph = canvas_new(x1 - x0, bottom + 1 - top);
  cairo_set_source_surface(glyph->cr(), scratch.surface(), -x0, -top);
  cairo_paint(glyph->cr());
  return glyph;
}

// A preview of text as the game lays it out: each glyph's picture ends one
// row above the pen's y, is followed by one pixel of space, and is tinted by
// multiplying its channels with the text colour.
void write_sample(const std::map<char, const Canvas *> &glyphs, const std::string &path) {
  struct Line {
    const char *text;
    uint32_t colour;
    uint32_t ground;
  };
  const Line lines[] = {
      {"Counting by 1's - 5's   Counting by 6's - 10's   Simplifying Fractions", 0xEBEBEB, 0x2C5DA3},
      {"Choose a puzzle   Multiplication 6 - 10   Adding Money   Time   Factors", 0xFAFA40, 0x2C5DA3},
      {"Exit program?   Return to the title screen?   Enter your name   Congratulations", 0xFFFFFF, 0x1E2A40},
      {"You have achieved a Master's score!   1st Place  2:30   Master Time  1:05", 0xE6BE00, 0x1E2A40},
      {"Every piece has a home: (3 + 4) x 2 = 14; 20 \xF7 5 is 4. Is 25 cents [enough]?", 0x000080, 0xFFF6E3},
      {"@ 2026 The Kalmio team =   \\ _ < > % * \" !  jpgyq  ABCXYZ 0123456789", 0x000080, 0xFFF6E3},
  };
  const int scale = 2, width = 960, row = 32;
  Canvas sheet(width * scale, int(std::size(lines)) * row * scale);
  cairo_surface_flush(sheet.surface());
  unsigned char *data = cairo_image_surface_get_data(sheet.surface());
  const int stride = cairo_image_surface_get_stride(sheet.surface());
  auto put = [&](int x, int y, uint32_t rgb) {
    if (x < 0 || y < 0 || x >= width || y >= int(std::size(lines)) * row) return;
    for (int dy = 0; dy < scale; ++dy)
      for (int dx = 0; dx < scale; ++dx)
        reinterpret_cast<uint32_t *>(data + (y * scale + dy) * stride)[x * scale + dx] = 0xFF000000u | rgb;
  };
  for (size_t l = 0; l < std::size(lines); ++l) {
    for (int y = int(l) * row; y < int(l + 1) * row; ++y)
      for (int x = 0; x < width; ++x) put(x, y, lines[l].ground);
    const int base_y = int(l) * row + 26;  // the text's y as the game takes it
    int pen = 6;
    for (const char *p = lines[l].text; *p; ++p) {
      auto found = glyphs.find(*p);
      if (found == glyphs.end()) continue;
      const Canvas &g = *found->second;
      std::vector<uint32_t> px = canvas_flat_pixels(g, EdgeRule::over({0, 0, 0}));
      for (int y = 0; y < g.height(); ++y)
        for (int x = 0; x < g.width(); ++x) {
          uint32_t v = px[size_t(y) * g.width() + x];
          if (v == COLOR_KEY_HEX) continue;
          uint32_t c = lines[l].colour, out = 0;
          for (int shift = 0; shift <= 16; shift += 8)
            out |= (((v >> shift) & 0xFF) * ((c >> shift) & 0xFF) / 255) << shift;
          put(pen + x, base_y - g.height() + y, out);
        }
      pen += g.width() + 1;
    }
  }
  cairo_surface_mark_dirty(sheet.surface());
  canvas_write_png(sheet, path);
}

}  // namespace

void art_font_generate(MemberSet &members, const DatagenOptions &options) {
  std::string codes;
  for (char c = 'A'; c <= 'Z'; ++c) codes += c;
  for (char c = 'a'; c <= 'z'; ++c) codes += c;
  for (char c = '0'; c <= '9'; ++c) codes += c;
  for (const NamedGlyph &g : NAMED_GLYPHS) codes += static_cast<char>(g.code);

  // Glyphs are white and the game tints them by multiplying, so edges are
  // kept as darker greys (blended over black): they read as a soft outline.
  PictureSet font("font", 3);
  std::map<char, const Canvas *> glyphs;
  for (char c : codes) {
    CanvasPtr glyph = glyph_picture(c);
    glyphs[c] = glyph.get();
    font.add(glyph_member_name(static_cast<unsigned char>(c)), std::move(glyph), EdgeRule::over({0, 0, 0}));
  }
  if (!options.sheets_dir.empty()) {
    std::filesystem::create_directories(options.sheets_dir);
    write_sample(glyphs, (std::filesystem::path(options.sheets_dir) / "font_sample.png").string());
  }
  font.emit(members, options);
}
