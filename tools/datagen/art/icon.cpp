// The game's desktop icon: the title's "K" jigsaw piece on a tile of the
// title's daylight blue.
#include "tools/datagen/art/icon.h"

#include "tools/datagen/art/art.h"
#include "tools/datagen/art/kit.h"

CanvasPtr art_icon(int size) {
  CanvasPtr canvas = canvas_new(size, size);
  cairo_t *cr = canvas->cr();
  // Drawn on a 256-unit grid, whatever the size.
  cairo_scale(cr, size / 256.0, size / 256.0);

  // The tile: the title's sky from top to bottom, with a light rim.
  rounded_rect_path(cr, 10, 10, 236, 236, 46);
  cairo_pattern_t *sky = cairo_pattern_create_linear(0, 10, 0, 246);
  Rgb top = lighten(title_sky_at(0), 0.12), bottom = title_sky_at(600);
  cairo_pattern_add_color_stop_rgb(sky, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(sky, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, sky);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(sky);
  set_colour(cr, lighten(title_sky_at(0), 0.45));
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);

  // The piece with knobs to the right and below, over its soft shadow.
  const double x = 40, y = 40, side = 134;
  const PieceEdges edges{0, 1, 1, 0};
  jigsaw_path(cr, x + 5, y + 7, side, side, edges);
  set_colour(cr, Rgb{0, 0, 0}, 0.28);
  cairo_fill(cr);
  const Rgb red = rgb_hex(0xE8505B);
  jigsaw_path(cr, x, y, side, side, edges);
  cairo_pattern_t *body = cairo_pattern_create_linear(0, y, 0, y + side);
  Rgb light = lighten(red, 0.22), deep = darken(red, 0.08);
  cairo_pattern_add_color_stop_rgb(body, 0, light.r, light.g, light.b);
  cairo_pattern_add_color_stop_rgb(body, 1, deep.r, deep.g, deep.b);
  cairo_set_source(cr, body);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(body);
  set_colour(cr, darken(red, 0.35));
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);

  select_font(cr, 104);
  text_outlined(cr, "K", x + side / 2, y + side / 2 + 2, palette::white, palette::ink, 5);
  return canvas;
}

void art_icon_generate(MemberSet &members, const DatagenOptions &options) {
  PictureSet icon("window_icon", 4);
  icon.add("icon/001.xpm", art_icon(48), EdgeRule::hard());
  icon.emit(members, options);
}
