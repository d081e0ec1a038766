// Mock-ups of the screens for people to look at before (or beside) the
// running game: the archive's own pictures and glyphs put where the screens
// put them, text laid out as the game lays it out. Written only with the
// contact sheets; a picture the archive does not hold yet (a puzzle's icon or
// preview) shows as a grey box of a guessed size.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>

#include "game/images/font.h"
#include "game/screens/study.h"
#include "tools/datagen/art/art.h"
#include "tools/datagen/art/kit.h"

namespace {

// A decoded picture: w by h pixels of 0xRRGGBB stored row by row, so pixel (x, y) is px[y * w +
// x]. Pixels equal to COLOR_KEY_HEX count as transparent.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  // Counts the empty rows above the first drawn pixel. A wholly transparent picture gives 0, not
  // h.
  int top_blank() const {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (px[size_t(y) * w + x] != COLOR_KEY_HEX) return y;
    return 0;
  }
};

// Reads the XPM subset the generator writes.
std::optional<Picture> decode(const std::vector<uint8_t> &data) {
  // strings collects the quoted parts in file order: one header, then the colour lines, then one
  // string per pixel row. Text outside quotes is dropped.
  std::vector<std::string> strings;
  std::string cur;
  bool in = false;
  for (uint8_t c : data) {
    if (c == '"') {
      if (in) strings.push_back(cur);
      cur.clear();
      in = !in;
    } else if (in) {
      cur += char(c);
    }
  }
  if (strings.empty()) return std::nullopt;
  Picture p;
  int colours = 0, cpp = 0;
  // The header holds width, height, number of colours and characters per pixel, in that order.
  if (std::sscanf(strings[0].c_str(), "%d %d %d %d", &p.w, &p.h, &colours, &cpp) != 4) return std::nullopt;
  // The count must match exactly, because the loops below index strings by these numbers without
  // checking again.
  if (int(strings.size()) != 1 + colours + p.h) return std::nullopt;
  std::map<std::string, uint32_t> table;
  for (int i = 0; i < colours; ++i) {
    const std::string &line = strings[1 + i];
    // The search starts after the pixel key, since the key itself may contain spaces or a 'c'.
    // With cpp 2, "ab c #FF8000" gives key "ab" and, four characters past the match, the value
    // 0xFF8000.
    table[line.substr(0, cpp)] = uint32_t(std::stoul(line.substr(line.find(" c #", cpp) + 4), nullptr, 16));
  }
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) p.px.push_back(table[strings[1 + colours + y].substr(size_t(x) * cpp, cpp)]);
  return p;
}

// An 800x600 canvas in memory on which the mock-ups are painted. It keeps pointers into the member
// set it was built from, so that set must outlive it.
class Screen {
 public:
  explicit Screen(const MemberSet &members) : px_(800 * 600, 0) {
    // Pictures are filed without their four-character "xpm/" prefix, so callers ask for
    // "title/001.xpm". Nothing is decoded yet; pic does that on first use.
    for (const Member &m : members.members)
      if (m.name.rfind("xpm/", 0) == 0) raw_[m.name.substr(4)] = &m.data;
  }

  // Returns null when the picture is missing or cannot be decoded. Failures are cached too, so a
  // name is decoded at most once. The pointer stays valid as other pictures load, because map
  // entries do not move.
  const Picture *pic(const std::string &name) {
    auto found = cache_.find(name);
    if (found != cache_.end()) return found->second ? &*found->second : nullptr;
    auto raw = raw_.find(name);
    std::optional<Picture> p;
    if (raw != raw_.end()) p = decode(*raw->second);
    return (cache_[name] = p) ? &*cache_[name] : nullptr;
  }
  // A picture, or a grey stand-in of the given size when it is missing.
  Picture pic_or(const std::string &name, int w, int h) {
    if (const Picture *p = pic(name)) return *p;
    Picture stand_in{w, h, std::vector<uint32_t>(size_t(w) * h, 0x9AA3AF)};
    return stand_in;
  }

  // Copies the opaque pixels to (x, y). The clip rectangle cx, cy, cw, ch is in screen
  // coordinates, not picture coordinates, and whatever falls off the canvas is dropped.
  void draw(const Picture &p, int x, int y, int cx = 0, int cy = 0, int cw = 800, int ch = 600) {
    for (int j = 0; j < p.h; ++j)
      for (int i = 0; i < p.w; ++i) {
        int sx = x + i, sy = y + j;
        uint32_t v = p.px[size_t(j) * p.w + i];
        if (v == COLOR_KEY_HEX || sx < cx || sy < cy || sx >= cx + cw || sy >= cy + ch) continue;
        if (sx >= 0 && sy >= 0 && sx < 800 && sy < 600) px_[size_t(sy) * 800 + sx] = v;
      }
  }
  void draw(const std::string &name, int x, int y) {
    if (const Picture *p = pic(name)) draw(*p, x, y);
  }
  // The effect draw the game uses for flares and burns: half strength, twice.
  void draw_blended(const Picture &p, int x, int y) {
    // The mask clears the bit that the shift carries in from the neighbouring channel. Halving
    // before adding keeps a channel from overflowing into the next.
    auto avg = [](uint32_t a, uint32_t b) { return ((a >> 1) & 0x7F7F7F) + ((b >> 1) & 0x7F7F7F); };
    for (int j = 0; j < p.h; ++j)
      for (int i = 0; i < p.w; ++i) {
        int sx = x + i, sy = y + j;
        uint32_t v = p.px[size_t(j) * p.w + i];
        if (v == COLOR_KEY_HEX || sx < 0 || sy < 0 || sx >= 800 || sy >= 600) continue;
        uint32_t &d = px_[size_t(sy) * 800 + sx];
        // Two averages leave about a quarter of the background and three quarters of the picture.
        // For a channel, 0x00 under 0xFF becomes 0x7F and then 0xBE.
        d = avg(avg(d, v), v);
      }
  }
  // Halves the brightness of what is already painted, so it must run before the dialog's own text
  // and buttons are drawn.
  void dim() {
    for (uint32_t &v : px_) v = (v >> 1) & 0x7F7F7F;
  }

  struct Size {
    int w, h, t;
  };
  // Finds the width of the widest line and the total height. Each glyph advances by its width plus
  // a one-pixel gap, the last one included, just as text and wrap count it, and characters without
  // a glyph take no room.
  Size measure(const std::string &text) {
    int line = 0;
    Size s{0, 0, 0};
    for (char c : text) {
      if (c == '\n') {
        s.h += FONT_LINE_HEIGHT;
        line = 0;
        continue;
      }
      const Picture *g = glyph(c);
      if (!g) continue;
      line += g->w + 1;
      s.w = std::max(s.w, line);
      s.t = std::max(s.t, g->top_blank());
      s.h = std::max(s.h, g->h);
    }
    return s;
  }
  // Here y is the bottom of the last line, so extra lines grow upwards. With centre set, x is
  // ignored and the block is centred on the screen, its lines sharing one left edge.
  void text(const std::string &text, int x, int y, uint32_t colour, bool centre = false) {
    if (centre) x = (800 - measure(text).w) / 2;
    // Starts at the height of all the following lines and loses one line height at each newline,
    // reaching 0 on the last line.
    int offset = FONT_LINE_HEIGHT * int(std::count(text.begin(), text.end(), '\n'));
    int pen = x;
    for (char c : text) {
      if (c == '\n') {
        offset -= FONT_LINE_HEIGHT;
        pen = x;
        continue;
      }
      const Picture *g = glyph(c);
      if (!g) continue;
      Picture tinted = *g;
      for (uint32_t &v : tinted.px) {
        // Transparent pixels must keep the exact key value, or draw would no longer recognise and
        // skip them.
        if (v == COLOR_KEY_HEX) continue;
        uint32_t out = 0;
        // Scales blue, green and red in turn by the text colour: white in the glyph becomes the
        // colour itself, and 0x80 under 0xFA becomes 128 * 250 / 255 = 125.
        for (int shift = 0; shift <= 16; shift += 8)
          out |= (((v >> shift) & 0xFF) * ((colour >> shift) & 0xFF) / 255) << shift;
        v = out;
      }
      // Lines glyphs up by their bottom edge, then moves each one down by its own blank top rows.
      draw(tinted, pen, y + g->top_blank() - g->h - offset);
      pen += g->w + 1;
    }
  }
  // Breaks lines in place by turning spaces into newlines, so the length of the text does not
  // change. s is the width of the current line and a its width up to and including the last space.
  void wrap(std::string &text, int max_width) {
    int s = 0, a = 0;
    long space = -1;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') {
        s = 0;
        continue;
      }
      if (const Picture *g = glyph(text[i])) s += g->w + 1;
      if (text[i] == ' ') {
        space = long(i);
        a = s;
      }
      if (s > max_width) {
        // The part after the space moves to the new line and keeps its width: with a limit of 100,
        // s = 105 and a = 60, the new line starts at 45.
        s -= a;
        if (space >= 0) text[size_t(space)] = '\n';
        space = -1;
      }
    }
  }

  // As a 16-bit screen shows it: every channel cut to 5, 6 and 5 bits and
  // read back the way the display unpacks it.
  void write_16bit(const std::string &path) {
    // The cut is made on the canvas itself because write reads from there; the saved copy is put
    // back afterwards so that later drawing keeps full colour.
    std::vector<uint32_t> keep = px_;
    for (uint32_t &v : px_) {
      uint32_t r = (v >> 19) & 0x1F, g = (v >> 10) & 0x3F, b = (v >> 3) & 0x1F;
      // Repeating the top bits in the low ones makes full strength come back as 0xFF. A red of
      // 0x9A is cut to 0x13 and returns as 0x9C.
      v = (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
    }
    write(path);
    px_ = keep;
  }
  void write(const std::string &path) {
    Canvas out(800, 600);
    // Cairo needs a flush before its pixels are touched directly and a mark_dirty afterwards. Rows
    // are found by the stride, which can be wider than 800 pixels, and the alpha byte is forced to
    // opaque.
    cairo_surface_flush(out.surface());
    unsigned char *data = cairo_image_surface_get_data(out.surface());
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x)
        reinterpret_cast<uint32_t *>(data + y * cairo_image_surface_get_stride(out.surface()))[x] =
            0xFF000000u | px_[size_t(y) * 800 + x];
    cairo_surface_mark_dirty(out.surface());
    canvas_write_png(out, path);
  }

 private:
  // Punctuation goes by a file name from the table, letters and digits by the character itself, so
  // upper and lower case are separate pictures. Other characters give null and are skipped by the
  // callers.
  const Picture *glyph(char c) {
    static const std::map<char, std::string> named = {
        {' ', "space"},      {'!', "exclamation"}, {'"', "quote"},    {'$', "dollarsign"},  {'%', "percent"},
        {'\'', "apostrophe"}, {'(', "lparen"},     {')', "rparen"},   {'*', "asterisk"},    {',', "comma"},
        {'-', "dash"},       {'.', "period"},      {'/', "slash"},    {':', "colon"},       {';', "semicolon"},
        {'<', "lessthan"},   {'=', "kalmio"},      {'+', "plus"},     {'>', "greaterthan"}, {'?', "question"},
        {'@', "copy"},       {'[', "lbracket"},    {'\\', "backslash"}, {']', "rbracket"},  {'_', "underscore"}};
    // The cast matters: isalnum is undefined for negative values, which a plain char can hold.
    auto n = named.find(c);
    if (n != named.end()) return pic("font/normal/" + n->second + ".xpm");
    if (std::isalnum(static_cast<unsigned char>(c))) return pic("font/normal/" + std::string(1, c) + ".xpm");
    return nullptr;
  }

  std::vector<uint32_t> px_;
  std::map<std::string, const std::vector<uint8_t> *> raw_;
  std::map<std::string, std::optional<Picture>> cache_;
};

// Pads the number to three digits: num("title/", 11) gives "title/011.xpm".
std::string num(const std::string &prefix, int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.3i.xpm", n);
  return prefix + buf;
}

// Maps a list row to a puzzle number. Names, icons (2 + puzzle), previews (13 + puzzle) and
// mastered bits all go by puzzle number: row 3 is puzzle 9, "Adding Money", with icon 011 and
// preview 022.
const int LIST_ORDER[11] = {0, 10, 2, 9, 1, 3, 4, 5, 6, 7, 8};
const char *PUZZLE_NAMES[11] = {"Counting by 1's - 5's", "Multiplication 1 - 5", "Counting by 6's - 10's",
                                "Multiplication 6 - 10", "Division by 1 - 5",   "Division by 6 - 10",
                                "Consumer Math",         "Simplifying Fractions", "Factors",
                                "Adding Money",          "Time"};
constexpr uint32_t GREY = 0xEBEBEB;

// The title's background, heading and list; the splash shows the list's icons only.
void title_list(Screen &s, int selected, uint32_t mastered, bool names = true) {
  s.draw("title/001.xpm", 0, 0);
  for (int r = 0; r < 11; ++r) s.draw(s.pic_or(num("title/", 2 + LIST_ORDER[r]), 32, 32), 30, 130 + 35 * r);
  const Picture *heading = s.pic("title/042.xpm");
  s.draw(*heading, 30, 14);
  for (int r = 0; r < 11; ++r) {
    if (names) s.text(PUZZLE_NAMES[LIST_ORDER[r]], 70, 148 + 35 * r, r == selected ? 0xFAFA40 : GREY);
    // The shift binds tighter than the &, so this tests the bit of the row's puzzle, not of the
    // row.
    if (mastered >> LIST_ORDER[r] & 1) s.draw("title/047.xpm", 22, 135 + 35 * r);
  }
}

void mock_title(Screen &s, const std::string &dir) {
  const int selected = 3;
  // Bits 0 and 9 are puzzles 0 and 9, which puts the stars on rows 0 and 3, the second being the
  // selected row.
  title_list(s, selected, 1u << 0 | 1u << 9);
  const Picture footer = *s.pic("title/051.xpm");
  s.draw(footer, (800 - footer.w) / 2, 595 - footer.h);
  const Picture *heading = s.pic("title/042.xpm");
  const Picture sub = *s.pic("title/055.xpm");
  s.draw(sub, 30 + heading->w / 2 - sub.w / 2, 97);
  Picture preview = s.pic_or(num("title/", 13 + LIST_ORDER[selected]), 320, 240);
  // Centres the preview on y = 192, so a 240-pixel one starts at 72 and the name above it ends at
  // 62.
  int py = 192 - preview.h / 2;
  s.draw(preview, 400, py);
  const char *name = PUZZLE_NAMES[LIST_ORDER[selected]];
  s.text(name, 400 + preview.w / 2 - s.measure(name).w / 2, py - 10, GREY);
  const Picture name_btn = *s.pic("title/027.xpm");
  const int w = name_btn.w, h = name_btn.h;
  s.draw("title/048.xpm", 310, 121);
  // The column is stacked up from y = 595 with 5-pixel gaps: button n from the bottom starts at
  // 600 - 5n - n * h, which for a height of 36 gives 559, 518, 477 and so on. Files run by state,
  // six to a state: 27 is Name at rest and 33 the same button hovered.
  s.draw("title/044.xpm", 795 - w, 585 - 3 * h);
  s.draw("title/033.xpm", 795 - w, 580 - 4 * h);  // Name, hovered
  s.draw("title/028.xpm", 795 - w, 590 - 2 * h);
  s.draw("title/029.xpm", 795 - w, 595 - h);
  s.draw("title/025.xpm", 795 - w, 570 - 6 * h);
  s.draw("title/024.xpm", 795 - w, 565 - 7 * h);
  s.draw("title/038.xpm", 795 - w + 1, 575 - 5 * h + 1);  // Scores, pressed
  s.text("Anonymous", 15, 582, 0xFFFF00);
  s.draw("control/mouse/001/001.xpm", 700, 420);
  s.write(dir + "/mock_title.png");
  s.write_16bit(dir + "/mock_title_16bit.png");
}

void mock_splash(Screen &s, const std::string &dir) {
  // No row equals -1, so nothing is highlighted.
  title_list(s, -1, 0, false);
  const Picture footer = *s.pic("splash/002.xpm");
  s.draw(footer, (800 - footer.w) / 2, 595 - footer.h);
  s.draw("splash/010.xpm", 234, 145);
  s.draw("splash/004.xpm", 659, 444);
  // The second of the button's three pictures, its hovered state, to agree with the pointer drawn
  // over it below.
  s.draw("splash/008.xpm", 659, 480);
  s.draw("control/mouse/001/001.xpm", 720, 490);
  s.write(dir + "/mock_splash.png");
}

void mock_credits(Screen &s, const std::string &dir, const ReleaseData &release) {
  s.draw("title/001.xpm", 0, 0);
  const Picture heading = *s.pic("title/042.xpm");
  const int x = (800 - heading.w) / 2, y = 100;
  s.draw(heading, x, y);
  // Captions end 40 pixels right of the heading and names begin 40 pixels left of it; a heading
  // 326 wide gives 603 and 197.
  const int right = x + heading.w + 40, left = x - 40;
  struct Row {
    int y;
    const char *caption;
    const std::string *name;
    uint32_t colour;
  };
  // A null name marks a row that shows its caption alone.
  const Row rows[] = {{260, "Concept / Design", &release.first_name, 0xFFE000},
                      {280, "Art", nullptr, 0},
                      {320, "Programming", &release.second_name, 0xFFF040},
                      {340, "Sound", nullptr, 0},
                      {360, "Art", nullptr, 0}};
  for (const Row &r : rows) {
    s.text(r.caption, right - s.measure(r.caption).w, r.y, GREY);
    if (r.name) s.text(*r.name, left, r.y, r.colour);
  }
  s.text("Version " + release.version, 0, 194, GREY, true);
  const Picture p7 = *s.pic("credits/007.xpm"), p2 = *s.pic("credits/002.xpm"), p1 = *s.pic("credits/001.xpm");
  int top7 = 597 - p7.h, top2 = top7 - 5 - p2.h, top1 = top2 - 5 - p1.h;
  s.draw(p7, (800 - p7.w) / 2, top7);
  s.draw(p2, (800 - p2.w) / 2, top2);
  s.draw(p1, (800 - p1.w) / 2, top1);
  // Centres the badges: four of 119 pixels with three gaps of 10 make 506, and (800 - 506) / 2 =
  // 147.
  int bx = 147;
  for (int n = 3; n <= 6; ++n) {
    const Picture b = *s.pic(num("credits/", n));
    s.draw(b, bx, 550 - b.h);
    bx += b.w + 10;
  }
  s.text("Developed using", 0, 543 - s.pic("credits/006.xpm")->h, 0xFFFFFF, true);
  s.write(dir + "/mock_credits.png");
}

void mock_score(Screen &s, const std::string &dir) {
  s.draw("title/001.xpm", 0, 0);
  const int p = 9;
  Picture preview = s.pic_or(num("title/", 13 + p), 320, 240);
  int cy = (600 - preview.h) / 2;
  s.draw(preview, 10, cy - 40);
  s.text(PUZZLE_NAMES[p], 10 + preview.w / 2 - s.measure(PUZZLE_NAMES[p]).w / 2, cy + preview.h - 20, 0xC8C8C8);
  const char *labels[] = {"Score Log", "1st Place", "2nd Place", "3rd Place", "Master Time"};
  const int label_y[] = {30, 60, 80, 100, 120};
  for (int i = 0; i < 5; ++i) s.text(labels[i], 375, label_y[i], 0xC8C8C8);
  // The bars go down before the names and times, which must lie on top. The clip shows the left
  // 260 pixels of the bar here and its full 410 below.
  s.draw(*s.pic("score/001.xpm"), 520, 65, 520, 65, 260, 20);  // first sweep, over 2nd place
  s.draw(*s.pic("score/001.xpm"), 370, 235, 370, 235, 410, 20);  // second sweep, over a log row
  const char *names[] = {"Anonymous", "Sam", "Alex"};
  const char *times[] = {"1:42", "2:05", "3:30"};
  for (int k = 0; k < 3; ++k) {
    s.text(names[k], 520, 60 + 20 * k, 0xE6BE00);
    // Right-aligned, so times of different widths end at the same x.
    s.text(times[k], 792 - s.measure(times[k]).w, 60 + 20 * k, 0xFFFFFF);
  }
  s.text("1:30", 792 - s.measure("1:30").w, 120, 0xFFFFFF);
  for (int j = 0; j < 20; ++j) {
    int y = 175 + 20 * j;
    char date[32];
    // The day counts down from 15 to 1 and then starts again, so it stays valid through all 20
    // rows.
    std::snprintf(date, sizeof date, "2026-12-%.2i", 15 - j % 15);
    s.text(date, 375, y, 0xC8C8C8);
    s.text(names[j % 3], 520, y, 0xE6BE00);
    s.text(times[j % 3], 792 - s.measure(times[j % 3]).w, y, 0xFFFFFF);
  }
  s.write(dir + "/mock_score.png");
}

void mock_dialogs(Screen &s, const std::string &dir) {
  title_list(s, 3, 0);
  s.dim();
  s.text("Congratulations", 0, 276, 0xFFFFFF, true);
  s.text("You have completed the Adding Money puzzle.", 0, 310, 0xFFFF00, true);
  s.text("You have achieved a Master's score!", 0, 334, 0xFFFF00, true);
  const Picture yes = *s.pic("dialog/001.xpm");
  s.draw("dialog/007.xpm", (800 - yes.w) / 2, 364);
  // Fixed multipliers scatter the pieces the same way on each run: i = 1 takes picture 8 at (171,
  // 117). The remainders keep pictures within 1 to 60, x within 40 to 759 and y within 20 to 559.
  for (int i = 0; i < 24; ++i) s.draw(num("field/confetti/", 1 + (i * 7) % 60), 40 + (i * 131) % 720, 20 + (i * 97) % 540);
  s.write(dir + "/mock_dialog_completion.png");

  // The background is painted afresh for each dialog; otherwise the last dialog would show through
  // and dim would darken it again.
  title_list(s, 3, 0);
  s.dim();
  s.text("Exit program?", 0, 276, 0xFFFFFF, true);
  // Centres the pair with its 10-pixel gap: buttons 100 wide start at 295 and 405.
  int x = (800 - (2 * yes.w + 10)) / 2;
  s.draw("dialog/002.xpm", x, 290);
  s.draw("dialog/004.xpm", x + yes.w + 10, 290);
  s.write(dir + "/mock_dialog_exit.png");

  title_list(s, 3, 0);
  s.dim();
  s.text("Enter your name", 0, 276, 0xFFFFFF, true);
  s.text("Anonymous", 0, 314, 0xFFFF00, true);
  s.draw("dialog/007.xpm", (800 - yes.w) / 2, 330);
  s.write(dir + "/mock_dialog_name.png");
}

void mock_study(Screen &s, const std::string &dir) {
  s.draw("bg/001.xpm", 0, 0);
  std::string text =
      "Money is counted from the biggest coins down. Add the quarters first, then the dimes, nickels and "
      "pennies, and write the total in cents: two quarters and a dime make 60 cents.";
  // Wrapping has to come before measuring, as the newlines decide the width of the block.
  s.wrap(text, STUDY_TEXT_WIDTH);
  s.text(text, STUDY_TEXT_LEFT + (STUDY_TEXT_WIDTH - s.measure(text).w) / 2, 595, 0x000080);
  const Picture back = *s.pic("study/001.xpm");
  const int w = back.w, h = back.h;
  s.draw("study/001.xpm", 795 - w, 595 - h);
  s.draw("study/005.xpm", 795 - w, 590 - 2 * h);
  s.draw("study/007.xpm", 795 - w, 585 - 3 * h);
  s.draw("study/010.xpm", 795 - w, 580 - 4 * h);
  s.draw("title/048.xpm", 5, 595 - s.pic("title/048.xpm")->h);
  // Effects over a stand-in piece: a burn and a flare at full size.
  Picture piece{44, 34, std::vector<uint32_t>(44 * 34, 0x5BBF4A)};
  s.draw(piece, 200, 200);
  s.draw(piece, 300, 200);
  const Picture burn = *s.pic("field/burn/small/004.xpm");
  // (222, 217) is the middle of the 44x34 piece at (200, 200), and the flare below uses the second
  // piece's middle in the same way.
  s.draw_blended(burn, 222 - burn.w / 2, 217 - burn.h / 2);
  const Picture flare = *s.pic("field/flare/005.xpm");
  s.draw_blended(flare, 322 - flare.w / 2, 217 - flare.h / 2);
  s.draw("control/mouse/002/001.xpm", 420, 210);
  s.draw("control/mouse/003/001.xpm", 460, 210);
  s.write(dir + "/mock_study.png");
  s.write_16bit(dir + "/mock_study_16bit.png");
}

}  // namespace

// Run this after the other art is in members, as the screens take their pictures from there. With
// no sheets directory set it does nothing.
void art_mockups_generate(MemberSet &members, const DatagenOptions &options) {
  if (options.sheets_dir.empty()) return;
  std::filesystem::create_directories(options.sheets_dir);
  const ReleaseData release = release_read(options.data_dir);
  // One canvas serves all the screens, so pictures are decoded once. Each mock-up begins with a
  // full-screen background that covers the one before.
  Screen screen(members);
  mock_title(screen, options.sheets_dir);
  mock_splash(screen, options.sheets_dir);
  mock_credits(screen, options.sheets_dir, release);
  mock_score(screen, options.sheets_dir);
  mock_dialogs(screen, options.sheets_dir);
  mock_study(screen, options.sheets_dir);
}
