/*
 * Draws the shared buttons, panels, jigsaw outlines and lettering, filters canvas pixels, and
 * turns finished canvases into archive members and contact sheets. A picture is drawn and, if
 * wanted, filtered, then handed to PictureSet::add, which keeps it until emit encodes it under its
 * edge rule. The drawing helpers work on the caller's cairo context and leave its colour, font and
 * line settings changed. The pixel filters edit surface memory in place, so each flushes cairo
 * first and marks the surface dirty afterwards.
 */
#include "tools/datagen/art/kit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

// Holds each value from 0 to 15 once. The ditherers turn a value v into the threshold (v + 0.5) /
// 16, which runs from 1/32 to 31/32 and so never reaches 0 or 1.
constexpr int BAYER4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// The stride counts bytes and may include padding, so it is added before the cast to 32-bit
// pixels. The row number is not checked, and flushing and marking dirty are left to the caller.
uint32_t *pixel_row(Canvas &canvas, int y) {
  unsigned char *data = cairo_image_surface_get_data(canvas.surface());
  return reinterpret_cast<uint32_t *>(data + y * cairo_image_surface_get_stride(canvas.surface()));
}

// Contact sheet layout: pictures in rows, each over a checker that shows the
// colour key, with its member name underneath.
constexpr int SHEET_MAX_WIDTH = 1200;
constexpr int SHEET_GAP = 10;
constexpr int SHEET_LABEL = 14;

// Works in two passes, because the sheet's size must be known before its canvas exists: the first
// places every picture, the second draws them at those places. The canvases are only borrowed.
void write_sheet(const std::string &path, const std::string &title, int zoom,
                 const std::vector<std::pair<std::string, std::pair<const Canvas *, EdgeRule>>> &items) {
  struct Place {
    int x, y;
  };
  std::vector<Place> places;
  // The extra 20 pixels at the top leave room for the title.
  int x = SHEET_GAP, y = SHEET_GAP + 20, row_h = 0, width = 0;
  for (const auto &item : items) {
    const Canvas *c = item.second.first;
    int cell_w = std::max(c->width() * zoom, 60);
    // The second condition keeps a picture wider than the sheet from wrapping off an empty row. A
    // 500 pixel picture at zoom 3 stays at x = 10, and the sheet grows to 1520.
    if (x + cell_w + SHEET_GAP > SHEET_MAX_WIDTH && x > SHEET_GAP) {
      x = SHEET_GAP;
      y += row_h + SHEET_LABEL + SHEET_GAP;
      row_h = 0;
    }
    places.push_back({x, y});
    x += cell_w + SHEET_GAP;
    // By now x includes the gap after the picture, which becomes the right margin.
    width = std::max(width, x);
    row_h = std::max(row_h, c->height() * zoom);
  }
  int height = y + row_h + SHEET_LABEL + SHEET_GAP;
  // Gives the title room even when the set is empty or its pictures are narrow.
  width = std::max(width, 300);

  Canvas sheet(width, height);
  cairo_t *cr = sheet.cr();
  set_colour(cr, rgb_hex(0xF4F4F4));
  cairo_paint(cr);
  set_colour(cr, palette::ink);
  select_font(cr, 13);
  text_at(cr, title, SHEET_GAP, 16);

  for (size_t i = 0; i < items.size(); ++i) {
    const Canvas *c = items[i].second.first;
    // Flattening applies the edge rule, so the sheet shows keyed pixels and blended edges instead
    // of the soft canvas.
    std::vector<uint32_t> px = canvas_flat_pixels(*c, items[i].second.second);
    Canvas shown(c->width(), c->height());
    cairo_surface_flush(shown.surface());
    for (int py = 0; py < c->height(); ++py) {
      uint32_t *row = pixel_row(shown, py);
      for (int px_x = 0; px_x < c->width(); ++px_x) {
        uint32_t p = px[size_t(py) * c->width() + px_x];
        if (p == COLOR_KEY_HEX) {
          // The checker is measured in picture pixels, so its squares grow with the zoom: 4 pixels
          // become 12 at zoom 3.
          bool dark = ((px_x / 4) + (py / 4)) % 2;
          p = dark ? 0x9A9A9A : 0xB8B8B8;
        }
        row[px_x] = 0xFF000000u | p;
      }
    }
    cairo_surface_mark_dirty(shown.surface());
    cairo_save(cr);
    cairo_translate(cr, places[i].x, places[i].y);
    cairo_scale(cr, zoom, zoom);
    cairo_set_source_surface(cr, shown.surface(), 0, 0);
    // The filter belongs to the current source pattern, so it must be set after the source.
    // Nearest keeps enlarged pixels sharp.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    set_colour(cr, palette::ink);
    select_font(cr, 10, FontWeight::book);
    // The file name, with its folder when the name is only a number.
    std::string label = items[i].first;
    // Only the first character after the slash is tested. "icon/001.xpm" keeps its folder, since
    // the search for an earlier slash gives npos and npos + 1 is 0, while "a/name.xpm" becomes
    // "name.xpm". Requiring slash > 0 keeps slash - 1 from wrapping round.
    size_t slash = label.rfind('/');
    if (slash != std::string::npos && slash > 0) {
      bool numbered = slash + 1 < label.size() && std::isdigit(static_cast<unsigned char>(label[slash + 1]));
      label = label.substr(numbered ? label.rfind('/', slash - 1) + 1 : slash + 1);
    }
    text_at(cr, label, places[i].x, places[i].y + c->height() * zoom + 11);
  }
  if (!canvas_write_png(sheet, path)) throw std::runtime_error("cannot write " + path);
}

}  // namespace

void PictureSet::add(std::string member, CanvasPtr canvas, EdgeRule edges) {
  entries_.push_back({std::move(member), std::move(canvas), edges});
}

// Leaves the set intact. Archive members are added before any sheet is written, so a sheet that
// fails to write throws with the members already in place.
void PictureSet::emit(MemberSet &members, const DatagenOptions &options) const {
  for (const Entry &e : entries_) members.add("xpm/" + e.member, canvas_to_xpm_bytes(*e.canvas, e.edges));
  if (options.sheets_dir.empty()) return;
  std::filesystem::create_directories(options.sheets_dir);
  std::vector<std::pair<std::string, std::pair<const Canvas *, EdgeRule>>> items;
  for (const Entry &e : entries_) items.push_back({e.member, {e.canvas.get(), e.edges}});
  write_sheet((std::filesystem::path(options.sheets_dir) / (sheet_name_ + ".png")).string(), sheet_name_, zoom_, items);
}

// Blends each channel linearly and does not clamp t, so a value outside 0 to 1 overshoots the two
// colours.
Rgb mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Row 300 gives the halfway colour; rows above 0 or below 600 hold the end colours.
Rgb title_sky_at(double y) {
  return mix(rgb_hex(0x3670BE), rgb_hex(0x1D4788), std::clamp(y / 600.0, 0.0, 1.0));
}

// Paints from back to front: shadow, hover ring, body, surface shading, then label. Each layer
// relies on the next to cover its middle.
CanvasPtr draw_button(const ButtonStyle &style, const std::string &label, int width, int height, ButtonState state) {
  CanvasPtr canvas = canvas_new(width, height);
  cairo_t *cr = canvas->cr();
  const double radius = std::min(10.0, height * 0.32);
  // The body leaves room for the shadow below it; the pressed picture is
  // drawn one pixel right and down by the game, so it keeps the same body.
  const double bx = 1.5, by = 1.5, bw = width - 3.0, bh = height - 5.0;

  // Hovered, the body turns a little darker (the light ring around it shows
  // the hover), so its label reads at least as well as at rest.
  Rgb body = style.body;
  if (state == ButtonState::hover) body = darken(body, 0.10);
  if (state == ButtonState::pressed) body = darken(body, 0.22);

  if (state != ButtonState::pressed) {
    // At height 40 the body ends at 36.5 and this shifted copy at 39, so the shadow stays inside
    // the picture.
    rounded_rect_path(cr, bx, by + 2.5, bw, bh, radius);
    set_colour(cr, Rgb{0, 0, 0}, 0.28);
    cairo_fill(cr);
  }
  if (state == ButtonState::hover) {
    // One pixel larger than the body on every side; the body then covers all but a thin rim.
    rounded_rect_path(cr, bx - 1, by - 1, bw + 2, bh + 2, radius + 1);
    set_colour(cr, rgb_hex(0xFFF3B0));
    cairo_fill(cr);
  }

  // Body: a gentle top-lit gradient, stronger when pressed (light from below).
  rounded_rect_path(cr, bx, by, bw, bh, radius);
  cairo_pattern_t *grad = cairo_pattern_create_linear(0, by, 0, by + bh);
  Rgb top = state == ButtonState::pressed ? darken(body, 0.12) : lighten(body, 0.18);
  Rgb bottom = state == ButtonState::pressed ? body : darken(body, 0.08);
  cairo_pattern_add_color_stop_rgb(grad, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(grad, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, grad);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(grad);
  // Taken from the style's colour and not the state's, so the outline is the same in all three
  // pictures.
  set_colour(cr, darken(style.body, 0.35));
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);

  if (state == ButtonState::pressed) {
    // Inset: a shadow along the inner top edge.
    cairo_save(cr);
    rounded_rect_path(cr, bx, by, bw, bh, radius);
    cairo_clip(cr);
    rounded_rect_path(cr, bx - 2, by - 4, bw + 4, bh + 2, radius);
    set_colour(cr, Rgb{0, 0, 0}, 0.30);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    cairo_restore(cr);
  } else {
    // A glossy highlight across the upper half.
    cairo_save(cr);
    rounded_rect_path(cr, bx + 2, by + 1.5, bw - 4, bh * 0.42, radius - 1.5);
    set_colour(cr, palette::white, 0.20);
    cairo_fill(cr);
    cairo_restore(cr);
  }

  double size = std::min(bh * 0.56, 19.0);
  select_font(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, label.c_str(), &ext);
  // Shrinks the label in half steps until 6 pixels remain free on each side or the size is down to
  // 8. A very long label can therefore still be wider than that at the end.
  while (ext.width > bw - 12 && size > 8) {
    size -= 0.5;
    select_font(cr, size);
    cairo_text_extents(cr, label.c_str(), &ext);
  }
  double cx = bx + bw / 2, cy = by + bh / 2 + (state == ButtonState::pressed ? 0.5 : 0);
  // Channels run from 0 to 1, so a sum above 1.5 means a light label. It gets a dark offset copy
  // beneath it, and a dark label gets a white one.
  bool light_label = style.label.r + style.label.g + style.label.b > 1.5;
  set_colour(cr, light_label ? darken(style.body, 0.55) : palette::white, light_label ? 0.75 : 0.5);
  text_centred(cr, label, cx + 0.8, cy + 1.0);
  set_colour(cr, style.label);
  text_centred(cr, label, cx, cy);
  return canvas;
}

std::vector<CanvasPtr> draw_button_states(const ButtonStyle &style, const std::string &label, int width, int height) {
  std::vector<CanvasPtr> out;
  for (ButtonState s : {ButtonState::normal, ButtonState::hover, ButtonState::pressed})
    out.push_back(draw_button(style, label, width, height, s));
  return out;
}

// The face ends at y + h - 4.5 while the shadow runs down to y + h, so a strip of it shows below
// the border.
void draw_panel(cairo_t *cr, double x, double y, double w, double h, Rgb fill, Rgb border) {
  rounded_rect_path(cr, x + 1, y + 4, w - 2, h - 4, 16);
  set_colour(cr, Rgb{0, 0, 0}, 0.22);
  cairo_fill(cr);
  rounded_rect_path(cr, x + 0.5, y + 0.5, w - 2, h - 5, 16);
  set_colour(cr, fill);
  cairo_fill_preserve(cr);
  set_colour(cr, border);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

// Appends a closed outline to the current path without painting it. The sides must run clockwise,
// as the knob direction depends on it. Knobs reach outside the box, so the caller must leave room
// for them.
void jigsaw_path(cairo_t *cr, double x, double y, double w, double h, PieceEdges edges) {
  // Each side runs to its midpoint, makes a knob (out) or a hole (in) of a
  // third of the shorter side, then runs on to the corner.
  const double r = std::min(w, h) * 0.17;
  auto side = [&](double x0, double y0, double x1, double y1, int knob) {
    double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    double len = std::hypot(x1 - x0, y1 - y0);
    double ux = (x1 - x0) / len, uy = (y1 - y0) / len;
    // With y pointing down, the top side runs along (1, 0) and gets the normal (0, -1), which is
    // up and out.
    double nx = uy, ny = -ux;  // outward normal for a clockwise path
    if (knob == 0) {
      cairo_line_to(cr, x1, y1);
      return;
    }
    double neck = r * 0.75;
    cairo_line_to(cr, mx - ux * neck, my - uy * neck);
    // The centre lies 0.9r off the side, so the circle reaches 1.9r: with a side of 134, r is 22.8
    // and the knob sticks out about 43. A knob of -1 mirrors the centre inward.
    double cx = mx + nx * knob * r * 0.9, cy = my + ny * knob * r * 0.9;
    double a0 = std::atan2((my - uy * neck) - cy, (mx - ux * neck) - cx);
    double a1 = std::atan2((my + uy * neck) - cy, (mx + ux * neck) - cx);
    // Picks the long way round the circle. On the top side a knob starts near 130 degrees and a1
    // is near 50, so a1 becomes 410 and the arc sweeps 280 degrees. A hole sweeps as far the other
    // way.
    if (knob > 0) {
      if (a1 < a0) a1 += 2 * M_PI;
      cairo_arc(cr, cx, cy, r, a0, a1);
    } else {
      if (a1 > a0) a1 -= 2 * M_PI;
      cairo_arc_negative(cr, cx, cy, r, a0, a1);
    }
    cairo_line_to(cr, x1, y1);
  };
  cairo_new_sub_path(cr);
  cairo_move_to(cr, x, y);
  side(x, y, x + w, y, edges.top);
  side(x + w, y, x + w, y + h, edges.right);
  side(x + w, y + h, x, y + h, edges.bottom);
  side(x, y + h, x, y, edges.left);
  cairo_close_path(cr);
}

// Centres the inked box, not the advance width, on (cx, cy), using the font the caller has already
// selected.
void text_outlined(cairo_t *cr, const std::string &utf8, double cx, double cy, Rgb fill, Rgb outline,
                   double outline_width) {
  cairo_text_extents_t ext;
  cairo_text_extents(cr, utf8.c_str(), &ext);
  cairo_move_to(cr, cx - ext.width / 2 - ext.x_bearing, cy - ext.height / 2 - ext.y_bearing);
  cairo_text_path(cr, utf8.c_str());
  set_colour(cr, outline);
  // A stroke straddles the path and the fill hides its inner half, so twice the width leaves
  // outline_width visible outside.
  cairo_set_line_width(cr, outline_width * 2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(cr);
  set_colour(cr, fill);
  cairo_fill(cr);
}

void dither_565(Canvas &canvas) {
  cairo_surface_flush(canvas.surface());
  for (int y = 0; y < canvas.height(); ++y) {
    uint32_t *row = pixel_row(canvas, y);
    for (int x = 0; x < canvas.width(); ++x) {
      uint32_t p = row[x];
      // Pixels that are not fully opaque are left as they are.
      if ((p >> 24) != 0xFF) continue;
      double t = (BAYER4[y & 3][x & 3] + 0.5) / 16.0;
      auto level = [t](unsigned v, int bits) {
        int steps = (1 << bits) - 1;
        // Adding the threshold before rounding down makes neighbours split between two levels. A
        // red of 100 is 12.16 of 31 steps: 3 cells in 16 go up to 13 (107), the rest to 12 (99).
        // Values 0 and 255 stay unchanged.
        int q = std::min(steps, int(std::floor(v / 255.0 * steps + t)));
        return unsigned(std::lround(q * 255.0 / steps));
      };
      unsigned r = level((p >> 16) & 0xFF, 5), g = level((p >> 8) & 0xFF, 6), b = level(p & 0xFF, 5);
      row[x] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  }
  cairo_surface_mark_dirty(canvas.surface());
}

void dither_alpha(Canvas &canvas, double strength) {
  cairo_surface_flush(canvas.surface());
  for (int y = 0; y < canvas.height(); ++y) {
    uint32_t *row = pixel_row(canvas, y);
    for (int x = 0; x < canvas.width(); ++x) {
      uint32_t p = row[x];
      unsigned a = p >> 24;
      if (a == 0) continue;
      // Alpha 128 at strength 1 is 0.502, which beats 8 of the 16 thresholds, so half the pixels
      // stay. A strength below 1 can thin opaque areas too.
      double coverage = a / 255.0 * strength;
      double t = (BAYER4[y & 3][x & 3] + 0.5) / 16.0;
      if (coverage <= t) {
        row[x] = 0;
      } else {
        // Un-premultiply to a fully opaque pixel of the same colour.
        auto un = [a](unsigned v) { return std::min(255u, (v * 255 + a / 2) / a); };
        // Stored channels are already multiplied by alpha, so 64 at alpha 128 goes back to 128.
        // The division relies on alpha 0 having been skipped above.
        row[x] = 0xFF000000u | un((p >> 16) & 0xFF) << 16 | un((p >> 8) & 0xFF) << 8 | un(p & 0xFF);
      }
    }
  }
  cairo_surface_mark_dirty(canvas.surface());
}

// Clears the whole pixel, colour included; pixels at or above the limit keep their partial alpha.
void drop_faint(Canvas &canvas, int min_alpha) {
  cairo_surface_flush(canvas.surface());
  for (int y = 0; y < canvas.height(); ++y) {
    uint32_t *row = pixel_row(canvas, y);
    for (int x = 0; x < canvas.width(); ++x)
      if (int(row[x] >> 24) < min_alpha) row[x] = 0;
  }
  cairo_surface_mark_dirty(canvas.surface());
}

// Throws when a file can't be opened or holds the wrong number of lines, so no caller receives
// partial data. The order of lines in credits.txt decides which name is first.
ReleaseData release_read(const std::string &data_dir) {
  namespace fs = std::filesystem;
  auto lines = [](const fs::path &path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      // Blank lines and lines starting with # don't count towards the totals checked below.
      // Leading spaces are kept, so an indented # is read as data.
      if (!line.empty() && line[0] != '#') out.push_back(line);
    }
    return out;
  };
  fs::path folder = fs::path(data_dir) / "release";
  std::vector<std::string> version = lines(folder / "version.txt");
  std::vector<std::string> names = lines(folder / "credits.txt");
  if (version.size() != 1) throw std::runtime_error("release/version.txt must hold one version line");
  if (names.size() != 2) throw std::runtime_error("release/credits.txt must hold two credited names");
  return {version[0], names[0], names[1]};
}
