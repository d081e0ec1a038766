// The screens' own pictures: the title set (background, heading, buttons,
// study transition, marks), the splash, study, dialog, score and credits
// sets, and the daylight background behind the puzzle boards. Sizes follow
// where the screens place them:
//  - title column buttons are all 150x36, stacked 5 pixels apart above
//    y = 595 at the right edge; the Quit button (74x28) sits at (227, 121),
//    clear of the first list row, and also at the lower corners of the play
//    and study screens;
//  - the heading (326x74) at (30, 14) leaves room for the sub-heading at
//    y = 97, and risen to y = 100 on the credits screen it stays above the
//    version line at y = 194;
//  - the splash panel (540x280) at (234, 145) ends above its 136x31 buttons
//    at (659, 444) and (659, 480);
//  - study buttons (130x34) keep their column right of the centred study
//    text (510 pixels wide at most) and the Quit button left of it;
//  - the score bar is 410x20, one text row, clipped to 260 or 410 pixels;
//  - the credits' four badges (119x40) fill the 506-pixel row from x = 147,
//    and the three 12-pixel lines stack between y = 550 and y = 597.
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

CanvasPtr tiny() { return canvas_new(1, 1); }  // loaded by the game, never shown

// Full-screen pictures are opaque and dithered to the 16-bit grid.
CanvasPtr title_background() {
  CanvasPtr canvas = canvas_new(800, 600);
  cairo_t *cr = canvas->cr();
  cairo_pattern_t *sky = cairo_pattern_create_linear(0, 0, 0, 600);
  Rgb top = title_sky_at(0), bottom = title_sky_at(600);
  cairo_pattern_add_color_stop_rgb(sky, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(sky, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);
  // A few large, faint jigsaw pieces and soft light circles near the edges:
  // texture without noise, too faint to disturb the light lettering.
  struct Deco {
    double x, y, size, turn;
  };
  const Deco pieces[] = {{690, 40, 120, 0.3}, {-40, 520, 150, -0.2}, {330, 560, 90, 0.5}, {740, 330, 80, -0.4}};
  for (const Deco &d : pieces) {
    cairo_save(cr);
    cairo_translate(cr, d.x, d.y);
    cairo_rotate(cr, d.turn);
    jigsaw_path(cr, -d.size / 2, -d.size / 2, d.size, d.size, PieceEdges{1, -1, 1, -1});
    set_colour(cr, palette::white, 0.055);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  const double circles[][3] = {{560, 120, 160}, {120, 620, 220}, {800, 560, 140}};
  for (const auto &c : circles) {
    cairo_pattern_t *glow = cairo_pattern_create_radial(c[0], c[1], 0, c[0], c[1], c[2]);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 0.07);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 1, 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
  }
  dither_565(*canvas);
  return canvas;
}

// The soft daylight the puzzle boards lie on: sky at the top turning to
// warm paper at the bottom, where the study text is printed in dark blue.
CanvasPtr board_background() {
  CanvasPtr canvas = canvas_new(800, 600);
  cairo_t *cr = canvas->cr();
  cairo_pattern_t *day = cairo_pattern_create_linear(0, 0, 0, 600);
  cairo_pattern_add_color_stop_rgb(day, 0, 0xCF / 255.0, 0xE9 / 255.0, 0xFA / 255.0);
  cairo_pattern_add_color_stop_rgb(day, 0.55, 0xEE / 255.0, 0xF5 / 255.0, 0xF4 / 255.0);
  cairo_pattern_add_color_stop_rgb(day, 1, palette::cream.r, palette::cream.g, palette::cream.b);
  cairo_set_source(cr, day);
  cairo_paint(cr);
  cairo_pattern_destroy(day);
  // Soft clouds along the top.
  const double clouds[][3] = {{90, 60, 1.0}, {420, 35, 0.8}, {700, 80, 1.1}};
  for (const auto &c : clouds) {
    for (int i = 0; i < 4; ++i) {
      double bx = c[0] + (i - 1.5) * 26 * c[2], by = c[1] + (i % 2 ? -8 : 4) * c[2];
      double br = (24 + (i % 2) * 10) * c[2];
      cairo_new_sub_path(cr);
      cairo_arc(cr, bx, by, br, 0, 2 * M_PI);
    }
    set_colour(cr, palette::white, 0.45);
    cairo_fill(cr);
  }
  // A faint grid of paper dots.
  for (int y = 20; y < 600; y += 24)
    for (int x = 20; x < 800; x += 24) {
      cairo_new_sub_path(cr);
      cairo_arc(cr, x, y, 1.1, 0, 2 * M_PI);
    }
  set_colour(cr, palette::ink, 0.05);
  cairo_fill(cr);
  dither_565(*canvas);
  return canvas;
}

// The picture revealed when the player opens the study view: graph paper,
// an open book and a few sums in the margin.
CanvasPtr study_transition() {
  CanvasPtr canvas = canvas_new(800, 600);
  cairo_t *cr = canvas->cr();
  set_colour(cr, rgb_hex(0xFFF9EC));
  cairo_paint(cr);
  for (int x = 10; x < 800; x += 20) {
    cairo_move_to(cr, x + 0.5, 0);
    cairo_line_to(cr, x + 0.5, 600);
  }
  for (int y = 10; y < 600; y += 20) {
    cairo_move_to(cr, 0, y + 0.5);
    cairo_line_to(cr, 800, y + 0.5);
  }
  set_colour(cr, rgb_hex(0xD3E5F6));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_move_to(cr, 70.5, 0);
  cairo_line_to(cr, 70.5, 600);
  set_colour(cr, rgb_hex(0xF2A0A6));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);

  // The open book.
  const double cx = 400, cy = 250;
  for (int side = -1; side <= 1; side += 2) {
    cairo_move_to(cr, cx, cy - 60);
    cairo_curve_to(cr, cx + side * 60, cy - 90, cx + side * 120, cy - 80, cx + side * 170, cy - 70);
    cairo_line_to(cr, cx + side * 170, cy + 80);
    cairo_curve_to(cr, cx + side * 120, cy + 70, cx + side * 60, cy + 60, cx, cy + 90);
    cairo_close_path(cr);
    set_colour(cr, palette::white);
    cairo_fill_preserve(cr);
    set_colour(cr, palette::ink);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    for (int line = 0; line < 5; ++line) {
      double y = cy - 45 + line * 24;
      cairo_move_to(cr, cx + side * 25, y - 6);
      cairo_curve_to(cr, cx + side * 70, y - 22, cx + side * 110, y - 18, cx + side * 145, y - 14);
    }
    set_colour(cr, rgb_hex(0x9CC3EA));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
  }
  // Highlighted heading.
  select_font(cr, 64);
  rounded_rect_path(cr, 285, 378, 230, 44, 10);
  set_colour(cr, palette::yellow, 0.7);
  cairo_fill(cr);
  set_colour(cr, palette::ink);
  text_centred(cr, "Study", 400, 392);
  // Sums in the margins, as if written by hand.
  struct Note {
    const char *text;
    double x, y, turn;
    uint32_t colour;
  };
  const Note notes[] = {{"3 \u00D7 4 = 12", 120, 110, -0.12, 0x3B82D6}, {"20 \u00F7 5 = 4", 610, 120, 0.1, 0xE8505B},
                        {"\u00BD + \u00BC = \u00BE", 110, 480, 0.08, 0x1FA39A}, {"75\u00A2", 640, 500, -0.1, 0x5BBF4A},
                        {"12:30", 630, 300, 0.06, 0x8C6BD6},  {"6, 12, 18", 100, 300, -0.05, 0xFF8A3D}};
  select_font(cr, 26, FontWeight::book);
  for (const Note &n : notes) {
    cairo_save(cr);
    cairo_translate(cr, n.x, n.y);
    cairo_rotate(cr, n.turn);
    set_colour(cr, rgb_hex(n.colour));
    text_centred(cr, n.text, 0, 0);
    cairo_restore(cr);
  }
  dither_565(*canvas);
  return canvas;
}

// "Kalmio" on six interlocking jigsaw pieces.
CanvasPtr heading() {
  const char *letters[] = {"K", "a", "l", "m", "i", "o"};
  const uint32_t colours[] = {0xE8505B, 0xFF8A3D, 0xFFC93C, 0x5BBF4A, 0x1FA39A, 0x8C6BD6};
  const double tw = 52, th = 62;
  CanvasPtr canvas = canvas_new(326, 74);
  cairo_t *cr = canvas->cr();
  auto tile = [&](int i, double dx, double dy) {
    double x = 5 + i * tw + dx, y = 5 + dy;
    jigsaw_path(cr, x, y, tw, th, PieceEdges{0, i < 5 ? 1 : 0, 0, i > 0 ? -1 : 0});
  };
  for (int i = 0; i < 6; ++i) tile(i, 1.5, 3.5);  // shadow
  set_colour(cr, Rgb{0, 0, 0}, 0.3);
  cairo_fill(cr);
  for (int i = 0; i < 6; ++i) {
    Rgb c = rgb_hex(colours[i]);
    tile(i, 0, 0);
    double y = 5;
    cairo_pattern_t *grad = cairo_pattern_create_linear(0, y, 0, y + th);
    Rgb top = lighten(c, 0.2), bottom = darken(c, 0.06);
    cairo_pattern_add_color_stop_rgb(grad, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(grad, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, grad);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(grad);
    set_colour(cr, darken(c, 0.35));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
  }
  select_font(cr, 40);
  for (int i = 0; i < 6; ++i) {
    double cx = 5 + i * tw + tw / 2, cy = 5 + th / 2 + 1;
    text_outlined(cr, letters[i], cx, cy, palette::white, palette::ink, 2.2);
  }
  return canvas;
}

CanvasPtr lettering(const std::string &text, double size, Rgb fill, Rgb outline, int pad_x, int height) {
  Canvas probe(1, 1);
  select_font(probe.cr(), size);
  cairo_text_extents_t ext;
  cairo_text_extents(probe.cr(), text.c_str(), &ext);
  int w = int(std::ceil(ext.width)) + 2 * pad_x;
  CanvasPtr canvas = canvas_new(w, height);
  select_font(canvas->cr(), size);
  text_outlined(canvas->cr(), text, w / 2.0, height / 2.0, fill, outline, 1.6);
  return canvas;
}

// A five-pointed yellow star with a brown rim, size pixels square: the
// Master's mark beside a table row, and large on the finish dialog.
CanvasPtr master_star(int size) {
  CanvasPtr canvas = canvas_new(size, size);
  cairo_t *cr = canvas->cr();
  const double scale = size / 17.0;
  for (int i = 0; i < 10; ++i) {
    double a = -M_PI / 2 + i * M_PI / 5, r = (i % 2 ? 3.4 : 8) * scale;
    double x = size / 2.0 + r * std::cos(a), y = 9 * scale + r * std::sin(a);
    if (i == 0) cairo_move_to(cr, x, y);
    else cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
  set_colour(cr, palette::yellow);
  cairo_fill_preserve(cr);
  set_colour(cr, rgb_hex(0x8A5A00));
  cairo_set_line_width(cr, 1.2 * scale);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  return canvas;
}

// The title footer: the four operations and the equals sign on small pieces.
CanvasPtr title_footer() {
  const char *signs[] = {"+", "\u2212", "\u00D7", "\u00F7", "="};
  const uint32_t colours[] = {0xE8505B, 0xFF8A3D, 0x5BBF4A, 0x1FA39A, 0x8C6BD6};
  CanvasPtr canvas = canvas_new(5 * 46 + 4, 46);
  cairo_t *cr = canvas->cr();
  select_font(cr, 26);
  for (int i = 0; i < 5; ++i) {
    double x = 4 + i * 46, y = 6;
    rounded_rect_path(cr, x + 1, y + 3, 36, 36, 9);
    set_colour(cr, Rgb{0, 0, 0}, 0.28);
    cairo_fill(cr);
    rounded_rect_path(cr, x, y, 36, 36, 9);
    set_colour(cr, rgb_hex(colours[i]));
    cairo_fill_preserve(cr);
    set_colour(cr, darken(rgb_hex(colours[i]), 0.35));
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    set_colour(cr, palette::white);
    text_centred(cr, signs[i], x + 18, y + 18);
  }
  return canvas;
}

// The splash panel: what the game is about, in three small steps.
CanvasPtr splash_panel() {
  CanvasPtr canvas = canvas_new(540, 280);
  cairo_t *cr = canvas->cr();
  draw_panel(cr, 0, 0, 540, 280, palette::cream, rgb_hex(0xF1C27D));
  set_colour(cr, palette::ink);
  select_font(cr, 24);
  text_centred(cr, "Maths puzzles for curious minds", 270, 36);

  const char *steps[] = {"Pick a puzzle", "Work out the answer", "Drop each piece"};
  const char *steps2[] = {"from the list", "to every problem", "on its space"};
  for (int i = 0; i < 3; ++i) {
    double cx = 95 + i * 175, top = 70;
    rounded_rect_path(cr, cx - 81, top, 162, 150, 12);
    set_colour(cr, palette::white);
    cairo_fill_preserve(cr);
    set_colour(cr, rgb_hex(0xE6D6B8));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // Step number.
    cairo_arc(cr, cx - 58, top + 20, 13, 0, 2 * M_PI);
    set_colour(cr, palette::orange);
    cairo_fill(cr);
    set_colour(cr, palette::white);
    select_font(cr, 16);
    text_centred(cr, std::to_string(i + 1), cx - 58, top + 20);
    // Little picture.
    if (i == 0) {
      const uint32_t c[] = {0x3B82D6, 0x5BBF4A, 0xE8505B};
      for (int r = 0; r < 3; ++r) {
        rounded_rect_path(cr, cx - 40, top + 28 + r * 22, 16, 16, 4);
        set_colour(cr, rgb_hex(c[r]));
        cairo_fill(cr);
        rounded_rect_path(cr, cx - 18, top + 33 + r * 22, 56, 7, 3.5);
        set_colour(cr, r == 1 ? palette::orange : rgb_hex(0xCFD6E2));
        cairo_fill(cr);
      }
    } else if (i == 1) {
      rounded_rect_path(cr, cx - 34, top + 26, 68, 66, 8);
      set_colour(cr, palette::blue);
      cairo_fill(cr);
      set_colour(cr, palette::white);
      select_font(cr, 22);
      text_centred(cr, "3 \u00D7 4", cx, top + 48);
      select_font(cr, 18);
      set_colour(cr, palette::yellow);
      text_centred(cr, "= 12", cx, top + 74);
    } else {
      rounded_rect_path(cr, cx - 44, top + 44, 88, 50, 4);
      set_colour(cr, rgb_hex(0xDDF0FB));
      cairo_fill_preserve(cr);
      set_colour(cr, palette::ink, 0.4);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      jigsaw_path(cr, cx - 14, top + 58, 26, 26, PieceEdges{0, 1, 0, 0});
      set_colour(cr, palette::ink, 0.25);
      cairo_fill(cr);
      jigsaw_path(cr, cx - 6, top + 22, 26, 26, PieceEdges{0, 1, 0, 0});
      set_colour(cr, palette::green);
      cairo_fill_preserve(cr);
      set_colour(cr, darken(palette::green, 0.35));
      cairo_stroke(cr);
      set_colour(cr, palette::white);
      select_font(cr, 13);
      text_centred(cr, "12", cx + 7, top + 35);
    }
    set_colour(cr, palette::ink);
    select_font(cr, 13.5);
    text_centred(cr, steps[i], cx, top + 118);
    select_font(cr, 12, FontWeight::book);
    text_centred(cr, steps2[i], cx, top + 136);
  }
  // The promise of a star.
  select_font(cr, 16);
  set_colour(cr, rgb_hex(0xC2410C));
  text_centred(cr, "Beat the clock to earn a Master's star!", 270, 248);
  return canvas;
}

CanvasPtr score_bar() {
  CanvasPtr canvas = canvas_new(410, 20);
  cairo_t *cr = canvas->cr();
  rounded_rect_path(cr, 0.5, 0.5, 409, 19, 6);
  cairo_pattern_t *grad = cairo_pattern_create_linear(0, 0, 0, 20);
  Rgb top = rgb_hex(0x6AA8EE), bottom = rgb_hex(0x3C7CCB);
  cairo_pattern_add_color_stop_rgb(grad, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(grad, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, grad);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(grad);
  set_colour(cr, rgb_hex(0xA9D0FA));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  return canvas;
}

// A plain text badge naming a tool Kalmio is built with.
CanvasPtr tool_badge(const std::string &name, Rgb accent) {
  CanvasPtr canvas = canvas_new(119, 40);
  cairo_t *cr = canvas->cr();
  rounded_rect_path(cr, 1, 3, 117, 36, 9);
  set_colour(cr, Rgb{0, 0, 0}, 0.25);
  cairo_fill(cr);
  rounded_rect_path(cr, 0.5, 0.5, 117, 36, 9);
  set_colour(cr, palette::cream);
  cairo_fill_preserve(cr);
  set_colour(cr, accent);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  set_colour(cr, palette::ink);
  select_font(cr, name.size() > 6 ? 15 : 18);
  text_centred(cr, name, 59, 19);
  return canvas;
}

CanvasPtr text_line(const std::string &text, Rgb colour, int height, double size) {
  Canvas probe(1, 1);
  select_font(probe.cr(), size);
  cairo_text_extents_t ext;
  cairo_text_extents(probe.cr(), text.c_str(), &ext);
  CanvasPtr canvas = canvas_new(int(std::ceil(ext.width)) + 4, height);
  select_font(canvas->cr(), size);
  set_colour(canvas->cr(), colour);
  text_centred(canvas->cr(), text, canvas->width() / 2.0, height / 2.0);
  return canvas;
}

void add_states(PictureSet &set, const std::string &prefix, const int files[3], const ButtonStyle &style,
                const std::string &label, int w, int h) {
  std::vector<CanvasPtr> states = draw_button_states(style, label, w, h);
  for (int s = 0; s < 3; ++s) set.add(numbered(prefix, files[s]), std::move(states[s]), EdgeRule::over(style.matte));
}

}  // namespace

void art_screens_generate(MemberSet &members, const DatagenOptions &options) {
  const ReleaseData release = release_read(options.data_dir);
  const Rgb column_matte = title_sky_at(450);
  const Rgb board_matte = palette::cream;
  const Rgb dim_matte = rgb_hex(0x1E2A40);

  // Title set, in file order; 002 to 023 are the puzzles' icons and previews.
  PictureSet title("title");
  title.add("title/001.xpm", title_background(), EdgeRule::hard());
  struct ColumnButton {
    const char *label;
    uint32_t colour;
    uint32_t text;
  };
  const ColumnButton column[6] = {{"Study", 0x1FA39A, 0xFFFFFF}, {"Play", 0x4FAE3E, 0xFFFFFF},
                                  {"Scores", 0x8C6BD6, 0xFFFFFF}, {"Name", 0xF07F2E, 0xFFFFFF},
                                  {"Help", 0xFFC93C, 0x27324A},   {"Exit", 0xE8505B, 0xFFFFFF}};
  std::vector<std::vector<CanvasPtr>> column_states;
  for (const ColumnButton &b : column)
    column_states.push_back(
        draw_button_states({rgb_hex(b.colour), rgb_hex(b.text), column_matte}, b.label, 150, 36));
  for (int s = 0; s < 3; ++s)
    for (int b = 0; b < 6; ++b)
      title.add(numbered("title/", 24 + s * 6 + b), std::move(column_states[b][s]), EdgeRule::over(column_matte));
  title.add("title/042.xpm", heading(), EdgeRule::over(title_sky_at(50)));
  title.add("title/043.xpm", study_transition(), EdgeRule::hard());
  const int credits_files[3] = {44, 45, 46};
  add_states(title, "title/", credits_files, {rgb_hex(0xE26A9B), palette::white, column_matte}, "Credits", 150, 36);
  title.add("title/047.xpm", master_star(17), EdgeRule::over(title_sky_at(300)));
  // The Quit button is shown on the blue title and on the light play and
  // study screens: its edges are cut hard rather than blended with either.
  std::vector<CanvasPtr> quit = draw_button_states({palette::red, palette::white, palette::red}, "Quit", 74, 28);
  for (int s = 0; s < 3; ++s) title.add(numbered("title/", 48 + s), std::move(quit[s]), EdgeRule::hard());
  title.add("title/051.xpm", title_footer(), EdgeRule::over(title_sky_at(570)));
  for (int n = 52; n <= 54; ++n) title.add(numbered("title/", n), tiny(), EdgeRule::hard());
  title.add("title/055.xpm", lettering("Arithmetic puzzles", 15, rgb_hex(0xFFE9A8), rgb_hex(0x1D3F78), 3, 20),
            EdgeRule::over(title_sky_at(107)));
  title.emit(members, options);

  PictureSet splash("splash");
  splash.add("splash/001.xpm", tiny(), EdgeRule::hard());
  splash.add("splash/002.xpm",
             text_line("A maths puzzle game by " + release.first_name, rgb_hex(0xDCE8F7), 18, 13),
             EdgeRule::over(title_sky_at(585)));
  splash.add("splash/003.xpm", tiny(), EdgeRule::hard());
  const Rgb splash_matte = title_sky_at(470);
  const int splash_quit[3] = {4, 5, 6}, splash_continue[3] = {7, 8, 9}, splash_leave[3] = {11, 12, 13};
  add_states(splash, "splash/", splash_quit, {palette::red, palette::white, splash_matte}, "Quit", 136, 31);
  add_states(splash, "splash/", splash_continue, {rgb_hex(0x4FAE3E), palette::white, splash_matte}, "Continue", 136,
             31);
  splash.add("splash/010.xpm", splash_panel(), EdgeRule::over(title_sky_at(280)));
  add_states(splash, "splash/", splash_leave, {rgb_hex(0xF07F2E), palette::white, splash_matte}, "Leave", 136, 31);
  splash.emit(members, options);

  PictureSet study("study");
  const int back[3] = {1, 2, 3}, help[3] = {4, 5, 6}, clear[3] = {7, 8, 9}, fill[3] = {10, 11, 12};
  add_states(study, "study/", back, {palette::blue, palette::white, board_matte}, "Back", 130, 34);
  add_states(study, "study/", help, {palette::yellow, palette::ink, board_matte}, "Help", 130, 34);
  add_states(study, "study/", clear, {rgb_hex(0xF07F2E), palette::white, board_matte}, "Clear", 130, 34);
  add_states(study, "study/", fill, {palette::teal, palette::white, board_matte}, "Fill", 130, 34);
  study.emit(members, options);

  PictureSet dialog("dialog");
  const int yes[3] = {1, 2, 3}, no[3] = {4, 5, 6}, ok[3] = {7, 8, 9};
  // Both questions ask about leaving: Yes leaves (red, a warning), No stays (green).
  add_states(dialog, "dialog/", yes, {palette::red, palette::white, dim_matte}, "Yes", 100, 34);
  add_states(dialog, "dialog/", no, {rgb_hex(0x4FAE3E), palette::white, dim_matte}, "No", 100, 34);
  add_states(dialog, "dialog/", ok, {palette::blue, palette::white, dim_matte}, "OK", 100, 34);
  dialog.add("dialog/010.xpm", master_star(64), EdgeRule::over(dim_matte));
  dialog.emit(members, options);

  PictureSet score("score");
  score.add("score/001.xpm", score_bar(), EdgeRule::over(title_sky_at(300)));
  score.emit(members, options);

  PictureSet credits("credits", 2);
  const Rgb credits_matte = title_sky_at(575);
  credits.add("credits/001.xpm", text_line("Thank you for playing!", palette::yellow, 12, 11), EdgeRule::over(credits_matte));
  credits.add("credits/002.xpm", text_line("Every picture and sound is made in code", rgb_hex(0xDCE8F7), 12, 10),
              EdgeRule::over(credits_matte));
  credits.add("credits/003.xpm", tool_badge("C++", palette::blue), EdgeRule::over(title_sky_at(530)));
  credits.add("credits/004.xpm", tool_badge("SDL", palette::green), EdgeRule::over(title_sky_at(530)));
  credits.add("credits/005.xpm", tool_badge("Ogg Vorbis", palette::orange), EdgeRule::over(title_sky_at(530)));
  credits.add("credits/006.xpm", tool_badge("cairo", palette::purple), EdgeRule::over(title_sky_at(530)));
  credits.add("credits/007.xpm", text_line("\u00A9 " + release.first_name, rgb_hex(0xDCE8F7), 12, 10),
              EdgeRule::over(credits_matte));
  credits.emit(members, options);

  PictureSet background("background");
  background.add("bg/001.xpm", board_background(), EdgeRule::hard());
  background.emit(members, options);
}

void art_release_generate(MemberSet &members, const DatagenOptions &options) {
  const ReleaseData release = release_read(options.data_dir);
  members.add_text("txt/version.txt", release.version);
  members.add_text("txt/credits.txt", release.first_name + "\n" + release.second_name);
}
