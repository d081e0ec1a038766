// Effect pictures. Flares and burns are drawn at half strength twice over
// what lies under them, so they are light, warm colours (they brighten the
// board) and fade out through a dithered coverage instead of soft edges.
// Confetti is drawn plainly over the darkened dialog screen.
#include <cmath>
#include <cstdio>

#include "tools/datagen/art/art.h"
#include "tools/datagen/art/kit.h"

namespace {

std::string numbered(const std::string &prefix, int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.3i.xpm", n);
  return prefix + buf;
}

// A small fixed-seed generator: the pictures must be the same on every run.
struct Lcg {
  uint32_t state;
  double next() {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / double(1u << 24);
  }
};

void star_path(cairo_t *cr, double cx, double cy, int points, double outer, double inner, double turn) {
  for (int i = 0; i < points * 2; ++i) {
    double a = turn + i * M_PI / points;
    double r = i % 2 ? inner : outer;
    if (i == 0) cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    else cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
}

// A star-burst: a round glow with four long and four short rays.
CanvasPtr flare(int size, double t) {
  CanvasPtr canvas = canvas_new(size, size);
  cairo_t *cr = canvas->cr();
  double c = size / 2.0, r = size / 2.0 - 0.5;
  cairo_pattern_t *glow = cairo_pattern_create_radial(c, c, 0, c, c, r * 0.75);
  cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 1);
  cairo_pattern_add_color_stop_rgba(glow, 0.35, 1, 0.93, 0.55, 0.95);
  cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.75, 0.25, 0);
  cairo_set_source(cr, glow);
  cairo_paint(cr);
  cairo_pattern_destroy(glow);
  for (int pass = 0; pass < 2; ++pass) {
    double len = pass == 0 ? r : r * 0.62;
    double turn = pass == 0 ? -M_PI / 2 + t * 0.3 : -M_PI / 4 + t * 0.3;
    star_path(cr, c, c, 4, len, std::max(1.2, r * 0.12), turn);
    cairo_pattern_t *ray = cairo_pattern_create_radial(c, c, 0, c, c, len);
    cairo_pattern_add_color_stop_rgba(ray, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(ray, 0.6, 1, 0.95, 0.6, 0.9);
    cairo_pattern_add_color_stop_rgba(ray, 1, 1, 0.85, 0.3, 0.25);
    cairo_set_source(cr, ray);
    cairo_fill(cr);
    cairo_pattern_destroy(ray);
  }
  dither_alpha(*canvas);
  return canvas;
}

// One frame of a rising puff of light: a cluster of glowing blobs that
// swells, cools from white through gold to orange and thins out, with a few
// sparkles drifting up.
CanvasPtr burn(int w, int h, int frame) {
  const double t = frame / 17.0;
  CanvasPtr canvas = canvas_new(w, h);
  cairo_t *cr = canvas->cr();
  Lcg rng{0x4B1u + unsigned(w)};
  const double cx = w / 2.0, cy = h * 0.58;
  const double spread = std::min(w, h) * (0.18 + 0.14 * t);
  Rgb hot = mix(rgb_hex(0xFFFFF4), rgb_hex(0xFFDD80), std::min(1.0, t * 1.4));
  Rgb cool = mix(rgb_hex(0xFFE08A), rgb_hex(0xFFA552), t);
  const double strength = t < 0.15 ? 1.0 : std::pow(1.0 - (t - 0.15) / 0.85, 1.3) * 0.95 + 0.05;
  for (int i = 0; i < 7; ++i) {
    double a = (i + 0.35 * rng.next()) * 2 * M_PI / 7, d = i == 0 ? 0 : 0.55 + 0.45 * rng.next();
    double bx = cx + std::cos(a) * spread * d, by = cy + std::sin(a) * spread * d * 0.8 - t * h * 0.08;
    double br = std::min(w, h) * (0.22 + 0.12 * rng.next()) * (0.8 + 0.45 * t);
    cairo_pattern_t *blob = cairo_pattern_create_radial(bx, by, 0, bx, by, br);
    cairo_pattern_add_color_stop_rgba(blob, 0, hot.r, hot.g, hot.b, 0.95);
    cairo_pattern_add_color_stop_rgba(blob, 0.55, cool.r, cool.g, cool.b, 0.6);
    cairo_pattern_add_color_stop_rgba(blob, 1, cool.r, cool.g, cool.b, 0);
    cairo_set_source(cr, blob);
    cairo_arc(cr, bx, by, br, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(blob);
  }
  for (int i = 0; i < 5; ++i) {
    double sx = w * (0.15 + 0.7 * rng.next());
    double sy = h * (0.85 - 0.7 * std::fmod(rng.next() + t * 0.9, 1.0));
    double sr = 1.5 + 2.5 * rng.next() * (1 - t * 0.5);
    star_path(cr, sx, sy, 4, sr * 1.6, sr * 0.4, t * 2);
    set_colour(cr, palette::white, 0.95);
    cairo_fill(cr);
  }
  dither_alpha(*canvas, strength);
  return canvas;
}

// One of four views of a paper strip turning over as it falls: the face
// narrows to an edge and comes back as the darker back side.
CanvasPtr confetti(Rgb colour, int view) {
  static const double face[] = {6.5, 4.4, 1.8, 4.2};
  static const double tilt[] = {0.45, 0.7, 0.95, 1.2};
  const int size = 17;
  CanvasPtr canvas = canvas_new(size, size);
  cairo_t *cr = canvas->cr();
  cairo_translate(cr, size / 2.0, size / 2.0);
  cairo_rotate(cr, tilt[view]);
  rounded_rect_path(cr, -face[view] / 2, -7, face[view], 14, 1);
  set_colour(cr, view == 3 ? darken(colour, 0.3) : colour);
  cairo_fill(cr);
  if (view < 2) {  // a light crease along the face
    cairo_move_to(cr, 0, -6);
    cairo_line_to(cr, 0, 6);
    set_colour(cr, lighten(colour, 0.45));
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
  }
  return canvas;
}

const uint32_t CONFETTI_COLOURS[15] = {0xE8505B, 0xFF8A3D, 0xFFC93C, 0x5BBF4A, 0x1FA39A, 0x3B82D6, 0x8C6BD6, 0xF28DB2,
                                       0xA4D65E, 0x5BC0EB, 0xFF6F61, 0xF2B705, 0xB28DFF, 0x3DDC97, 0xFFF6E3};

}  // namespace

void art_effects_generate(MemberSet &members, const DatagenOptions &options) {
  PictureSet flares("effects_flare");
  const int flare_sizes[5] = {13, 21, 29, 39, 49};
  for (int i = 0; i < 5; ++i) flares.add(numbered("field/flare/", i + 1), flare(flare_sizes[i], i / 4.0), EdgeRule::hard());
  flares.emit(members, options);

  // Small burns cover a 44x34 piece, large ones a piece of about 67x63.
  PictureSet small("effects_burn_small"), large("effects_burn_large");
  for (int f = 0; f < 18; ++f) {
    small.add(numbered("field/burn/small/", f + 1), burn(54, 46, f), EdgeRule::hard());
    large.add(numbered("field/burn/large/", f + 1), burn(79, 75, f), EdgeRule::hard());
  }
  small.emit(members, options);
  large.emit(members, options);

  // Shown over the dialog's darkened screen: edges blend with a dark matte.
  PictureSet confetti_set("effects_confetti", 3);
  for (int v = 0; v < 15; ++v)
    for (int view = 0; view < 4; ++view)
      confetti_set.add(numbered("field/confetti/", v * 4 + view + 1), confetti(rgb_hex(CONFETTI_COLOURS[v]), view),
                       EdgeRule::over(rgb_hex(0x1E2A40)));
  confetti_set.emit(members, options);
}
