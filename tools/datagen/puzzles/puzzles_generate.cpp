// The eleven puzzles' folders, the title list icons and previews, and (when
// asked) contact sheets of each puzzle.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <stdexcept>

#include "tools/datagen/producers.h"
#include "tools/datagen/puzzles/puzzle_art.h"
#include "tools/datagen/puzzles/puzzle_compose.h"

namespace puzzles {

namespace {

// Draws every picture of each puzzle into the member set, then adds the title icons and previews.
// For each puzzle, generate_puzzle fills a PuzzlePictures with pictures decoded from the XPM text
// just stored, and compose_puzzle builds frames from them. The solved frame is shrunk into the
// preview, and with a sheets folder set the other frames go out as PNG files. The background is
// looked up among the members first, so whatever adds it has to run earlier.
std::string numbered(int n) {
  // Sixteen bytes hold even the longest int: 11 characters, ".xpm" and the closing zero. %03d is a
  // minimum width, so 7 gives "007.xpm" and 1000 is not cut.
  char name[16];
  std::snprintf(name, sizeof name, "%03d.xpm", n);
  return name;
}

// Adds a picture as a member and hands it back as the game will see it.
KeyedImage add_picture(MemberSet &members, const std::string &name, const Picture &pic) {
  // One string goes both to the archive and to the decoder, so anything the XPM form loses also
  // shows in the sheets and previews.
  std::string xpm = canvas_to_xpm(*pic.canvas, pic.edges);
  members.add_text(name, xpm);
  return keyed_from_xpm(xpm);
}

// draw gets indices from 0 while file names count from 1, so draw(0) becomes 001.xpm. It is called
// once per index, in order.
std::vector<KeyedImage> add_set(MemberSet &members, const std::string &prefix, int count,
                                const std::function<Picture(int)> &draw) {
  std::vector<KeyedImage> set;
  for (int i = 0; i < count; ++i) set.push_back(add_picture(members, prefix + numbered(i + 1), draw(i)));
  return set;
}

// The kind bits decide which optional pictures exist. Fields for the others stay as
// default-constructed, which compose_parts relies on when it skips pictures of zero width.
PuzzlePictures generate_puzzle(MemberSet &members, int p) {
  const PuzzleLayout &l = puzzle_layout(p);
  const PuzzleContent c = puzzle_content(p);
  const std::string dir = std::string("xpm/") + l.folder + "/";
  PuzzlePictures pics;
  pics.board = add_picture(members, dir + "board/base.xpm", draw_board(l, c));
  pics.body = add_picture(members, dir + "piece/base.xpm", draw_piece_body(l));
  pics.begin = add_picture(members, dir + "begin.xpm", draw_begin(l));
  if (l.kind & (KIND_DECK | KIND_KEYPAD)) pics.keys = add_set(members, dir + "input/keys/", 6, draw_key);
  if (l.kind & KIND_DECK) {
    if (l.kind & KIND_DECK_TEXT)
      pics.deck_symbols = add_set(members, dir + "deck/symbols/", l.deck_symbols,
                                  [&](int i) { return draw_deck_symbol(l, i); });
    pics.card = add_picture(members, dir + "deck/base.xpm", draw_card(l));
    // This picture and the next go to the archive only; pics keeps no copy, so nothing composed
    // from pics can show them.
    add_picture(members, dir + "deck/next.xpm", draw_card_next());
    add_picture(members, dir + "deck/over.xpm", draw_deck_empty(l));
  }
  if (l.kind & KIND_BOX) pics.box = add_picture(members, dir + "box/base.xpm", draw_box(l));
  if (l.kind & KIND_KEYPAD) {
    pics.keypad = add_picture(members, dir + "input/base.xpm", draw_keypad_base());
    pics.key_symbols = add_set(members, dir + "input/symbols/keys/", 12, draw_key_symbol);
    add_set(members, dir + "input/symbols/entered/", 10, draw_entered_digit);
  }
  // SETS and KINDS run in parallel: s picks the folder, the kind and the row in pics.fragments
  // together. For s = 2 and e = 3 the member is board/fragments/negative/004.xpm.
  const char *SETS[4] = {"piece/fragments/out/", "piece/fragments/in/", "board/fragments/negative/",
                         "board/fragments/positive/"};
  const FragmentSet KINDS[4] = {PIECE_OUT, PIECE_IN, BOARD_NEGATIVE, BOARD_POSITIVE};
  for (int s = 0; s < 4; ++s)
    for (int e = 0; e < 4; ++e)
      pics.fragments[s][e] = add_picture(members, dir + SETS[s] + numbered(e + 1), draw_fragment(l, KINDS[s], e));
  // All labels are drawn in one call, then moved out one by one. That works because add_set asks
  // for each index once; afterwards the vector holds only emptied pictures.
  std::vector<Picture> labels = draw_labels(l, c);
  pics.labels = add_set(members, dir + "board/symbols/", l.label_count,
                        [&](int i) { return std::move(labels[size_t(i)]); });
  // Worked out once from the whole content and passed to every symbol, so all pieces of a puzzle
  // share the same value.
  const double figures = piece_figures(l, c);
  pics.symbols = add_set(members, dir + "piece/symbols/", l.piece_count,
                         [&](int i) { return draw_piece_symbol(l, c.pieces[size_t(i)], figures); });
  pics.cells = add_set(members, dir + "board/pieces/", l.cell_count,
                       [&](int i) { return draw_cell(l, c.cells[size_t(i)]); });
  pics.console = add_set(members, dir + "console/", 6, draw_console);
  return pics;
}

// The result points at store, so store must outlive it. Without a member of exactly this name the
// result is null and store is untouched.
const KeyedImage *find_background(const MemberSet &members, KeyedImage &store) {
  for (const Member &m : members.members)
    if (m.name == "xpm/bg/001.xpm") {
      store = keyed_from_xpm(std::string(m.data.begin(), m.data.end()));
      return &store;
    }
  return nullptr;
}

// A miniature of the finished board on a small panel.
Picture draw_preview(const PuzzleLayout &l, const Frame &solved) {
  const int W = 240, H = 180;
  // Cuts the board out of a frame that must be 800 pixels wide with the board centred at its study
  // top. A board 600 wide starts at x = 100.
  int bx = (800 - l.board_w) / 2, by = l.top_study;
  cairo_surface_t *board = cairo_image_surface_create(CAIRO_FORMAT_RGB24, l.board_w, l.board_h);
  unsigned char *data = cairo_image_surface_get_data(board);
  int stride = cairo_image_surface_get_stride(board);
  for (int y = 0; y < l.board_h; ++y)
    for (int x = 0; x < l.board_w; ++x)
      reinterpret_cast<uint32_t *>(data + y * stride)[x] = solved.px[size_t(by + y) * 800 + bx + x];
  // The pixels were written behind cairo's back, so it must be told before it draws from this
  // surface.
  cairo_surface_mark_dirty(board);

  Picture pic{std::make_unique<Canvas>(W, H), EdgeRule::hard()};
  cairo_t *cr = pic.canvas->cr();
  set_colour(cr, colours::frame_edge);
  cairo_paint(cr);
  cairo_rectangle(cr, 2, 2, W - 4, H - 4);
  set_colour(cr, colours::screen);
  cairo_fill(cr);
  // The smaller ratio keeps the proportions and leaves at least 5 pixels on each side. A 460 by
  // 340 board gets 0.5 both ways and lands as 230 by 170 at (5, 5).
  double scale = std::min((W - 10.0) / l.board_w, (H - 10.0) / l.board_h);
  cairo_save(cr);
  cairo_translate(cr, (W - l.board_w * scale) / 2, (H - l.board_h * scale) / 2);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, board, 0, 0);
  // The filter belongs to the pattern that cairo_set_source_surface has just made, so it has to be
  // set after that call.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(board);
  return pic;
}

void write_frame_png(const Frame &f, const std::string &path) {
  Canvas canvas(f.w, f.h);
  cairo_surface_t *s = canvas.surface();
  // Pending drawing must reach memory before the pixels are touched directly; the mark_dirty after
  // the loop is the other half of that rule.
  cairo_surface_flush(s);
  unsigned char *data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < f.h; ++y)
    for (int x = 0; x < f.w; ++x) reinterpret_cast<uint32_t *>(data + y * stride)[x] = 0xFF000000u | f.px[size_t(y) * f.w + x];
  cairo_surface_mark_dirty(s);
  if (!canvas_write_png(canvas, path)) throw std::runtime_error("cannot write " + path);
}

// The frame as a 16-bit screen shows it: every channel cut to 5, 6 and 5 bits
// and widened again the way the display unpacks it.
Frame as_16bit(Frame f) {
  for (uint32_t &v : f.px) {
    // Copying the top bits into the freed low ones lets full white stay 255 (31 becomes 248 | 7).
    // As an example, 0x808890 turns into 0x848A94.
    uint32_t r = (v >> 19) & 0x1F, g = (v >> 10) & 0x3F, b = (v >> 3) & 0x1F;
    v = (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
  }
  return f;
}

// Every small picture of a puzzle side by side, for checking their sizes and edges.
Frame compose_parts(const PuzzlePictures &pics) {
  std::vector<const KeyedImage *> parts = {&pics.board};
  for (auto *set : {&pics.labels, &pics.cells, &pics.keys, &pics.key_symbols, &pics.deck_symbols, &pics.console})
    for (const KeyedImage &img : *set) parts.push_back(&img);
  for (const KeyedImage *img : {&pics.body, &pics.card, &pics.keypad, &pics.box, &pics.begin})
    if (img->w) parts.push_back(img);
  for (auto &set : pics.fragments)
    for (const KeyedImage &img : set) parts.push_back(&img);
  // Only the height is worked out here; the width is the one a new Frame comes with.
  Frame f;
  int x = 8, y = 8, row_h = 0, total = 8;
  for (const KeyedImage *img : parts) {  // first pass: height
    // Both passes must wrap by the same test, or the height would not fit the drawing. If the
    // first row is 262 high, total and later y both move from 8 to 278.
    if (x + img->w > 792) {
      x = 8;
      total += row_h + 8;
      row_h = 0;
    }
    x += img->w + 8;
    row_h = std::max(row_h, img->h);
  }
  f.h = total + row_h + 8;
  f.px.assign(size_t(f.w) * f.h, 0x808890);
  x = 8, y = 8, row_h = 0;
  for (const KeyedImage *img : parts) {
    if (x + img->w > 792) {
      x = 8;
      y += row_h + 8;
      row_h = 0;
    }
    blit(f, *img, x, y);
    x += img->w + 8;
    row_h = std::max(row_h, img->h);
  }
  return f;
}

}  // namespace

}  // namespace puzzles

void puzzles_generate(MemberSet &members, const DatagenOptions &options) {
  using namespace puzzles;
  namespace fs = std::filesystem;
  KeyedImage bg_store;
  // The background is decoded into bg_store, so the pointer stays good while members grows below.
  const KeyedImage *background = find_background(members, bg_store);
  if (!options.sheets_dir.empty()) fs::create_directories(options.sheets_dir);

  // Previews need each puzzle's pictures, but are held back so that the title members are added in
  // number order, icons first.
  std::vector<Picture> previews;
  for (int p = 0; p < PUZZLE_COUNT; ++p) {
    PuzzlePictures pics = generate_puzzle(members, p);
    Frame solved = compose_puzzle(p, pics, background, View::solved, true);
    previews.push_back(draw_preview(puzzle_layout(p), solved));
    if (!options.sheets_dir.empty()) {
      char prefix[64];
      std::snprintf(prefix, sizeof prefix, "/puzzle%02d_", p);
      std::string base = options.sheets_dir + prefix;
      write_frame_png(compose_puzzle(p, pics, background, View::empty_board, false), base + "1_board.png");
      Frame pieces = compose_loose_pieces(p, pics);
      write_frame_png(pieces, base + "2_pieces.png");
      write_frame_png(as_16bit(pieces), base + "2_pieces_16bit.png");
      write_frame_png(compose_puzzle(p, pics, background, View::solved, false), base + "3_solved.png");
      Frame play = compose_puzzle(p, pics, background, View::play, false);
      write_frame_png(play, base + "4_play.png");
      write_frame_png(as_16bit(play), base + "4_play_16bit.png");
      write_frame_png(compose_parts(pics), base + "5_parts.png");
    }
  }
  for (int p = 0; p < PUZZLE_COUNT; ++p) {
    Picture icon = draw_title_icon(p);
    // Icons take 002 to 012 and previews start at 013, which fits exactly eleven puzzles. With a
    // twelfth, its icon would take the first preview's name.
    members.add("xpm/title/" + numbered(2 + p), canvas_to_xpm_bytes(*icon.canvas, icon.edges));
  }
  for (int p = 0; p < PUZZLE_COUNT; ++p) {
    char n[32];
    std::snprintf(n, sizeof n, "xpm/title/%03d.xpm", 13 + p);
    members.add(n, canvas_to_xpm_bytes(*previews[size_t(p)].canvas, previews[size_t(p)].edges));
    if (!options.sheets_dir.empty()) {
      std::snprintf(n, sizeof n, "/title_preview%02d.png", p);
      canvas_write_png(*previews[size_t(p)].canvas, options.sheets_dir + n);
    }
  }
}
