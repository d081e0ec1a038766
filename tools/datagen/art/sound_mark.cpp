// The sound-off mark: a speaker with a red stroke through it on a round
// white badge with an ink rim, readable on any screen. A large one shows for
// a moment after the player switches the sound, a small one stays in the
// corner while the sound is off.
#include <cmath>

#include "tools/datagen/art/art.h"
#include "tools/datagen/art/kit.h"

namespace {

CanvasPtr speaker_off(int size) {
  CanvasPtr canvas = canvas_new(size, size);
  cairo_t *cr = canvas->cr();
  const double s = size / 48.0;  // drawn on a 48-unit grid
  cairo_scale(cr, s, s);
  cairo_arc(cr, 24, 24, 22, 0, 2 * M_PI);
  set_colour(cr, palette::white);
  cairo_fill_preserve(cr);
  set_colour(cr, palette::ink);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);

  // The speaker: a box and its cone.
  cairo_move_to(cr, 11, 19);
  cairo_line_to(cr, 17, 19);
  cairo_line_to(cr, 26, 11);
  cairo_line_to(cr, 26, 37);
  cairo_line_to(cr, 17, 29);
  cairo_line_to(cr, 11, 29);
  cairo_close_path(cr);
  set_colour(cr, palette::ink);
  cairo_fill(cr);
  // Two sound waves.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 2.5);
  cairo_arc(cr, 27, 24, 6, -M_PI / 3, M_PI / 3);
  cairo_stroke(cr);
  cairo_arc(cr, 27, 24, 11, -M_PI / 3, M_PI / 3);
  cairo_stroke(cr);
  // The stroke through it, with a white edge so it reads over the ink.
  cairo_move_to(cr, 11, 37);
  cairo_line_to(cr, 37, 11);
  set_colour(cr, palette::white);
  cairo_set_line_width(cr, 7);
  cairo_stroke_preserve(cr);
  set_colour(cr, palette::red);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  return canvas;
}

}  // namespace

void art_sound_mark_generate(MemberSet &members, const DatagenOptions &options) {
  PictureSet marks("sound_mark", 2);
  marks.add("control/sound/001/001.xpm", speaker_off(48), EdgeRule::hard());
  marks.add("control/sound/002/001.xpm", speaker_off(22), EdgeRule::hard());
  marks.emit(members, options);
}
