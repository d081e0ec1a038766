#include "tools/datagen/puzzles/puzzle_art.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace puzzles {

namespace {

Picture make(int w, int h, EdgeRule edges) { return {std::make_unique<Canvas>(w, h), edges}; }

Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

uint32_t rgb_word(Rgb c) {
  auto ch = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}

// Writes opaque pixels straight into a canvas (for the pixel-exact knobs).
void put_pixel(Canvas &canvas, int x, int y, Rgb c) {
  cairo_surface_flush(canvas.surface());
  unsigned char *data = cairo_image_surface_get_data(canvas.surface());
  int stride = cairo_image_surface_get_stride(canvas.surface());
  reinterpret_cast<uint32_t *>(data + y * stride)[x] = 0xFF000000u | rgb_word(c);
  cairo_surface_mark_dirty(canvas.surface());
}

void fill_all(cairo_t *cr, Rgb c) {
  set_colour(cr, c);
  cairo_paint(cr);
}

// Text with a soft outline-free look, centred on (cx, cy).
void label_text(cairo_t *cr, const std::string &text, double size, double cx, double cy, Rgb c,
                FontWeight weight = FontWeight::bold) {
  select_font(cr, size, weight);
  set_colour(cr, c);
  text_centred(cr, text, cx, cy);
}

double text_width(cairo_t *cr, const std::string &text, double size) {
  select_font(cr, size, FontWeight::bold);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text.c_str(), &ext);
  return ext.width;
}

// The largest size, at most `size`, at which the text fits the width.
double fit_size(const std::string &text, double size, double width) {
  Canvas probe(4, 4);
  while (size > 7 && text_width(probe.cr(), text, size) > width) size -= 0.5;
  return size;
}

// ---- Numbers -------------------------------------------------------------

// Every number a player reads is set in DejaVu Sans Condensed Bold: its narrow
// figures keep two- and three-figure numbers tall on small pieces. Sizes are
// given as the height of a figure in pixels.
constexpr double FIGURE_EM = 0.729;  // figure height per pixel of font size

void number_font(cairo_t *cr, double figure_px) {
  cairo_select_font_face(cr, "DejaVu Sans Condensed", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, figure_px / FIGURE_EM);
}

cairo_text_extents_t number_extents(const std::string &text, double figure_px) {
  Canvas probe(4, 4);
  number_font(probe.cr(), figure_px);
  cairo_text_extents_t ext;
  cairo_text_extents(probe.cr(), text.c_str(), &ext);
  return ext;
}

// The tallest figures, at most `want` pixels, at which every text fits `width`.
double fit_figures(const std::vector<std::string> &texts, double want, double width) {
  double px = want;
  for (const std::string &text : texts)
    while (px > 6 && number_extents(text, px).width > width) px -= 0.25;
  return px;
}

void number_text(cairo_t *cr, const std::string &text, double figure_px, double cx, double cy, Rgb c) {
  number_font(cr, figure_px);
  set_colour(cr, c);
  text_centred(cr, text, cx, cy);
}

// Draws text with its ink box's top-left corner on the pixel corner (x, y),
// so that the straight strokes of the figures fall on whole pixels.
void number_at(cairo_t *cr, const std::string &text, double figure_px, int x, int y, Rgb c) {
  cairo_text_extents_t ext = number_extents(text, figure_px);
  number_font(cr, figure_px);
  set_colour(cr, c);
  cairo_move_to(cr, x - ext.x_bearing, y - ext.y_bearing);
  cairo_show_text(cr, text.c_str());
}

// An amount in cents: the figures, then a smaller cent sign level with their
// top, as on a price tag, a pixel or more apart from them.
constexpr double CENT_SCALE = 0.7;
struct CentsLayout {
  cairo_text_extents_t figures, cent;
  int width, height;  // of the ink
};
CentsLayout cents_layout(int cents, double figure_px) {
  CentsLayout c{number_extents(std::to_string(cents), figure_px), number_extents("\xC2\xA2", figure_px * CENT_SCALE), 0, 0};
  c.width = int(std::ceil(c.figures.width + 1 + c.cent.width));
  c.height = int(std::ceil(std::max(c.figures.height, c.cent.height)));
  return c;
}

// Draws an amount with its ink box's top-left corner at (x, y).
void cents_at(cairo_t *cr, int cents, double figure_px, int x, int y, Rgb c) {
  CentsLayout layout = cents_layout(cents, figure_px);
  number_at(cr, std::to_string(cents), figure_px, x, y, c);
  number_at(cr, "\xC2\xA2", figure_px * CENT_SCALE, x + int(std::ceil(layout.figures.width)) + 1, y, c);
}

// ---- Knobs -------------------------------------------------------------

// A tab sticking out of an edge: u runs along the edge (0..along), v away
// from the tip (0 at the tip, depth at the edge it grows from). A round head
// on a narrower neck, like a jigsaw piece's.
bool tab_inside(double u, double v, const KnobSize &k) {
  double a = k.along, d = k.depth;
  if (v >= d) return std::fabs(u - a / 2) <= a * 0.24;
  double rx = a / 2 - 0.25, ry = d * 0.46, cy = ry + 0.15;
  double du = (u - a / 2) / rx, dv = (v - cy) / ry;
  if (du * du + dv * dv <= 1.0) return true;
  return v >= cy && std::fabs(u - a / 2) <= a * 0.24;
}

// Whether pixel (u, v) is covered by the tab (at least half of its area).
bool tab_pixel(int u, int v, const KnobSize &k) {
  if (u < 0 || u >= k.along || v < 0) return false;
  int hits = 0;
  for (int sy = 0; sy < 4; ++sy)
    for (int sx = 0; sx < 4; ++sx) hits += tab_inside(u + (sx + 0.5) / 4, v + (sy + 0.5) / 4, k);
  return hits >= 8;
}

// A tab pixel on the tab's outline: a neighbour lies outside it. Pixels at or
// beyond `attached` belong to the body or frame the tab grows from.
bool tab_edge(int u, int v, const KnobSize &k, int attached) {
  auto inside = [&](int uu, int vv) { return vv >= attached ? (uu >= 0 && uu < k.along) : tab_pixel(uu, vv, k); };
  return !inside(u - 1, v) || !inside(u + 1, v) || !inside(u, v - 1) || (v + 1 < attached && !inside(u, v + 1));
}

bool hole_edge(int u, int v, const KnobSize &k) {
  return tab_pixel(u - 1, v, k) || tab_pixel(u + 1, v, k) || tab_pixel(u, v - 1, k) || tab_pixel(u, v + 1, k);
}

// Paints a fragment picture pixel by pixel. `map` turns a picture pixel into
// tab coordinates; `paint` decides its colour (false = transparent).
void paint_fragment(Canvas &canvas, const std::function<void(int, int, int &, int &)> &map,
                    const std::function<bool(int, int, Rgb &)> &paint) {
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) {
      int u, v;
      map(x, y, u, v);
      Rgb c;
      if (paint(u, v, c)) put_pixel(canvas, x, y, c);
    }
}

// ---- Shop items --------------------------------------------------------

const Rgb ITEM_TINTS[3][2] = {
    {palette::red, rgb_hex(0xB8323D)},
    {palette::blue, rgb_hex(0x245EA6)},
    {palette::green, rgb_hex(0x3E8C30)},
};

void outline_fill(cairo_t *cr, Rgb fill) {
  set_colour(cr, fill);
  cairo_fill_preserve(cr);
  set_colour(cr, palette::ink);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
}

// Draws item `item` in a box of size s centred on (cx, cy).
void draw_item(cairo_t *cr, int item, int tint, double cx, double cy, double s) {
  Rgb main = ITEM_TINTS[tint][0], dark = ITEM_TINTS[tint][1];
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, s / 40.0, s / 40.0);  // items are designed in a 40 x 40 box around the origin
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  switch (item) {
    case 0:  // apple
      cairo_arc(cr, -6, 3, 12, 0, 2 * M_PI);
      cairo_new_sub_path(cr);
      cairo_arc(cr, 6, 3, 12, 0, 2 * M_PI);
      outline_fill(cr, main);
      cairo_move_to(cr, 0, -8);
      cairo_curve_to(cr, 0, -13, 2, -16, 4, -18);
      set_colour(cr, rgb_hex(0x6B4A2B));
      cairo_set_line_width(cr, 2.5);
      cairo_stroke(cr);
      cairo_move_to(cr, 2, -12);
      cairo_curve_to(cr, 8, -19, 14, -15, 14, -13);
      cairo_curve_to(cr, 9, -10, 5, -10, 2, -12);
      outline_fill(cr, palette::green);
      break;
    case 1:  // pencil
      cairo_rotate(cr, -M_PI / 5);
      cairo_rectangle(cr, -16, -5, 26, 10);
      outline_fill(cr, main);
      cairo_move_to(cr, 10, -5);
      cairo_line_to(cr, 19, 0);
      cairo_line_to(cr, 10, 5);
      cairo_close_path(cr);
      outline_fill(cr, rgb_hex(0xF2D3A2));
      cairo_rectangle(cr, -20, -5, 4, 10);
      outline_fill(cr, palette::pink);
      break;
    case 2:  // ball
      cairo_arc(cr, 0, 0, 15, 0, 2 * M_PI);
      outline_fill(cr, main);
      cairo_move_to(cr, -15, 0);
      cairo_curve_to(cr, -5, 6, 5, 6, 15, 0);
      cairo_move_to(cr, 0, -15);
      cairo_curve_to(cr, 6, -5, 6, 5, 0, 15);
      set_colour(cr, palette::white);
      cairo_set_line_width(cr, 2.5);
      cairo_stroke(cr);
      break;
    case 3:  // book
      rounded_rect_path(cr, -13, -16, 26, 32, 2);
      outline_fill(cr, main);
      cairo_rectangle(cr, -13, -16, 5, 32);
      outline_fill(cr, dark);
      cairo_rectangle(cr, -4, -9, 13, 5);
      outline_fill(cr, palette::yellow);
      break;
    case 4:  // mug
      cairo_arc(cr, 11, 1, 6, -M_PI / 2, M_PI / 2);
      set_colour(cr, palette::ink);
      cairo_set_line_width(cr, 4.5);
      cairo_stroke(cr);
      cairo_arc(cr, 11, 1, 6, -M_PI / 2, M_PI / 2);
      set_colour(cr, main);
      cairo_set_line_width(cr, 2.2);
      cairo_stroke(cr);
      rounded_rect_path(cr, -12, -12, 22, 26, 4);
      outline_fill(cr, main);
      cairo_rectangle(cr, -12, -5, 22, 5);
      set_colour(cr, palette::white);
      cairo_fill(cr);
      break;
    case 5:  // t-shirt
      cairo_move_to(cr, -7, -15);
      cairo_line_to(cr, -18, -8);
      cairo_line_to(cr, -13, 0);
      cairo_line_to(cr, -10, -2);
      cairo_line_to(cr, -10, 16);
      cairo_line_to(cr, 10, 16);
      cairo_line_to(cr, 10, -2);
      cairo_line_to(cr, 13, 0);
      cairo_line_to(cr, 18, -8);
      cairo_line_to(cr, 7, -15);
      cairo_curve_to(cr, 4, -11, -4, -11, -7, -15);
      cairo_close_path(cr);
      outline_fill(cr, main);
      break;
    case 6:  // cap
      cairo_move_to(cr, -15, 4);
      cairo_curve_to(cr, -15, -16, 13, -16, 13, 4);
      cairo_close_path(cr);
      outline_fill(cr, main);
      cairo_move_to(cr, 10, 4);
      cairo_line_to(cr, 21, 6);
      cairo_line_to(cr, 21, 9);
      cairo_line_to(cr, -15, 8);
      cairo_line_to(cr, -15, 4);
      cairo_close_path(cr);
      outline_fill(cr, dark);
      cairo_arc(cr, -1, -12, 2.5, 0, 2 * M_PI);
      outline_fill(cr, palette::yellow);
      break;
    case 7:  // balloon
      cairo_save(cr);
      cairo_scale(cr, 1.0, 1.2);
      cairo_arc(cr, 0, -5, 11, 0, 2 * M_PI);
      cairo_restore(cr);
      outline_fill(cr, main);
      cairo_move_to(cr, 0, 8);
      cairo_curve_to(cr, -4, 12, 4, 15, 0, 19);
      set_colour(cr, palette::ink);
      cairo_set_line_width(cr, 1.2);
      cairo_stroke(cr);
      cairo_arc(cr, -4, -11, 3, 0, 2 * M_PI);
      set_colour(cr, palette::white, 0.8);
      cairo_fill(cr);
      break;
    case 8:  // toy car
      cairo_move_to(cr, -18, 6);
      cairo_line_to(cr, -18, -2);
      cairo_line_to(cr, -9, -3);
      cairo_line_to(cr, -4, -11);
      cairo_line_to(cr, 8, -11);
      cairo_line_to(cr, 13, -3);
      cairo_line_to(cr, 18, -2);
      cairo_line_to(cr, 18, 6);
      cairo_close_path(cr);
      outline_fill(cr, main);
      cairo_rectangle(cr, -3, -9, 5, 5);
      cairo_rectangle(cr, 4, -9, 4, 5);
      set_colour(cr, palette::sky);
      cairo_fill(cr);
      for (double wx : {-10.0, 10.0}) {
        cairo_arc(cr, wx, 7, 4.5, 0, 2 * M_PI);
        outline_fill(cr, palette::ink);
      }
      break;
    case 9:  // lollipop
      cairo_move_to(cr, 0, 2);
      cairo_line_to(cr, 0, 19);
      set_colour(cr, rgb_hex(0xD9C7A6));
      cairo_set_line_width(cr, 3);
      cairo_stroke(cr);
      cairo_arc(cr, 0, -7, 11, 0, 2 * M_PI);
      outline_fill(cr, main);
      cairo_arc(cr, 0, -7, 6, 0, 1.6 * M_PI);
      set_colour(cr, palette::white);
      cairo_set_line_width(cr, 2.2);
      cairo_stroke(cr);
      break;
    case 10:  // gift box
      cairo_rectangle(cr, -14, -8, 28, 22);
      outline_fill(cr, main);
      cairo_rectangle(cr, -16, -13, 32, 6);
      outline_fill(cr, dark);
      cairo_rectangle(cr, -3, -13, 6, 27);
      outline_fill(cr, palette::yellow);
      cairo_move_to(cr, 0, -13);
      cairo_curve_to(cr, -10, -22, -13, -12, 0, -13);
      cairo_curve_to(cr, 10, -22, 13, -12, 0, -13);
      outline_fill(cr, palette::yellow);
      break;
    default:  // kite
      cairo_move_to(cr, 0, -18);
      cairo_line_to(cr, 12, -3);
      cairo_line_to(cr, 0, 12);
      cairo_line_to(cr, -12, -3);
      cairo_close_path(cr);
      outline_fill(cr, main);
      cairo_move_to(cr, 0, -18);
      cairo_line_to(cr, 0, 12);
      cairo_move_to(cr, -12, -3);
      cairo_line_to(cr, 12, -3);
      set_colour(cr, dark);
      cairo_set_line_width(cr, 1.2);
      cairo_stroke(cr);
      cairo_move_to(cr, 0, 12);
      cairo_curve_to(cr, 6, 15, -6, 17, 2, 20);
      set_colour(cr, palette::ink);
      cairo_stroke(cr);
      break;
  }
  cairo_restore(cr);
}

// ---- Shapes for fractions ----------------------------------------------

// A fraction's shape filling a w x h picture. Straight dividing lines sit on
// whole pixels so that each one shows as one sharp line to count.
void draw_shape(cairo_t *cr, const Piece &piece, int w, int h) {
  const Rgb fill = palette::orange, empty = palette::white;
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  auto part = [&](bool coloured) {
    set_colour(cr, coloured ? fill : empty);
    cairo_fill_preserve(cr);
    set_colour(cr, palette::ink);
    cairo_stroke(cr);
  };
  if (piece.shape == Shape::pie) {
    double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0 - 0.75;
    cairo_set_line_width(cr, 1.2);
    for (int k = 0; k < piece.parts; ++k) {
      double a0 = -M_PI / 2 + 2 * M_PI * k / piece.parts, a1 = -M_PI / 2 + 2 * M_PI * (k + 1) / piece.parts;
      cairo_move_to(cr, cx, cy);
      cairo_arc(cr, cx, cy, r, a0, a1);
      cairo_close_path(cr);
      part(k < piece.coloured);
    }
    return;
  }
  int rows = piece.shape == Shape::grid ? piece.grid_rows : 1, cols = piece.parts / rows;
  // A bar is a wide strip; a grid fills the picture.
  int bar_h = piece.shape == Shape::bar ? int(std::lround(h * 0.6)) : h - 1;
  int top = (h - 1 - bar_h) / 2;
  auto x_at = [&](int c) { return std::lround(double(w - 1) * c / cols) + 0.5; };
  auto y_at = [&](int r) { return top + std::lround(double(bar_h) * r / rows) + 0.5; };
  cairo_set_line_width(cr, 1);
  for (int k = 0; k < piece.parts; ++k) {
    int r = k / cols, c = k % cols;
    cairo_rectangle(cr, x_at(c), y_at(r), x_at(c + 1) - x_at(c), y_at(r + 1) - y_at(r));
    part(k < piece.coloured);
  }
}

// A clock face `d` pixels across with its top-left corner at (x, y): a short
// wide hour hand and a long thin minute hand in clearly different colours.
// The hour hand lies over the minute hand with a white edge, so where the
// two hands cross both stay visible. The quarter-hour numerals lie over the
// hour hand, each in a white halo, so they always read whole; the minute
// hand crosses them on top, edged in white, so it always shows its whole
// length and the strokes it crosses stay apart from it.
void draw_clock(cairo_t *cr, int hour, int minute, int x, int y, int d) {
  const double r = d / 2.0 - 0.5, cx = x + d / 2.0, cy = y + d / 2.0;
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  set_colour(cr, palette::blue);
  cairo_fill(cr);
  const double dial = r - 2.2;
  cairo_arc(cr, cx, cy, dial, 0, 2 * M_PI);
  set_colour(cr, palette::white);
  cairo_fill(cr);
  for (int k = 0; k < 12; ++k) {
    if (k % 3 == 0) continue;
    double a = k * M_PI / 6;
    cairo_arc(cr, cx + std::sin(a) * (dial - 2.2), cy - std::cos(a) * (dial - 2.2), 0.9, 0, 2 * M_PI);
    set_colour(cr, colours::text);
    cairo_fill(cr);
  }

  HandAngles hands = clock_hands(hour, minute);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  auto hand = [&](double degrees, double length, double width, Rgb colour) {
    double a = degrees * M_PI / 180;
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + std::sin(a) * length, cy - std::cos(a) * length);
    set_colour(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
  };
  const double minute_length = dial * 0.86, minute_width = 1.8;
  hand(hands.minute, minute_length, minute_width, colours::minute_hand);
  hand(hands.hour, dial * 0.5, 5.6, palette::white);
  hand(hands.hour, dial * 0.5, 3.6, colours::hour_hand);
  cairo_arc(cr, cx, cy, 2.0, 0, 2 * M_PI);
  set_colour(cr, colours::hour_hand);
  cairo_fill(cr);

  // Each numeral just inside the rim, its ink on whole pixels. The halo is
  // the figures' outline stroked 3.5 pixels wide each way, which leaves two
  // clean white pixels beyond the figures' blended edge.
  cairo_save(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_clip(cr);
  cairo_push_group(cr);
  static const char *NUMERALS[4] = {"12", "3", "6", "9"};
  const double px = CLOCK_NUMERAL_PX;
  for (int k = 0; k < 4; ++k) {
    cairo_text_extents_t e = number_extents(NUMERALS[k], px);
    const double w = std::ceil(e.width), h = std::ceil(e.height);
    // From the dial's centre to the numeral's centre: the numeral set into
    // the rim, which leaves the hands more of the dial.
    const double at = r - 0.5 - (k % 2 == 0 ? h : w) / 2;
    const double a = k * M_PI / 2;
    const int left = int(std::lround(cx + std::sin(a) * at - w / 2)), top = int(std::lround(cy - std::cos(a) * at - h / 2));
    number_font(cr, px);
    cairo_move_to(cr, left - e.x_bearing, top - e.y_bearing);
    cairo_text_path(cr, NUMERALS[k]);
    set_colour(cr, palette::white);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 7);
    cairo_stroke_preserve(cr);
    set_colour(cr, colours::text);
    cairo_fill(cr);
  }
  // The minute hand again over the numerals and their halos, and only
  // there, with a one-pixel white edge against the figures' strokes;
  // elsewhere the hour hand stays on top of it. Drawn into the numerals'
  // own layer, so the halos' blended rims leave no pale seam across it.
  cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
  hand(hands.minute, minute_length, minute_width + 2, palette::white);
  hand(hands.minute, minute_length, minute_width, colours::minute_hand);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_pop_group_to_source(cr);
  cairo_paint(cr);
  cairo_restore(cr);
}

// A rounded button face in one of three states: 0 normal, 1 hover, 2 pressed.
void button_face(cairo_t *cr, double w, double h, Rgb base, int state, double radius) {
  Rgb top = state == 1 ? mix(base, palette::white, 0.35) : state == 2 ? mix(base, palette::ink, 0.25) : base;
  Rgb bottom = mix(top, palette::ink, 0.2);
  rounded_rect_path(cr, 0.5, 0.5, w - 1, h - 1, radius);
  set_colour(cr, mix(base, palette::ink, 0.45));
  cairo_fill(cr);
  double inset = state == 2 ? 2.5 : 1.5;
  rounded_rect_path(cr, inset, inset, w - inset - 1.5, h - inset - 2.5 + (state == 2 ? 1 : 0), radius - 1);
  cairo_pattern_t *grad = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(grad, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(grad, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, grad);
  cairo_fill(cr);
  cairo_pattern_destroy(grad);
}

}  // namespace

Rgb band_colour(int row) {
  static const Rgb BANDS[] = {palette::blue,   palette::green, palette::yellow, palette::orange, palette::pink,
                              palette::purple, palette::teal,  palette::red,    rgb_hex(0x9BC53D), rgb_hex(0x5AA9E6)};
  return mix(BANDS[row % 10], palette::white, 0.72);
}

Picture draw_board(const PuzzleLayout &l, const PuzzleContent &c) {
  Picture pic = make(l.board_w, l.board_h, EdgeRule::over(colours::screen));
  cairo_t *cr = pic.canvas->cr();
  rounded_rect_path(cr, 0.5, 0.5, l.board_w - 1, l.board_h - 1, 14);
  set_colour(cr, colours::frame_edge);
  cairo_fill(cr);
  rounded_rect_path(cr, 3, 3, l.board_w - 6, l.board_h - 6, 11);
  set_colour(cr, colours::frame);
  cairo_fill(cr);

  // The grid's seams: what shows between the cells.
  int right = cell_x(l, l.columns - 1) + l.cell_w, bottom = cell_y(l, l.rows - 1) + l.cell_h;
  cairo_rectangle(cr, l.origin_x - 1, l.origin_y - 1, right - l.origin_x + 2, bottom - l.origin_y + 2);
  set_colour(cr, colours::seam);
  cairo_fill(cr);

  // The puzzle's name in the top margin, above the labels and the knobs.
  int margin = l.labels.column_y > 0 ? l.labels.column_y - (l.label_count == 6 ? 24 : 11) : l.origin_y - 11;
  double size = std::min(16.0, margin * 0.55);
  label_text(cr, l.name, size, l.board_w / 2.0, 4 + margin / 2.0, colours::heading);

  if (!c.corner.empty())
    label_text(cr, c.corner, 20, l.labels.row_x, l.labels.column_y, colours::sign);
  return pic;
}

namespace {

// How a coin tells itself apart besides its number: its size (a fraction of
// the largest coin the board has room for), its metal and its edge.
enum class CoinEdge { plain, thick, reeded };
struct CoinLook {
  double size;
  Rgb metal;
  CoinEdge edge;
};
// In the order of COINS: 1, 5, 10, 25, 50 and 100 cents. The sizes keep the
// real coins' order; the silver coins each get a tint of their own.
const CoinLook COIN_LOOKS[COIN_COUNT] = {
    {0.82, rgb_hex(0xE3A373), CoinEdge::plain},   // copper
    {0.88, rgb_hex(0xC9C4B8), CoinEdge::thick},   // pewter
    {0.78, rgb_hex(0xC9DCF0), CoinEdge::reeded},  // blue silver
    {0.93, rgb_hex(0xDDD3EF), CoinEdge::reeded},  // lavender silver
    {1.00, rgb_hex(0xCBE6CF), CoinEdge::reeded},  // green silver
    {0.96, rgb_hex(0xF2C94C), CoinEdge::plain},   // gold
};

const CoinLook &coin_look(int cents) {
  for (int k = 0; k < COIN_COUNT; ++k)
    if (COINS[k] == cents) return COIN_LOOKS[k];
  throw std::logic_error("no such coin");
}

}  // namespace

double coin_face_radius(int cents, int size) {
  const CoinLook &look = coin_look(cents);
  double r = (size - 2) / 2.0;
  return look.edge == CoinEdge::thick ? r - 2.5 : look.edge == CoinEdge::reeded ? r - 2 : r - 1.2;
}

namespace {

Picture draw_coin(int cents, int largest) {
  const CoinLook &look = coin_look(cents);
  int d = int(std::lround(largest * look.size));
  Picture pic = make(d + 2, d + 2, EdgeRule::over(colours::frame));
  cairo_t *cr = pic.canvas->cr();
  double c = (d + 2) / 2.0, r = d / 2.0;
  Rgb rim = mix(look.metal, palette::ink, 0.45);
  cairo_arc(cr, c, c, r, 0, 2 * M_PI);
  set_colour(cr, rim);
  cairo_fill(cr);
  double face_r = coin_face_radius(cents, d + 2);
  cairo_arc(cr, c, c, face_r, 0, 2 * M_PI);
  set_colour(cr, look.metal);
  cairo_fill(cr);
  if (look.edge == CoinEdge::reeded) {  // grooves across the rim
    for (int k = 0; k < 36; ++k) {
      double a = k * M_PI / 18;
      cairo_move_to(cr, c + std::cos(a) * (r - 2.4), c + std::sin(a) * (r - 2.4));
      cairo_line_to(cr, c + std::cos(a) * r, c + std::sin(a) * r);
    }
    set_colour(cr, look.metal);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
  }
  // The value as the pieces write it, or with the cent sign under the
  // figures where that lets them be larger: as large as they fit with every
  // corner of their ink two pixels inside the face.
  auto inside = [&](double x, double y, double w, double h) {
    for (double px : {x, x + w})
      for (double py : {y, y + h})
        if (std::hypot(px - c, py - c) > face_r - 2) return false;
    return true;
  };
  const std::string figures = std::to_string(cents);
  const double GAP = 2;
  auto beside = [&](double px) {
    CentsLayout v = cents_layout(cents, px);
    return inside(std::floor(c - v.width / 2.0), std::floor(c - v.height / 2.0), v.width, v.height);
  };
  auto stacked_box = [&](double px, cairo_text_extents_t &f, cairo_text_extents_t &s, double &top) {
    f = number_extents(figures, px);
    s = number_extents("\xC2\xA2", px * CENT_SCALE);
    top = std::floor(c - (f.height + GAP + s.height) / 2);
  };
  auto stacked = [&](double px) {
    cairo_text_extents_t f, s;
    double top;
    stacked_box(px, f, s, top);
    return inside(std::floor(c - f.width / 2), top, f.width, f.height) &&
           inside(std::floor(c - s.width / 2), top + f.height + GAP, s.width, s.height);
  };
  double beside_px = READ_PX, stacked_px = READ_PX;
  while (beside_px > 6 && !beside(beside_px)) beside_px -= 0.25;
  while (stacked_px > 6 && !stacked(stacked_px)) stacked_px -= 0.25;
  if (beside_px >= stacked_px) {
    CentsLayout v = cents_layout(cents, beside_px);
    cents_at(cr, cents, beside_px, int(std::floor(c - v.width / 2.0)), int(std::floor(c - v.height / 2.0)), colours::text);
  } else {
    cairo_text_extents_t f, s;
    double top;
    stacked_box(stacked_px, f, s, top);
    number_at(cr, figures, stacked_px, int(std::floor(c - f.width / 2)), int(top), colours::text);
    number_at(cr, "\xC2\xA2", stacked_px * CENT_SCALE, int(std::floor(c - s.width / 2)), int(top + f.height + GAP),
              colours::text);
  }
  return pic;
}

Picture draw_number_label(const Label &label, double figure_px) {
  cairo_text_extents_t ext = number_extents(label.text, figure_px);
  int w = int(std::ceil(ext.width)) + 4, h = int(std::ceil(figure_px)) + 5;
  Picture pic = make(w, h, EdgeRule::over(colours::frame));
  number_text(pic.canvas->cr(), label.text, figure_px, w / 2.0, h / 2.0, colours::text);
  return pic;
}

// Where lettering may go on a piece, as pixel edges: two clear pixels
// inside the piece's top and left edges (the tabs' outlines stop there; the
// body's light first row and column barely differ from its face), its dark
// right and bottom edge lines, and the strips where the right and bottom
// notches are drawn at any of their offsets (their holes reach the strips'
// inner edges).
struct Area {
  int left, top, right, bottom;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};
Area glyph_area(const PuzzleLayout &l) {
  FragmentSizes f = piece_fragment_sizes(l);
  return {2, 2, l.cell_w - f.w[1] - 2, l.cell_h - f.h[2] - 2};
}

// A division sign on whole pixels, DIVIDE_W x DIVIDE_H with its top-left
// corner at (x, y): a bar two pixels thick between two round dots three
// pixels across, larger than the font's own sign at these sizes.
constexpr int DIVIDE_W = 9, DIVIDE_H = 10;
void divide_sign(cairo_t *cr, int x, int y, Rgb c) {
  set_colour(cr, c);
  cairo_rectangle(cr, x, y + 4, DIVIDE_W, 2);
  cairo_fill(cr);
  for (int dot_y : {y, y + 7}) {
    cairo_arc(cr, x + DIVIDE_W / 2.0, dot_y + 1.5, 1.5, 0, 2 * M_PI);
    cairo_fill(cr);
  }
}

// Dividend and divisor, each line `figure_px` high: their ink sizes.
struct DivisionLayout {
  cairo_text_extents_t dividend, divisor;
  int divisor_line_w, line_h;
};
DivisionLayout division_layout(const Piece &piece, double figure_px) {
  DivisionLayout d{number_extents(std::to_string(piece.value), figure_px),
                   number_extents(std::to_string(piece.divisor), figure_px), 0, 0};
  d.divisor_line_w = DIVIDE_W + 2 + int(std::ceil(d.divisor.width));
  d.line_h = int(std::ceil(std::max({d.dividend.height, d.divisor.height, double(DIVIDE_H)})));
  return d;
}
// Between the dividend and the divisor's line: the two lines at 12 pixels
// fill the small pieces' 25 rows; the sign and the second colour keep the
// divisor's line apart.
constexpr int LINE_GAP = 1;

}  // namespace

std::vector<TextOnGround> text_colours() {
  std::vector<TextOnGround> pairs = {
      {"numbers on pieces and cards", colours::text, colours::face},
      {"labels around the board", colours::text, colours::frame},
      {"fractions on spaces", colours::text, colours::space},
      {"divisors", colours::divisor, colours::face},
      {"prices", colours::money, colours::face},
      {"operator signs on cards", colours::sign, colours::face},
      {"operator sign at the board's corner", colours::sign, colours::frame},
      {"digital clocks", colours::display, colours::text},
      {"key digits", colours::text, colours::key},
      {"erase key", colours::sign, colours::key},
      {"enter key", colours::enter, colours::key},
      {"typed digits", colours::divisor, colours::face},
      {"puzzle name on the board", colours::heading, colours::frame},
      {"begin prompt", colours::text, colours::prompt},
      {"Hints button", palette::white, colours::hints_button},
      {"Back button", palette::white, colours::back_button},
  };
  for (int k = 0; k < COIN_COUNT; ++k) pairs.push_back({money_text(COINS[k]) + " coin", colours::text, COIN_LOOKS[k].metal});
  return pairs;
}

std::vector<Picture> draw_labels(const PuzzleLayout &l, const PuzzleContent &c) {
  // Labels in one place (the row labels, the column labels) share one size:
  // the reading size wherever the narrowest of them fits. Coins are as large
  // as the board lets the largest one be.
  std::map<int, std::vector<std::string>> texts_for_width;
  for (size_t i = 0; i < c.labels.size(); ++i) texts_for_width[label_max_width(l, int(i))].push_back(c.labels[i].text);
  std::vector<Picture> out;
  for (size_t i = 0; i < c.labels.size(); ++i) {
    int limit = label_max_width(l, int(i));
    if (c.labels[i].coin) {
      out.push_back(draw_coin(c.labels[i].value, std::min(42, limit - 2)));
    } else {
      out.push_back(draw_number_label(c.labels[i], fit_figures(texts_for_width[limit], READ_PX, limit + 1)));
    }
  }
  return out;
}

Picture draw_cell(const PuzzleLayout &l, const Cell &cell) {
  const int w = l.cell_w, h = l.cell_h;
  KnobSize k = knob_size(l);
  Picture pic = make(w, h, EdgeRule::hard());
  cairo_t *cr = pic.canvas->cr();
  Rgb ground = cell.kind == CellKind::band ? band_colour(cell.band) : colours::space;
  fill_all(cr, ground);
  // The first row and column show as a thin seam between placed pieces.
  cairo_rectangle(cr, 0, 0, w, 1);
  cairo_rectangle(cr, 0, 0, 1, h);
  set_colour(cr, mix(ground, colours::seam, 0.55));
  cairo_fill(cr);
  // Content keeps clear of the knob outlines along the right and bottom.
  double cx = (w - k.depth + 2) / 2.0, cy = (h - k.depth + 2) / 2.0;
  switch (cell.kind) {
    case CellKind::band:  // the labels around the grid pose the problem
      break;
    case CellKind::item:
      draw_item(cr, cell.item, cell.item_tint, cx, cy, std::min(w, h) - k.depth - 6);
      break;
    case CellKind::fraction: {
      std::string num = std::to_string(cell.num), den = std::to_string(cell.den);
      double half_gap = READ_PX / 2 + 4;  // figures stand 3 pixels clear of the bar
      number_text(cr, num, READ_PX, cx, cy - half_gap, colours::text);
      cairo_rectangle(cr, cx - 9, cy - 1, 18, 2);
      set_colour(cr, colours::text);
      cairo_fill(cr);
      number_text(cr, den, READ_PX, cx, cy + half_gap, colours::text);
      break;
    }
    case CellKind::time: {
      // A digital display as wide as the space allows left of the knob outlines.
      double box_w = std::min(56.0, 2 * (cx - 2));
      rounded_rect_path(cr, cx - box_w / 2, cy - 13, box_w, 26, 5);
      set_colour(cr, colours::text);
      cairo_fill(cr);
      // Every time with a two-figure hour is as wide as this one.
      double px = fit_figures({time_text(12, 0)}, READ_PX, box_w - 6);
      number_text(cr, time_text(cell.hour, cell.minute), px, cx, cy, colours::display);
      break;
    }
  }
  return pic;
}

Picture draw_piece_body(const PuzzleLayout &l) {
  Picture pic = make(l.cell_w, l.cell_h, EdgeRule::hard());
  Canvas &canvas = *pic.canvas;
  fill_all(canvas.cr(), colours::face);
  for (int x = 0; x < l.cell_w; ++x) {
    put_pixel(canvas, x, 0, x == l.cell_w - 1 ? colours::face_shade : colours::face_light);
    put_pixel(canvas, x, l.cell_h - 1, colours::face_shade);
  }
  for (int y = 0; y < l.cell_h - 1; ++y) {
    put_pixel(canvas, 0, y, colours::face_light);
    put_pixel(canvas, l.cell_w - 1, y, colours::face_shade);
  }
  return pic;
}

double piece_figures(const PuzzleLayout &l, const PuzzleContent &c) {
  const Area area = glyph_area(l);
  double px = READ_PX;
  for (const Piece &piece : c.pieces) {
    auto too_large = [&](double p) {
      switch (piece.kind) {
        case PieceKind::number:
          return number_extents(std::to_string(piece.value), p).width > area.width();
        case PieceKind::division: {
          DivisionLayout d = division_layout(piece, p);
          return std::max(int(std::ceil(d.dividend.width)), d.divisor_line_w) > area.width() ||
                 2 * d.line_h + LINE_GAP > area.height();
        }
        case PieceKind::money:
          return cents_layout(piece.value, p).width > area.width();
        default:
          return false;
      }
    };
    while (px > 6 && too_large(px)) px -= 0.25;
  }
  return px;
}

namespace {

// Lines of lettering stacked in the glyph area, each centred across, the
// block centred down: the top-left corner of each line's ink.
std::vector<std::pair<int, int>> stack_lines(const Area &area, const std::vector<std::pair<int, int>> &sizes, int gap) {
  int total = -gap;
  for (auto [w, h] : sizes) total += h + gap;
  int y = area.top + (area.height() - total) / 2;
  std::vector<std::pair<int, int>> corners;
  for (auto [w, h] : sizes) {
    corners.push_back({area.left + (area.width() - w) / 2, y});
    y += h + gap;
  }
  return corners;
}

// The widest problem of the piece's puzzle: its factors are 1 to 5 or 6 to 10.
std::string problem_width_text(const Piece &piece) {
  bool six_to_ten = piece.text.rfind("10x", 0) == 0 || piece.text[0] >= '6';
  return six_to_ten ? "10\xC3\x97" "10" : "5\xC3\x97" "10";
}

int ink_w(const cairo_text_extents_t &e) { return int(std::ceil(e.width)); }
int ink_h(const cairo_text_extents_t &e) { return int(std::ceil(e.height)); }

// A keypad puzzle's piece: the answer, and under it the problem it answers
// ("5×3", the card's "x" set as a times sign), small and in the second
// colour, so the child still knows which space it was typed for.
void draw_answer_with_problem(cairo_t *cr, const Area &area, const Piece &piece, double figure_px) {
  std::string problem = piece.text;
  size_t times = problem.find('x');
  if (times != std::string::npos) problem.replace(times, 1, "\xC3\x97");
  // The area of these small pieces takes both lines with the answer one
  // pixel under reading height.
  // The problems share one size, at which the widest of them ("10×10") fits.
  const int gap = 2;
  const double problem_px = fit_figures({problem_width_text(piece)}, PROBLEM_PX, area.width());
  const std::string answer = std::to_string(piece.value);
  cairo_text_extents_t q = number_extents(problem, problem_px);
  double answer_px = figure_px;
  while (answer_px > 6 && ink_h(number_extents(answer, answer_px)) + gap + ink_h(q) > area.height()) answer_px -= 0.25;
  cairo_text_extents_t a = number_extents(answer, answer_px);
  auto at = stack_lines(area, {{ink_w(a), ink_h(a)}, {ink_w(q), ink_h(q)}}, gap);
  number_at(cr, answer, answer_px, at[0].first, at[0].second, colours::text);
  number_at(cr, problem, problem_px, at[1].first, at[1].second, colours::divisor);
}

}  // namespace

Picture draw_piece_symbol(const PuzzleLayout &l, const Piece &piece, double figure_px) {
  EdgeRule edges = EdgeRule::over(colours::face);
  // Lettering is drawn on a picture the size of the piece, which the game
  // centres on it, so that it can use the whole glyph area.
  const Area area = glyph_area(l);
  switch (piece.kind) {
    case PieceKind::number: {
      Picture pic = make(l.cell_w, l.cell_h, edges);
      cairo_t *cr = pic.canvas->cr();
      if (!piece.text.empty()) {
        draw_answer_with_problem(cr, area, piece, figure_px);
      } else {
        const std::string text = std::to_string(piece.value);
        cairo_text_extents_t e = number_extents(text, figure_px);
        auto at = stack_lines(area, {{ink_w(e), ink_h(e)}}, 0);
        number_at(cr, text, figure_px, at[0].first, at[0].second, colours::text);
      }
      return pic;
    }
    case PieceKind::division: {
      // The dividend over the divisor with its sign, a gap apart so that the
      // pair never reads as a fraction.
      Picture pic = make(l.cell_w, l.cell_h, edges);
      cairo_t *cr = pic.canvas->cr();
      DivisionLayout d = division_layout(piece, figure_px);
      auto at = stack_lines(area, {{ink_w(d.dividend), d.line_h}, {d.divisor_line_w, d.line_h}}, LINE_GAP);
      number_at(cr, std::to_string(piece.value), figure_px, at[0].first, at[0].second + d.line_h - ink_h(d.dividend),
                colours::text);
      divide_sign(cr, at[1].first, at[1].second + (d.line_h - DIVIDE_H) / 2, colours::divisor);
      number_at(cr, std::to_string(piece.divisor), figure_px, at[1].first + DIVIDE_W + 2,
                at[1].second + d.line_h - ink_h(d.divisor), colours::divisor);
      return pic;
    }
    case PieceKind::money: {
      Picture pic = make(l.cell_w, l.cell_h, edges);
      CentsLayout v = cents_layout(piece.value, figure_px);
      auto at = stack_lines(area, {{v.width, v.height}}, 0);
      cents_at(pic.canvas->cr(), piece.value, figure_px, at[0].first, at[0].second, colours::money);
      return pic;
    }
    case PieceKind::shape: {
      // As large as the piece allows: one pixel clear of the edges and of
      // the notch strips, where lettering keeps two.
      Picture pic = make(l.cell_w, l.cell_h, edges);
      cairo_t *cr = pic.canvas->cr();
      cairo_translate(cr, 1, 1);
      draw_shape(cr, piece, area.right, area.bottom);
      return pic;
    }
    case PieceKind::clock: {
      // The game puts this picture 3 pixels below the piece's top edge and
      // centres it across: the dial as large as the glyph area allows there.
      const int below = 3, across = std::min(area.right - area.left, area.bottom - below);
      Picture pic = make(l.cell_w, l.cell_h - below, edges);
      const int x = std::clamp(l.cell_w / 2 - across / 2, area.left, area.right - across);
      draw_clock(pic.canvas->cr(), piece.hour, piece.minute, x, 0, across);
      return pic;
    }
  }
  return make(1, 1, edges);
}

Picture draw_fragment(const PuzzleLayout &l, FragmentSet set, int edge) {
  KnobSize k = knob_size(l);
  FragmentSizes sizes = set == BOARD_NEGATIVE   ? board_negative_sizes(l)
                        : set == BOARD_POSITIVE ? board_positive_sizes(l)
                                                : piece_fragment_sizes(l);
  Picture pic = make(sizes.w[edge], sizes.h[edge], EdgeRule::hard());
  Canvas &canvas = *pic.canvas;
  // Top and bottom fragments run along x; left and right ones along y, one
  // row lower (the game places them that way).
  bool vertical = edge == 0 || edge == 2;
  int shift = vertical ? 0 : 1;
  if (set == PIECE_OUT || set == PIECE_IN) shift = edge == 1 ? 1 : 0;
  auto map = [vertical, shift](int x, int y, int &u, int &v) {
    if (vertical) {
      u = x;
      v = y;
    } else {
      u = y - shift;
      v = x;
    }
  };
  const Rgb knob = set == PIECE_IN ? colours::knob_in : colours::knob_out;
  if ((set == PIECE_OUT || set == PIECE_IN) && (edge == 0 || edge == 3)) {
    // A tab: the piece's face with an outline, open where it meets the body.
    paint_fragment(canvas, map, [&](int u, int v, Rgb &c) {
      if (!tab_pixel(u, v, k)) return false;
      c = tab_edge(u, v, k, k.depth) ? knob : colours::face;
      return true;
    });
  } else if (set == PIECE_OUT || set == PIECE_IN) {
    // A notch: the body's edge strip with the neighbour's tab cut out of it.
    int last = vertical ? canvas.height() - 1 : canvas.width() - 1;
    paint_fragment(canvas, map, [&](int u, int v, Rgb &c) {
      if (tab_pixel(u, v, k)) return false;
      c = v == last ? colours::face_shade : hole_edge(u, v, k) ? knob : colours::face;
      return true;
    });
  } else if (set == BOARD_NEGATIVE) {
    // The shape of the tab that the cell's piece will bring: filled, with an
    // outline two pixels wide, so that look-alike pieces tell their places apart.
    auto edge = [&](int u, int v) { return tab_pixel(u, v, k) && tab_edge(u, v, k, k.depth); };
    paint_fragment(canvas, map, [&](int u, int v, Rgb &c) {
      if (!tab_pixel(u, v, k)) return false;
      bool outline = edge(u, v) || edge(u - 1, v) || edge(u + 1, v) || edge(u, v - 1) || edge(u, v + 1);
      c = outline ? colours::socket : colours::socket_fill;
      return true;
    });
  } else {
    // The frame's own tab, which fills the notch of a piece in the last row or column.
    int attached = vertical ? canvas.height() : canvas.width();
    paint_fragment(canvas, map, [&](int u, int v, Rgb &c) {
      if (!tab_pixel(u, v, k)) return false;
      c = tab_edge(u, v, k, attached) ? colours::socket : colours::frame;
      return true;
    });
  }
  return pic;
}

Picture draw_card(const PuzzleLayout &l) {
  int w = l.cell_w + 2 * CARD_MARGIN, h = l.cell_h + 2 * CARD_MARGIN;
  Picture pic = make(w, h, EdgeRule::over(colours::screen));
  cairo_t *cr = pic.canvas->cr();
  rounded_rect_path(cr, 0.5, 0.5, w - 1, h - 1, 5);
  set_colour(cr, palette::blue);
  cairo_fill(cr);
  rounded_rect_path(cr, 2.5, 2.5, w - 5, h - 5, 3.5);
  set_colour(cr, colours::face);
  cairo_fill(cr);
  return pic;
}

Picture draw_card_next() {
  Picture pic = make(24, 24, EdgeRule::over(colours::screen));
  cairo_t *cr = pic.canvas->cr();
  cairo_arc(cr, 12, 12, 11, 0, 2 * M_PI);
  set_colour(cr, palette::blue);
  cairo_fill(cr);
  cairo_move_to(cr, 9, 6);
  cairo_line_to(cr, 17, 12);
  cairo_line_to(cr, 9, 18);
  cairo_close_path(cr);
  set_colour(cr, palette::white);
  cairo_fill(cr);
  return pic;
}

Picture draw_deck_empty(const PuzzleLayout &l) {
  int w = l.cell_w + 2 * CARD_MARGIN, h = l.cell_h + 2 * CARD_MARGIN;
  Picture pic = make(w, h, EdgeRule::over(colours::screen));
  cairo_t *cr = pic.canvas->cr();
  rounded_rect_path(cr, 1.5, 1.5, w - 3, h - 3, 5);
  double dash[] = {4, 3};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_set_line_width(cr, 2);
  set_colour(cr, colours::frame_edge);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
  label_text(cr, "empty", fit_size("empty", 12, w - 10), w / 2.0, h / 2.0, colours::frame_edge);
  return pic;
}

namespace {

std::string deck_character(int index) { return index < 10 ? std::to_string(index) : "\xC3\x97"; }
// The sign is set a little smaller than the figures: it is read, not counted.
double deck_character_px(int index, double figure_px) { return index < 10 ? figure_px : figure_px * 0.75; }

// Each symbol's ink starts on the picture's first column, so that the
// picture is no wider than its ink.
int deck_symbol_width(int index, double figure_px) {
  return int(std::ceil(number_extents(deck_character(index), deck_character_px(index, figure_px)).width));
}

// Cards show their problem one symbol picture per character, each followed by
// a pixel of space; the widest problem, 10 x 10, must fit inside the card's
// border, which is 3 pixels wide.
double deck_figures(const PuzzleLayout &l) {
  const int face = l.cell_w + 2 * CARD_MARGIN - 6;
  auto width = [](double px) {
    int total = 0;
    for (int index : {1, 0, 10, 1, 0}) total += deck_symbol_width(index, px) + 1;
    return total;
  };
  double px = READ_PX;
  while (px > 6 && width(px) > face) px -= 0.25;
  return px;
}

}  // namespace

Picture draw_deck_symbol(const PuzzleLayout &l, int index) {
  double px = deck_figures(l);
  int w = deck_symbol_width(index, px), h = int(std::ceil(px)) + 3;
  Picture pic = make(w, h, EdgeRule::over(colours::face));
  cairo_t *cr = pic.canvas->cr();
  const std::string text = deck_character(index);
  cairo_text_extents_t ext = number_extents(text, deck_character_px(index, px));
  number_font(cr, deck_character_px(index, px));
  set_colour(cr, index < 10 ? colours::text : colours::sign);
  cairo_move_to(cr, -ext.x_bearing, h / 2.0 - ext.height / 2 - ext.y_bearing);
  cairo_show_text(cr, text.c_str());
  return pic;
}

Picture draw_key(int index) {
  int state = index % 3;
  if (index < 3) {
    Picture pic = make(KEY_W, KEY_H, EdgeRule::over(colours::frame));
    button_face(pic.canvas->cr(), KEY_W, KEY_H, rgb_hex(0xEDE3D1), state, 6);
    return pic;
  }
  // The card button: a small card with an arrow that turns the deck.
  Picture pic = make(NEXT_W, NEXT_H, EdgeRule::over(colours::screen));
  cairo_t *cr = pic.canvas->cr();
  button_face(cr, NEXT_W, NEXT_H, palette::blue, state, 8);
  double dy = state == 2 ? 1 : 0;
  rounded_rect_path(cr, 9, 7 + dy, 13, 16, 2);
  set_colour(cr, colours::face);
  cairo_fill(cr);
  cairo_move_to(cr, 27, 10 + dy);
  cairo_line_to(cr, 37, 10 + dy);
  cairo_line_to(cr, 37, 6 + dy);
  cairo_line_to(cr, 45, 15 + dy);
  cairo_line_to(cr, 37, 24 + dy);
  cairo_line_to(cr, 37, 20 + dy);
  cairo_line_to(cr, 27, 20 + dy);
  cairo_close_path(cr);
  set_colour(cr, palette::white);
  cairo_fill(cr);
  return pic;
}

Picture draw_keypad_base() {
  const int w = KEYPAD_W, h = KEYPAD_H;
  Picture pic = make(w, h, EdgeRule::over(colours::screen));
  cairo_t *cr = pic.canvas->cr();
  rounded_rect_path(cr, 0.5, 0.5, w - 1, h - 1, 6);
  set_colour(cr, colours::frame_edge);
  cairo_fill(cr);
  rounded_rect_path(cr, 1.5, 1.5, w - 3, h - 3, 5);
  set_colour(cr, colours::frame);
  cairo_fill(cr);
  return pic;
}

Picture draw_key_symbol(int value) {
  Picture pic = make(22, 22, EdgeRule::over(colours::key));
  cairo_t *cr = pic.canvas->cr();
  if (value < 10) {
    number_text(cr, std::to_string(value), READ_PX + 1, 11, 11, colours::text);
  } else if (value == 10) {  // erase: a left arrow
    label_text(cr, "\xE2\x86\x90", 18, 11, 11, colours::sign);
  } else {  // enter: a tick
    label_text(cr, "\xE2\x9C\x94", 16, 11, 11, colours::enter);
  }
  return pic;
}

Picture draw_entered_digit(int digit) {
  Picture pic = make(12, 19, EdgeRule::over(colours::face));
  number_text(pic.canvas->cr(), std::to_string(digit), READ_PX + 1, 6, 9.5, colours::divisor);
  return pic;
}

Picture draw_box(const PuzzleLayout &l) {
  const int w = BOX_W, h = BOX_H;
  Picture pic = make(w, h, EdgeRule::over(colours::screen));
  cairo_t *cr = pic.canvas->cr();
  rounded_rect_path(cr, 0.5, 0.5, w - 1, h - 1, 12);
  set_colour(cr, rgb_hex(0xA87B4F));
  cairo_fill(cr);
  rounded_rect_path(cr, BOX_RIM, BOX_RIM, w - 2 * BOX_RIM, h - 2 * BOX_RIM, 9);
  set_colour(cr, rgb_hex(0xD9B48A));
  cairo_fill(cr);
  // A shallow place for each of the 50 pieces, where the deal lays them.
  for (auto [px, py] : laid_out_places(l)) {
    double cx = px + l.cell_w / 2.0 - l.box_x, cy = py + l.cell_h / 2.0 - l.box_y;
    rounded_rect_path(cr, cx - BOX_PLACE_W / 2.0, cy - BOX_PLACE_H / 2.0, BOX_PLACE_W, BOX_PLACE_H, 5);
    set_colour(cr, rgb_hex(0xCDA67A));
    cairo_fill(cr);
  }
  return pic;
}

Picture draw_begin(const PuzzleLayout &l) {
  const std::string text = l.kind & KIND_DECK ? "Click the card button (or press Space) to begin"
                                               : "Drag or click a piece (or press Tab) to begin";
  // The money pieces lie along the bottom, so its prompt stands higher, in
  // the strip between the board and those pieces; the rest is transparent.
  bool high = l.deck_x < 0 && l.box_x < 0;
  int pill_h = high ? 16 : 26;
  double size = high ? 12 : 16;
  Canvas probe(4, 4);
  int w = int(std::ceil(text_width(probe.cr(), text, size))) + 28;
  int h = high ? 595 - (l.top_play + l.board_h + 1) : pill_h;
  Picture pic = make(w, h, EdgeRule::over(colours::screen));
  cairo_t *cr = pic.canvas->cr();
  rounded_rect_path(cr, 0.5, 0.5, w - 1, pill_h - 1, pill_h / 2.0);
  set_colour(cr, colours::prompt);
  cairo_fill(cr);
  label_text(cr, text, size, w / 2.0, pill_h / 2.0, colours::text);
  return pic;
}

Picture draw_console(int index) {
  const int w = CONSOLE_W, h = CONSOLE_H;
  int which = index % 2, state = index / 2;
  Picture pic = make(w, h, EdgeRule::over(colours::screen));
  cairo_t *cr = pic.canvas->cr();
  button_face(cr, w, h, which == 0 ? colours::hints_button : colours::back_button, state, 8);
  label_text(cr, which == 0 ? "Hints" : "Back", 13, w / 2.0, h / 2.0 - 1 + (state == 2 ? 1 : 0), palette::white);
  return pic;
}

Picture draw_title_icon(int p) {
  // Shown on the title screen's blue list panel.
  Picture pic = make(32, 32, EdgeRule::over(rgb_hex(0x2963AA)));
  cairo_t *cr = pic.canvas->cr();
  static const Rgb ICON[PUZZLE_COUNT] = {palette::green, palette::blue,  palette::teal,   palette::purple,
                                         palette::orange, palette::red,  palette::yellow, palette::pink,
                                         rgb_hex(0x5AA9E6), rgb_hex(0x9BC53D), palette::blue};
  // A jigsaw piece: a square with a tab on top and one on the right. The
  // outline is stroked wide first and the fill covers its inner half, so
  // only the outer edge of the joined shape shows.
  auto shape = [cr] {
    cairo_new_path(cr);
    cairo_rectangle(cr, 3, 8, 21, 21);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 13.5, 6.5, 4.5, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 25.5, 18.5, 4.5, 0, 2 * M_PI);
  };
  shape();
  set_colour(cr, palette::ink);
  cairo_set_line_width(cr, 2.4);
  cairo_stroke(cr);
  shape();
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  set_colour(cr, ICON[p]);
  cairo_fill(cr);
  static const char *MARK[PUZZLE_COUNT] = {"+", "\xC3\x97", "+", "\xC3\x97", "\xC3\xB7", "\xC3\xB7",
                                           "\xC2\xA2", "\xC2\xBD", "\xC3\x97", "\xC2\xA2", ""};
  if (p == 10) {  // a plain clock face: white dial, two hands at three o'clock
    cairo_arc(cr, 13.5, 18.5, 8, 0, 2 * M_PI);
    set_colour(cr, palette::white);
    cairo_fill_preserve(cr);
    set_colour(cr, palette::ink);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 13.5, 12.5);
    cairo_line_to(cr, 13.5, 18.5);
    cairo_line_to(cr, 18, 18.5);
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
  } else {
    label_text(cr, MARK[p], 15, 13.5, 18.5, palette::white);
  }
  return pic;
}

}  // namespace puzzles
