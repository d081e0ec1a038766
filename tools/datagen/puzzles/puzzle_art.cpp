#include "tools/datagen/puzzles/puzzle_art.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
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

void draw_shape(cairo_t *cr, const Piece &piece, double cx, double cy, double size) {
  const Rgb fill = palette::orange, empty = palette::white;
  cairo_set_line_width(cr, 1.1);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  auto part = [&](bool coloured) {
    set_colour(cr, coloured ? fill : empty);
    cairo_fill_preserve(cr);
    set_colour(cr, palette::ink);
    cairo_stroke(cr);
  };
  if (piece.shape == Shape::pie) {
    double r = size / 2 - 1;
    for (int k = 0; k < piece.parts; ++k) {
      double a0 = -M_PI / 2 + 2 * M_PI * k / piece.parts, a1 = -M_PI / 2 + 2 * M_PI * (k + 1) / piece.parts;
      cairo_move_to(cr, cx, cy);
      cairo_arc(cr, cx, cy, r, a0, a1);
      cairo_close_path(cr);
      part(k < piece.coloured);
    }
  } else if (piece.shape == Shape::bar) {
    double w = size + 6, h = size * 0.62, x0 = cx - w / 2, y0 = cy - h / 2;
    for (int k = 0; k < piece.parts; ++k) {
      cairo_rectangle(cr, x0 + w * k / piece.parts, y0, w / piece.parts, h);
      part(k < piece.coloured);
    }
  } else {
    int rows = piece.grid_rows, cols = piece.parts / rows;
    double w = size, h = size * 0.9, x0 = cx - w / 2, y0 = cy - h / 2;
    for (int k = 0; k < piece.parts; ++k) {
      int r = k / cols, c = k % cols;
      cairo_rectangle(cr, x0 + w * c / cols, y0 + h * r / rows, w / cols, h / rows);
      part(k < piece.coloured);
    }
  }
}

void draw_clock(cairo_t *cr, int hour, int minute, double cx, double cy, double r) {
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  set_colour(cr, palette::blue);
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, r - 3, 0, 2 * M_PI);
  set_colour(cr, palette::white);
  cairo_fill(cr);
  set_colour(cr, palette::ink);
  for (int k = 0; k < 12; ++k) {
    double a = k * M_PI / 6;
    double inner = k % 3 == 0 ? r - 9 : r - 7;
    cairo_move_to(cr, cx + std::sin(a) * inner, cy - std::cos(a) * inner);
    cairo_line_to(cr, cx + std::sin(a) * (r - 4), cy - std::cos(a) * (r - 4));
    cairo_set_line_width(cr, k % 3 == 0 ? 2.0 : 1.0);
    cairo_stroke(cr);
  }
  HandAngles hands = clock_hands(hour, minute);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  auto hand = [&](double degrees, double length, double width, Rgb c) {
    double a = degrees * M_PI / 180;
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + std::sin(a) * length, cy - std::cos(a) * length);
    set_colour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
  };
  hand(hands.hour, r * 0.5, 3.2, palette::ink);
  hand(hands.minute, r * 0.78, 2.0, palette::red);
  cairo_arc(cr, cx, cy, 2.2, 0, 2 * M_PI);
  set_colour(cr, palette::ink);
  cairo_fill(cr);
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
  label_text(cr, l.name, size, l.board_w / 2.0, 4 + margin / 2.0, colours::frame_edge);

  if (!c.corner.empty())
    label_text(cr, c.corner, 20, l.labels.row_x, l.labels.column_y, palette::red);
  return pic;
}

static Picture draw_label(const Label &label, int max_width, double size) {
  if (label.coin) {
    int d = std::min(42, max_width - 2);
    Picture pic = make(d + 2, d + 2, EdgeRule::over(colours::frame));
    cairo_t *cr = pic.canvas->cr();
    double cx = (d + 2) / 2.0, r = d / 2.0;
    Rgb metal = label.value == 1 ? rgb_hex(0xD08A4E) : label.value == 100 ? rgb_hex(0xF2C94C) : rgb_hex(0xCDD3DA);
    cairo_arc(cr, cx, cx, r, 0, 2 * M_PI);
    set_colour(cr, mix(metal, palette::ink, 0.4));
    cairo_fill(cr);
    cairo_arc(cr, cx, cx, r - 1.5, 0, 2 * M_PI);
    set_colour(cr, metal);
    cairo_fill(cr);
    cairo_arc(cr, cx, cx, r - 5, 0, 2 * M_PI);
    set_colour(cr, mix(metal, palette::white, 0.35));
    cairo_fill(cr);
    double size = fit_size(label.text, d * 0.42, d - 12);
    label_text(cr, label.text, size, cx, cx, palette::ink);
    return pic;
  }
  Canvas probe(4, 4);
  int w = int(std::ceil(text_width(probe.cr(), label.text, size))) + 4;
  Picture pic = make(w, 18, EdgeRule::over(colours::frame));
  label_text(pic.canvas->cr(), label.text, size, w / 2.0, 9, palette::ink);
  return pic;
}

std::vector<Picture> draw_labels(const PuzzleLayout &l, const PuzzleContent &c) {
  std::map<int, double> size_for_width;  // one text size per label width limit
  for (size_t i = 0; i < c.labels.size(); ++i) {
    int limit = label_max_width(l, int(i));
    double fit = fit_size(c.labels[i].text, 17, limit - 4);
    auto it = size_for_width.find(limit);
    size_for_width[limit] = it == size_for_width.end() ? fit : std::min(it->second, fit);
  }
  std::vector<Picture> out;
  for (size_t i = 0; i < c.labels.size(); ++i) {
    int limit = label_max_width(l, int(i));
    out.push_back(draw_label(c.labels[i], limit, size_for_width[limit]));
  }
  return out;
}

Picture draw_cell(const PuzzleLayout &l, const Cell &cell) {
  const int w = l.cell_w, h = l.cell_h;
  KnobSize k = knob_size(l);
  Picture pic = make(w, h, EdgeRule::hard());
  cairo_t *cr = pic.canvas->cr();
  Rgb ground = cell.kind == CellKind::band ? band_colour(cell.band) : rgb_hex(0xFFF8EA);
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
      label_text(cr, num, 15, cx, cy - 9, palette::ink);
      cairo_rectangle(cr, cx - 10, cy - 1, 20, 2);
      set_colour(cr, palette::ink);
      cairo_fill(cr);
      label_text(cr, den, 15, cx, cy + 10, palette::ink);
      break;
    }
    case CellKind::time: {
      // A digital display as wide as the space allows left of the knob outlines.
      double box_w = std::min(56.0, 2 * (cx - 2));
      rounded_rect_path(cr, cx - box_w / 2, cy - 13, box_w, 26, 5);
      set_colour(cr, palette::ink);
      cairo_fill(cr);
      std::string text = time_text(cell.hour, cell.minute);
      label_text(cr, text, fit_size(text, 16, box_w - 6), cx, cy, rgb_hex(0x7CF29A));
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

Picture draw_piece_symbol(const PuzzleLayout &l, const Piece &piece) {
  KnobSize k = knob_size(l);
  // Room that stays clear of the bottom and right notches when centred.
  int room_w = l.cell_w - 2 * k.depth - 2, room_h = l.cell_h - 2 * k.depth - 2;
  EdgeRule edges = EdgeRule::over(colours::face);
  switch (piece.kind) {
    case PieceKind::number: {
      std::string text = std::to_string(piece.value);
      double size = fit_size(text, 18, room_w);
      Picture pic = make(room_w, std::min(room_h, 22), edges);
      label_text(pic.canvas->cr(), text, size, room_w / 2.0, pic.canvas->height() / 2.0, palette::ink);
      return pic;
    }
    case PieceKind::division: {
      std::string top = std::to_string(piece.value), bottom = "\xC3\xB7" + std::to_string(piece.divisor);
      Picture pic = make(room_w, room_h, edges);
      cairo_t *cr = pic.canvas->cr();
      double size = std::min(fit_size(top, 12.5, room_w), fit_size(bottom, 12.5, room_w));
      label_text(cr, top, size, room_w / 2.0, room_h * 0.27, palette::ink);
      label_text(cr, bottom, size, room_w / 2.0, room_h * 0.75, palette::blue);
      return pic;
    }
    case PieceKind::money: {
      std::string text = money_text(piece.value);
      Picture pic = make(room_w, std::min(room_h, 26), edges);
      label_text(pic.canvas->cr(), text, fit_size(text, 18, room_w), room_w / 2.0, pic.canvas->height() / 2.0,
                 rgb_hex(0x2E7D32));
      return pic;
    }
    case PieceKind::shape: {
      int size = std::min(room_w, room_h) + 1;
      Picture pic = make(size + 8, size + 2, edges);
      draw_shape(pic.canvas->cr(), piece, (size + 8) / 2.0, (size + 2) / 2.0, size);
      return pic;
    }
    case PieceKind::clock: {
      // Sits 3 pixels below the top edge; its bottom stays above the bottom notch.
      int d = std::min(room_w, l.cell_h - 3 - k.depth - 3);
      Picture pic = make(d, d, edges);
      draw_clock(pic.canvas->cr(), piece.hour, piece.minute, d / 2.0, d / 2.0, d / 2.0 - 0.5);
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
    // The outline of the tab that the cell's piece will bring.
    paint_fragment(canvas, map, [&](int u, int v, Rgb &c) {
      if (!tab_pixel(u, v, k) || !tab_edge(u, v, k, k.depth)) return false;
      c = colours::socket;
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

Picture draw_deck_symbol(int index) {
  std::string text = index < 10 ? std::to_string(index) : "\xC3\x97";
  Picture pic = make(11, 16, EdgeRule::over(colours::face));
  label_text(pic.canvas->cr(), text, 16, 5.5, 8, index < 10 ? palette::ink : palette::red);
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
  Picture pic = make(22, 22, EdgeRule::over(rgb_hex(0xEDE3D1)));
  cairo_t *cr = pic.canvas->cr();
  if (value < 10) {
    label_text(cr, std::to_string(value), 17, 11, 11, palette::ink);
  } else if (value == 10) {  // erase: a left arrow
    label_text(cr, "\xE2\x86\x90", 18, 11, 11, palette::red);
  } else {  // enter: a tick
    label_text(cr, "\xE2\x9C\x94", 16, 11, 11, rgb_hex(0x2E7D32));
  }
  return pic;
}

Picture draw_entered_digit(int digit) {
  Picture pic = make(12, 19, EdgeRule::over(colours::face));
  label_text(pic.canvas->cr(), std::to_string(digit), 19, 6, 9.5, palette::blue);
  return pic;
}

Picture draw_box(const PuzzleLayout &l) {
  const int w = BOX_W, h = BOX_H;
  Picture pic = make(w, h, EdgeRule::over(colours::screen));
  cairo_t *cr = pic.canvas->cr();
  rounded_rect_path(cr, 0.5, 0.5, w - 1, h - 1, 12);
  set_colour(cr, rgb_hex(0xA87B4F));
  cairo_fill(cr);
  rounded_rect_path(cr, 5, 5, w - 10, h - 10, 9);
  set_colour(cr, rgb_hex(0xD9B48A));
  cairo_fill(cr);
  // A shallow place for each of the 50 pieces, where the deal lays them.
  for (auto [px, py] : laid_out_places(l)) {
    double cx = px + l.cell_w / 2.0 - l.box_x, cy = py + l.cell_h / 2.0 - l.box_y;
    rounded_rect_path(cr, cx - 27, cy - 22, 54, 44, 5);
    set_colour(cr, rgb_hex(0xCDA67A));
    cairo_fill(cr);
  }
  return pic;
}

Picture draw_begin(const PuzzleLayout &l) {
  const std::string text = l.kind & KIND_DECK ? "Click the card button to begin" : "Drag a piece to begin";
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
  set_colour(cr, palette::orange);
  cairo_fill(cr);
  label_text(cr, text, size, w / 2.0, pill_h / 2.0, palette::white);
  return pic;
}

Picture draw_console(int index) {
  const int w = CONSOLE_W, h = CONSOLE_H;
  int which = index % 2, state = index / 2;
  Picture pic = make(w, h, EdgeRule::over(colours::screen));
  cairo_t *cr = pic.canvas->cr();
  button_face(cr, w, h, which == 0 ? palette::teal : palette::purple, state, 8);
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
                                           "\xC2\xA2", "\xC2\xBD", "\xC3\x97", "$", ""};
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
