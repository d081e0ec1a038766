// Drawing helpers shared by every picture the generator makes: a cairo canvas,
// the house palette and lettering, and the conversion to the game's XPM subset.
#pragma once
#include <cairo.h>
#include <string>
#include <vector>
#include <cstdint>

struct Rgb {
  double r, g, b;
};
constexpr Rgb rgb_hex(uint32_t hex) {
  return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0};
}

// The house palette: a few warm and cool colours used consistently everywhere.
namespace palette {
constexpr Rgb sky = rgb_hex(0xDDF0FB);      // background top
constexpr Rgb cream = rgb_hex(0xFFF6E3);    // background bottom, panels
constexpr Rgb ink = rgb_hex(0x27324A);      // dark lettering and outlines
constexpr Rgb white = rgb_hex(0xFFFFFF);
constexpr Rgb blue = rgb_hex(0x3B82D6);     // primary buttons
constexpr Rgb teal = rgb_hex(0x1FA39A);
constexpr Rgb green = rgb_hex(0x5BBF4A);
constexpr Rgb yellow = rgb_hex(0xFFC93C);
constexpr Rgb orange = rgb_hex(0xFF8A3D);
constexpr Rgb red = rgb_hex(0xE8505B);
constexpr Rgb purple = rgb_hex(0x8C6BD6);
constexpr Rgb pink = rgb_hex(0xF28DB2);
}  // namespace palette

// The colour key: pixels of this colour are transparent in the game.
constexpr uint32_t COLOR_KEY_HEX = 0xEA008A;

// A cairo ARGB32 image surface with its context; starts fully transparent.
class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas &) = delete;
  Canvas &operator=(const Canvas &) = delete;

  cairo_t *cr() const { return cr_; }
  cairo_surface_t *surface() const { return surface_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Straight (not premultiplied) RGBA of one pixel, for tests and converters.
  void pixel(int x, int y, uint8_t rgba[4]) const;

 private:
  int width_, height_;
  cairo_surface_t *surface_;
  cairo_t *cr_;
};

void set_colour(cairo_t *cr, Rgb c, double alpha = 1.0);
void rounded_rect_path(cairo_t *cr, double x, double y, double w, double h, double radius);

enum class FontWeight { book, bold };
// Sets DejaVu Sans at a pixel size.
void select_font(cairo_t *cr, double size, FontWeight weight = FontWeight::bold);
// Draws text with its ink box centred on (cx, cy); returns the advance width.
double text_centred(cairo_t *cr, const std::string &utf8, double cx, double cy);
// Draws text with its left edge at x and its baseline at y; returns the advance width.
double text_at(cairo_t *cr, const std::string &utf8, double x, double baseline);

// How partly transparent pixels become XPM pixels. The game knows only fully
// opaque or fully transparent (the colour key), so an anti-aliased edge is
// either blended with the colour it will be shown on (matte) or cut at half
// coverage (hard).
struct EdgeRule {
  bool has_matte = false;
  Rgb matte{0, 0, 0};
  static EdgeRule hard() { return {}; }
  static EdgeRule over(Rgb matte) { return {true, matte}; }
};

// The canvas as an XPM file in the subset the game reads: one character per
// pixel up to 92 colours, two above; transparent pixels are #EA008A, and no
// opaque pixel ever comes out within reach of the key colour.
std::string canvas_to_xpm(const Canvas &canvas, EdgeRule edges = EdgeRule::hard());
std::vector<uint8_t> canvas_to_xpm_bytes(const Canvas &canvas, EdgeRule edges = EdgeRule::hard());

// The pixels canvas_to_xpm writes, row-major as 0xRRGGBB, with transparent
// pixels as COLOR_KEY_HEX: what the game will show, for previews and checks.
std::vector<uint32_t> canvas_flat_pixels(const Canvas &canvas, EdgeRule edges = EdgeRule::hard());

// Releases cairo's shared font caches and fontconfig's configuration, so that
// a leak checker sees a clean exit. Call after the last drawing; drawing text
// afterwards loads them again.
void paint_release();

// Writes a PNG (for contact sheets); returns false on failure.
bool canvas_write_png(const Canvas &canvas, const std::string &path);
