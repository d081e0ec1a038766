// The game's own mouse pointers: a white arrow and two hands with an ink
// outline, cut with hard edges because they are shown over everything.
// Hot spots (set by the game): arrow 0,0 at its tip; open hand 4,2 at the
// tip of the first finger; closed hand 4,1 on the first knuckle.
#include <array>
#include <functional>
#include <vector>

#include "tools/datagen/art/art.h"
#include "tools/datagen/art/kit.h"

namespace {

// Outline every part as one shape, then fill it, then add the inner lines.
CanvasPtr outlined_shape(int w, int h, const std::function<void(cairo_t *)> &parts,
                         const std::function<void(cairo_t *)> &inner) {
  CanvasPtr canvas = canvas_new(w, h);
  cairo_t *cr = canvas->cr();
  parts(cr);
  set_colour(cr, palette::ink);
  cairo_set_line_width(cr, 2.2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(cr);
  set_colour(cr, palette::white);
  cairo_fill(cr);
  if (inner) {
    inner(cr);
    set_colour(cr, palette::ink);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
  }
  return canvas;
}

void capsule(cairo_t *cr, double x, double y, double w, double h) { rounded_rect_path(cr, x, y, w, h, w / 2); }

CanvasPtr arrow() {
  return outlined_shape(
      14, 21,
      [](cairo_t *cr) {
        const double pts[][2] = {{1, 1}, {1, 16}, {4.6, 12.6}, {7.4, 18.6}, {9.8, 17.5}, {7.1, 11.6}, {12, 11.6}};
        cairo_move_to(cr, pts[0][0], pts[0][1]);
        for (const auto &p : pts) cairo_line_to(cr, p[0], p[1]);
        cairo_close_path(cr);
      },
      nullptr);
}

// Hands: the outer outline of all parts, a white fill, then each finger's
// own outline, whose lower ends the palm covers again.
CanvasPtr hand(int w, int h, const std::vector<std::array<double, 4>> &fingers, const std::array<double, 4> &palm,
               const std::array<double, 5> &thumb) {
  CanvasPtr canvas = canvas_new(w, h);
  cairo_t *cr = canvas->cr();
  auto thumb_path = [&]() {
    cairo_save(cr);
    cairo_translate(cr, thumb[0], thumb[1]);
    cairo_rotate(cr, thumb[4]);
    capsule(cr, -thumb[2] / 2, -thumb[3], thumb[2], thumb[3]);
    cairo_restore(cr);
  };
  auto all = [&]() {
    for (const auto &f : fingers) capsule(cr, f[0], f[1], f[2], f[3]);
    rounded_rect_path(cr, palm[0], palm[1], palm[2], palm[3], 4.5);
    thumb_path();
  };
  all();
  set_colour(cr, palette::ink);
  cairo_set_line_width(cr, 2.2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  all();
  set_colour(cr, palette::white);
  cairo_fill(cr);
  for (const auto &f : fingers) capsule(cr, f[0], f[1], f[2], f[3]);
  thumb_path();
  set_colour(cr, palette::ink);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  rounded_rect_path(cr, palm[0] + 0.8, palm[1] + 2.5, palm[2] - 1.6, palm[3] - 3.3, 4);
  set_colour(cr, palette::white);
  cairo_fill(cr);
  return canvas;
}

CanvasPtr open_hand() {
  // The first finger's tip is the hot spot (4, 2).
  return hand(21, 22, {{2.3, 1.3, 3.6, 12}, {6.0, 0.6, 3.6, 12}, {9.7, 1.3, 3.6, 12}, {13.4, 3.0, 3.4, 10.5}},
              {2.3, 8.5, 14.5, 12}, {16.2, 14.5, 3.6, 8.5, 0.75});
}

CanvasPtr closed_hand() {
  // The first knuckle is the hot spot (4, 1).
  return hand(20, 17, {{2.3, 1.0, 3.6, 7}, {6.0, 0.8, 3.6, 7}, {9.7, 1.0, 3.6, 7}, {13.4, 1.8, 3.4, 6.5}},
              {2.3, 4.5, 14.5, 11}, {16.0, 12.5, 3.4, 6, 1.2});
}

}  // namespace

void art_cursors_generate(MemberSet &members, const DatagenOptions &options) {
  PictureSet cursors("cursors", 4);
  cursors.add("control/mouse/001/001.xpm", arrow(), EdgeRule::hard());
  cursors.add("control/mouse/002/001.xpm", open_hand(), EdgeRule::hard());
  cursors.add("control/mouse/003/001.xpm", closed_hand(), EdgeRule::hard());
  cursors.emit(members, options);
}
