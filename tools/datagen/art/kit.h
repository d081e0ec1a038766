// The art producers' common kit: picture sets that become archive members and
// contact sheets, colour arithmetic, the button family look, panels, jigsaw
// shapes and the 16-bit-friendly dithering of large gradients.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tools/datagen/members.h"
#include "tools/datagen/paint.h"

using CanvasPtr = std::unique_ptr<Canvas>;

inline CanvasPtr canvas_new(int width, int height) { return std::make_unique<Canvas>(width, height); }

// A named group of pictures (one contact sheet). Members are added to the
// archive in the order the pictures were added.
class PictureSet {
 public:
  // zoom: how many sheet pixels show one picture pixel (small pictures).
  explicit PictureSet(std::string sheet_name, int zoom = 1) : sheet_name_(std::move(sheet_name)), zoom_(zoom) {}

  // member: the name inside the archive's xpm folder, e.g. "title/001.xpm".
  void add(std::string member, CanvasPtr canvas, EdgeRule edges);
  // Adds every picture as "xpm/<member>" and, when options ask for sheets,
  // writes <sheets_dir>/<sheet_name>.png.
  void emit(MemberSet &members, const DatagenOptions &options) const;

 private:
  struct Entry {
    std::string member;
    CanvasPtr canvas;
    EdgeRule edges;
  };
  std::string sheet_name_;
  int zoom_;
  std::vector<Entry> entries_;
};

// Colour arithmetic on the palette.
Rgb mix(Rgb a, Rgb b, double t);  // t = 0 gives a, 1 gives b
inline Rgb lighten(Rgb c, double t) { return mix(c, palette::white, t); }
inline Rgb darken(Rgb c, double t) { return mix(c, Rgb{0, 0, 0}, t); }

// The title background's deep daylight blue at a screen row: the colour
// every picture drawn over it blends its edges with.
Rgb title_sky_at(double y);

enum class ButtonState { normal, hover, pressed };

struct ButtonStyle {
  Rgb body;
  Rgb label = palette::white;
  Rgb matte;  // what the button is shown on
};

// One state picture of a labelled button of the house family: a rounded body
// with a light shadow; hover is lighter with a glowing rim, pressed darker and
// inset. The label is centred in bold lettering.
CanvasPtr draw_button(const ButtonStyle &style, const std::string &label, int width, int height, ButtonState state);
// The three states in order normal, hover, pressed.
std::vector<CanvasPtr> draw_button_states(const ButtonStyle &style, const std::string &label, int width, int height);

// A rounded panel with a border and a soft shadow below it, in (x, y, w, h).
void draw_panel(cairo_t *cr, double x, double y, double w, double h, Rgb fill, Rgb border);

// Path of a jigsaw piece body (x, y, w, h) with a round knob on the sides
// whose flag is +1 (out), a hole where it is -1, straight where 0.
struct PieceEdges {
  int top = 0, right = 0, bottom = 0, left = 0;
};
void jigsaw_path(cairo_t *cr, double x, double y, double w, double h, PieceEdges edges);

// Text with an outline of `outline_width` drawn first, then the fill.
void text_outlined(cairo_t *cr, const std::string &utf8, double cx, double cy, Rgb fill, Rgb outline,
                   double outline_width);

// Rounds every opaque pixel to the display's 5-6-5 colour grid through a 4x4
// ordered dither, so wide gradients show no bands on a 16-bit screen.
void dither_565(Canvas &canvas);

// Makes partly transparent pixels either transparent or opaque through a 4x4
// ordered dither of their coverage (scaled by `strength`): a soft fade that
// the keyed drawing can show without a colour key fringe.
void dither_alpha(Canvas &canvas, double strength = 1.0);

// Removes pixels with less than `min_alpha` coverage (0..255).
void drop_faint(Canvas &canvas, int min_alpha);

// Release data read from data/release: the version text and the two credited names.
struct ReleaseData {
  std::string version;
  std::string first_name;
  std::string second_name;
};
ReleaseData release_read(const std::string &data_dir);
