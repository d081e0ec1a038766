/*
 * Provides the cairo canvas with its shape and lettering helpers, and turns a finished canvas into
 * XPM text or flat pixels. Conversion takes two steps: flatten settles each pixel as an opaque
 * colour or a transparent marker, then limit_colours thins the palette. Both canvas_to_xpm and
 * canvas_flat_pixels run these steps in this order, so for the same edge rule they agree on every
 * pixel. The marker becomes the key colour only on output.
 */
#include "tools/datagen/paint.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

Canvas::Canvas(int width, int height) : width_(width), height_(height) {
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cr_ = cairo_create(surface_);
  // cairo_create hands back a context in an error state rather than null, and takes over the
  // surface's error, so this one check covers both calls.
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cairo: cannot create canvas");
}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void Canvas::pixel(int x, int y, uint8_t rgba[4]) const {
  // Pending drawing must reach the image memory before it is read directly.
  cairo_surface_flush(surface_);
  const unsigned char *row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
  uint32_t argb = reinterpret_cast<const uint32_t *>(row)[x];
  unsigned a = argb >> 24;
  // Cairo stores colours multiplied by alpha, so this divides them back, rounding to nearest: v =
  // 64 at a = 128 gives (16320 + 64) / 128 = 128. Zero alpha holds no colour and would divide by
  // zero.
  auto unpremultiply = [a](unsigned v) { return a == 0 ? 0u : std::min(255u, (v * 255 + a / 2) / a); };
  rgba[0] = unpremultiply((argb >> 16) & 0xFF);
  rgba[1] = unpremultiply((argb >> 8) & 0xFF);
  rgba[2] = unpremultiply(argb & 0xFF);
  rgba[3] = a;
}

void set_colour(cairo_t *cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void rounded_rect_path(cairo_t *cr, double x, double y, double w, double h, double radius) {
  // Corners may not overlap: a 20 x 10 box asked for radius 8 gets 5. The arcs run clockwise and
  // cairo_arc joins them with the straight sides.
  radius = std::min({radius, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void select_font(cairo_t *cr, double size, FontWeight weight) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         weight == FontWeight::bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

double text_centred(cairo_t *cr, const std::string &utf8, double cx, double cy) {
  cairo_text_extents_t ext;
  cairo_text_extents(cr, utf8.c_str(), &ext);
  // The bearings run from the pen position to the ink box. With cy = 10, height 8 and y_bearing -8
  // the baseline lands at 14, so the ink spans 6 to 14.
  cairo_move_to(cr, cx - ext.width / 2 - ext.x_bearing, cy - ext.height / 2 - ext.y_bearing);
  cairo_show_text(cr, utf8.c_str());
  return ext.x_advance;
}

double text_at(cairo_t *cr, const std::string &utf8, double x, double baseline) {
  cairo_text_extents_t ext;
  cairo_text_extents(cr, utf8.c_str(), &ext);
  cairo_move_to(cr, x, baseline);
  cairo_show_text(cr, utf8.c_str());
  return ext.x_advance;
}

namespace {

// Position 0 is the space; the game maps symbol characters through this alphabet.
const char XPM_ALPHABET[] =
    " .+@#$%&*=-;>,')!~{]^/(_:<[}|1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ`";
constexpr int ALPHABET_SIZE = 92;
static_assert(sizeof(XPM_ALPHABET) - 1 == ALPHABET_SIZE, "XPM alphabet has 92 characters");

constexpr uint32_t KEY = COLOR_KEY_HEX;
constexpr uint32_t TRANSPARENT = 0xFFFFFFFF;  // marker outside the 24-bit range

// An opaque pixel close to the key colour would read as a pink fringe (or,
// after 16-bit packing, even as transparent): push it away from the key.
uint32_t away_from_key(uint32_t rgb) {
  int r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  // Raising green alone is enough: 0xEA008A becomes 0xEA188A. Even after limit_colours drops four
  // bits, 24 becomes 16, still above 12.
  if (std::abs(r - 0xEA) <= 12 && g <= 12 && std::abs(b - 0x8A) <= 12) g = 24;
  return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

std::vector<uint32_t> flatten(const Canvas &canvas, EdgeRule edges) {
  std::vector<uint32_t> px(size_t(canvas.width()) * canvas.height());
  uint8_t c[4];
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      canvas.pixel(x, y, c);
      uint32_t out;
      if (edges.has_matte) {
        if (c[3] == 0) {
          out = TRANSPARENT;
        } else {
          double a = c[3] / 255.0;
          // Example: a black pixel with alpha 64 over a white matte gives 255 * (1 - 64/255) = 191
          // per channel.
          auto mix = [a](uint8_t v, double m) { return uint32_t(std::lround(v * a + m * 255.0 * (1 - a))); };
          out = away_from_key(mix(c[0], edges.matte.r) << 16 | mix(c[1], edges.matte.g) << 8 | mix(c[2], edges.matte.b));
        }
      } else {
        out = c[3] < 128 ? TRANSPARENT : away_from_key(uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]);
      }
      px[size_t(y) * canvas.width() + x] = out;
    }
  }
  return px;
}

// Keeps the number of distinct colours within what two symbol characters can
// name by dropping low bits until it fits (16-bit displays show 5-6-5 anyway).
void limit_colours(std::vector<uint32_t> &px) {
  const size_t limit = size_t(ALPHABET_SIZE) * ALPHABET_SIZE;
  // Each round counts before it drops bits, so a picture that already fits keeps its exact
  // colours. Four dropped bits leave at most 16 levels per channel, 4096 colours, well under the
  // limit of 8464.
  for (int drop = 1; drop <= 4; ++drop) {
    std::map<uint32_t, int> seen;
    for (uint32_t p : px) {
      seen[p];
      if (seen.size() > limit) break;
    }
    if (seen.size() <= limit) return;
    uint32_t mask = (0xFFu << drop) & 0xFF;
    uint32_t keep = mask << 16 | mask << 8 | mask;
    // The marker is skipped because masking would turn it into an ordinary near-white.
    for (uint32_t &p : px)
      if (p != TRANSPARENT) p = away_from_key(p & keep);
  }
}

}  // namespace

std::string canvas_to_xpm(const Canvas &canvas, EdgeRule edges) {
  std::vector<uint32_t> px = flatten(canvas, edges);
  limit_colours(px);

  std::map<uint32_t, int> index;  // colour -> symbol number, in order of first use
  // emplace leaves a known colour alone, so numbers run from 0 without gaps.
  for (uint32_t p : px) index.emplace(p, int(index.size()));
  const int cpp = index.size() <= size_t(ALPHABET_SIZE) ? 1 : 2;
  // With two characters, symbol 93 is 93 / 92 = 1 and 93 % 92 = 1, written "..".
  auto symbol = [cpp](int n) {
    std::string s;
    if (cpp == 2) s += XPM_ALPHABET[n / ALPHABET_SIZE];
    s += XPM_ALPHABET[n % ALPHABET_SIZE];
    return s;
  };

  std::string out = "/* XPM */\nstatic char *image[] = {\n";
  char line[64];
  std::snprintf(line, sizeof line, "\"%d %d %zu %d\",\n", canvas.width(), canvas.height(), index.size(), cpp);
  out += line;
  std::vector<std::pair<int, uint32_t>> by_symbol;
  for (auto &[colour, n] : index) by_symbol.push_back({n, colour});
  // The map iterates by colour value; sorting lists the table by symbol number instead.
  std::sort(by_symbol.begin(), by_symbol.end());
  for (auto &[n, colour] : by_symbol) {
    std::snprintf(line, sizeof line, " c #%06X\",\n", colour == TRANSPARENT ? KEY : colour);
    out += "\"" + symbol(n) + line;
  }
  for (int y = 0; y < canvas.height(); ++y) {
    out += '"';
    for (int x = 0; x < canvas.width(); ++x) out += symbol(index[px[size_t(y) * canvas.width() + x]]);
    out += y + 1 < canvas.height() ? "\",\n" : "\"\n";
  }
  out += "};\n";
  return out;
}

std::vector<uint32_t> canvas_flat_pixels(const Canvas &canvas, EdgeRule edges) {
  std::vector<uint32_t> px = flatten(canvas, edges);
  limit_colours(px);
  // This must follow limit_colours, whose away_from_key would push the key colour itself away and
  // make transparent pixels opaque.
  for (uint32_t &p : px)
    if (p == TRANSPARENT) p = KEY;
  return px;
}

std::vector<uint8_t> canvas_to_xpm_bytes(const Canvas &canvas, EdgeRule edges) {
  std::string text = canvas_to_xpm(canvas, edges);
  return std::vector<uint8_t>(text.begin(), text.end());
}

bool canvas_write_png(const Canvas &canvas, const std::string &path) {
  cairo_surface_flush(canvas.surface());
  return cairo_surface_write_to_png(canvas.surface(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

void paint_release() {
  // Cairo's font caches hold fontconfig objects, so they go before FcFini. No canvas may still be
  // alive here.
  cairo_debug_reset_static_data();
  FcFini();
}
