// The bitmap font: loading every glyph file, measuring, wrapping, the
// commands text drawing queues, and the glyph executor's tinting and drawing.
#include "game/images/font.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/display/draw.h"
#include "game/images/image.h"
#include "tests/images/images_fixture.h"

namespace {

// Glyph pictures: white strokes with a grey edge pixel on key-coloured ground.
// Most glyphs are 5 x 12 with 2 blank rows on top; a few have chosen sizes.
struct GlyphShape {
  int width, height, top_blank;
};
GlyphShape shape_of(unsigned char c) {
  switch (c) {
    case 'A': return {10, 12, 2};
    case 'B': return {12, 14, 1};
    case 'C': return {4, 20, 3};
    case ' ': return {5, 12, 0};  // all transparent: top_blank counts as 0
    default: return {5, 12, 2};
  }
}

std::string glyph_xpm(unsigned char c) {
  const GlyphShape s = shape_of(c);
  std::vector<std::string> rows;
  for (int y = 0; y < s.height; ++y) {
    std::string row(s.width, 'k');
    if (c != ' ' && y >= s.top_blank) {
      row[0] = 'w';
      row[s.width - 1] = 'g';
    }
    rows.push_back(row);
  }
  return xpm_text(std::to_string(s.width) + " " + std::to_string(s.height) + " 3 1",
                  {"k c #EA008A", "w c #FFFFFF", "g c #808080"}, rows);
}

std::vector<Member> glyph_members(int leave_out = -1) {
  std::vector<Member> members;
  for (int c = 0; c < 256; ++c) {
    const char *file = font_glyph_file(static_cast<unsigned char>(c));
    if (file && c != leave_out) members.push_back(xpm_member(file, glyph_xpm(static_cast<unsigned char>(c))));
  }
  return members;
}

class FontTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_NE(archive_.archive, nullptr);
    ASSERT_TRUE(display_at_depth(GetParam()));
    ASSERT_EQ(draw_select_primitives(), 1);
    ASSERT_EQ(font_load(), 1);
  }
  void TearDown() override {
    font_free();
    render_queue_reset();
    dirty_rects_free();
    video_shutdown();
  }
  static std::vector<GlyphCommand> glyphs_queued() {
    std::vector<GlyphCommand> glyphs;
    for (const QueuedCommand &c : current_frame())
      if (c.kind == CMD_GLYPH) glyphs.push_back(c.as<GlyphCommand>());
    return glyphs;
  }
  static void execute_frame() {
    const CommandBuffer &buffer = render_queue.buffers[render_queue.current.load()];
    draw_execute_buffer(buffer.bytes, buffer.used);
  }
  // White at this depth, as it reads back.
  Rgb8 white() const { return GetParam() == 16 ? Rgb8{0xF8, 0xFC, 0xF8} : Rgb8{0xFF, 0xFF, 0xFF}; }

  ArchiveFixture archive_{glyph_members()};
};

TEST(FontFiles, NamesOfEveryGlyphAndCharactersWithout) {
  const struct {
    unsigned char c;
    const char *file;
  } cases[] = {
      {'A', "font/normal/A.xpm"},          {'z', "font/normal/z.xpm"},         {'0', "font/normal/0.xpm"},
      {' ', "font/normal/space.xpm"},      {'"', "font/normal/quote.xpm"},     {'=', "font/normal/kalmio.xpm"},
      {'@', "font/normal/copy.xpm"},       {'\\', "font/normal/backslash.xpm"}, {'_', "font/normal/underscore.xpm"},
      {'>', "font/normal/greaterthan.xpm"}, {'\'', "font/normal/apostrophe.xpm"}, {0xF7, "font/normal/divide.xpm"},
  };
  for (const auto &c : cases) EXPECT_STREQ(font_glyph_file(c.c), c.file) << c.c;
  for (int c : {'#', '&', '^', '`', '{', '|', '}', '~', '\n', '\0', '\x80', '\xff'})
    EXPECT_EQ(font_glyph_file(c), nullptr) << int(c);
  int count = 0;
  for (int c = 0; c < 256; ++c) count += font_glyph_file(static_cast<unsigned char>(c)) != nullptr;
  EXPECT_EQ(count, 26 + 26 + 10 + 26);
}

TEST(FontLoad, AMissingGlyphFailsTheLoad) {
  ArchiveFixture archive(glyph_members('q'));
  ASSERT_NE(archive.archive, nullptr);
  ASSERT_TRUE(display_at_depth(32));
  LogCapture log;
  EXPECT_EQ(font_load(), -1);
  EXPECT_NE(log.text().find("Error loading xpm file font/normal/q.xpm\n"), std::string::npos);
  font_free();
  font_free();
  video_shutdown();
}

TEST_P(FontTest, GlyphTableAfterLoading) {
  const Font *font = font_get();
  for (unsigned char c : {'A', 'B', 'C', ' ', '%'}) {
    const Glyph &g = font->glyphs[c];
    const GlyphShape s = shape_of(c);
    ASSERT_NE(g.source, nullptr) << c;
    EXPECT_EQ((std::vector<int>{g.width, g.height, g.top_blank, g.code, g.tint_r}),
              (std::vector<int>{s.width, s.height, s.top_blank, c, -1}))
        << c;
    ASSERT_NE(g.tinted, nullptr);
    EXPECT_NE(g.tinted->pixels, g.source->pixels);
    EXPECT_EQ(0, std::memcmp(g.tinted->pixels, g.source->pixels, g.source->size));
    EXPECT_EQ(g.tinted->run_count, g.source->run_count);
  }
  EXPECT_EQ(font->glyphs['#'].source, nullptr);
}

TEST_P(FontTest, Measure) {
  const struct {
    const char *text;
    int w, h, t;
  } cases[] = {
      {"AB", 24, 14, 2},
      {"#", 0, 0, 0},
      {"", 0, 0, 0},
      {"A#B", 24, 14, 2},
      {"C", 5, 20, 3},
      {"A\nB", 13, 12 + FONT_LINE_HEIGHT, 2},  // a line per break on top of the tallest so far
      {"B\nA", 13, 14 + FONT_LINE_HEIGHT, 2},
      {"\n\nA", 11, 2 * FONT_LINE_HEIGHT, 2},
  };
  for (const auto &c : cases) {
    int w = -1, h = -1, t = -1;
    text_measure(c.text, &w, &h, &t);
    EXPECT_EQ((std::vector<int>{w, h, t}), (std::vector<int>{c.w, c.h, c.t})) << c.text;
  }
  int w = -1;
  text_measure("AB", &w, nullptr, nullptr);
  EXPECT_EQ(w, 24);
}

TEST_P(FontTest, Wrap) {
  // Every default glyph is 5 wide (6 with spacing), like the space.
  const struct {
    const char *text;
    int max_width;
    const char *wrapped;
  } cases[] = {
      {"aa bb cc", 20, "aa\nbb\ncc"},
      {"aa bb cc", 100, "aa bb cc"},
      {"aa bb cc", 30, "aa bb\ncc"},    // "aa bb" is exactly 30: still fits
      {"aaaaaaa bb cc", 20, "aaaaaaa\nbb\ncc"},  // a long word stays whole
      {"a b\nbbbb", 20, "a b\nbbbb"},     // spaces of an earlier line are not break points
      {"a b\nbbb cc", 20, "a b\nbbb\ncc"},
      {"a##a bb", 20, "a##a\nbb"},         // characters without a glyph take no room
  };
  for (const auto &c : cases) {
    std::string text = c.text;
    text_wrap(text.data(), c.max_width);
    EXPECT_EQ(text, c.wrapped) << c.text << " in " << c.max_width;
  }
  text_wrap(nullptr, 10);
}

TEST_P(FontTest, DrawQueuesOneGlyphPerCharacterLineByLine) {
  const uint8_t red[3] = {255, 0, 0};
  text_draw("C", 100, 200, red, 0);
  std::vector<GlyphCommand> glyphs = glyphs_queued();
  ASSERT_EQ(glyphs.size(), 1u);
  // Height 20 with 3 blank rows: rows 183 to 202 hold the picture.
  EXPECT_EQ((std::vector<int>{glyphs[0].x, glyphs[0].y, glyphs[0].character, glyphs[0].r, glyphs[0].g,
                              glyphs[0].b, glyphs[0].to_background}),
            (std::vector<int>{100, 183, 'C', 255, 0, 0, 0}));
  EXPECT_TRUE(next_frame().empty());

  render_queue_reset();
  text_draw("A\n#B", 50, 300, red, TEXT_TO_BACKGROUND);
  glyphs = glyphs_queued();
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_EQ((std::vector<int>{glyphs[0].x, glyphs[0].y, glyphs[0].to_background}),
            (std::vector<int>{50, 300 + 2 - 12 - FONT_LINE_HEIGHT, 1}));
  EXPECT_EQ((std::vector<int>{glyphs[1].x, glyphs[1].y}), (std::vector<int>{50, 300 + 1 - 14}));

  render_queue_reset();
  text_draw("#", 10, 10, red, TEXT_ERASE_NEXT);
  EXPECT_TRUE(glyphs_queued().empty());

  render_queue_reset();
  text_draw(nullptr, 10, 10, red, TEXT_ERASE_NEXT | TEXT_DARK_BOX);
  EXPECT_TRUE(current_frame().empty());
  EXPECT_TRUE(next_frame().empty());
}

TEST_P(FontTest, DrawFlagsCentreBoxAndErase) {
  const uint8_t white[3] = {255, 255, 255};
  // "AB": W 24, H 14, T 2.
  text_draw("AB", 7, 100, white, TEXT_ERASE_NEXT | TEXT_CENTER);
  std::vector<QueuedCommand> now = current_frame(), next = next_frame();
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(now[0].as<GlyphCommand>().x, 388);
  EXPECT_EQ(now[1].as<GlyphCommand>().x, 388 + 11);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].kind, CMD_RESTORE);
  RectCommand r = next[0].as<RectCommand>();
  EXPECT_EQ((std::vector<int>{r.x, r.y, r.w, r.h}), (std::vector<int>{388, 86, 24, 17}));

  render_queue_reset();
  text_draw("AB", 20, 100, white, TEXT_ERASE_NEXT | TEXT_DARK_BOX);
  now = current_frame();
  next = next_frame();
  ASSERT_EQ(now.size(), 4u);
  for (int i : {0, 1}) {
    EXPECT_EQ(now[i].kind, CMD_DIM);
    r = now[i].as<RectCommand>();
    EXPECT_EQ((std::vector<int>{r.x, r.y, r.w, r.h}), (std::vector<int>{18, 84, 28, 20}));
  }
  ASSERT_EQ(next.size(), 1u);
  r = next[0].as<RectCommand>();
  EXPECT_EQ((std::vector<int>{r.x, r.y, r.w, r.h}), (std::vector<int>{18, 84, 28, 21}));
}

TEST_P(FontTest, TintIsExactAndOnlyRedoneWhenTheColourChanges) {
  Glyph *a = &font_get()->glyphs['A'];
  EXPECT_TRUE(glyph_tint(a, 255, 0, 0));
  EXPECT_FALSE(glyph_tint(a, 255, 0, 0));
  EXPECT_TRUE(glyph_tint(a, 0, 0, 255));
  EXPECT_TRUE(glyph_tint(a, 255, 0, 0));

  // White pixels become the colour (as the depth reads it back), the grey
  // edge scales proportionally, key pixels keep the key.
  EXPECT_TRUE(glyph_tint(a, 200, 100, 50));
  const int depth = GetParam();
  const int bytes = depth / 8;
  auto at = [&](int x, int y) {
    uint8_t r, g, b;
    pixel_unpack(a->tinted->pixels + (y * a->width + x) * bytes, &r, &g, &b);
    return Rgb8{r, g, b};
  };
  // At 16 bits white reads F8 FC F8 and grey 80 80 80 before scaling.
  const Rgb8 tinted_white = depth == 16 ? Rgb8{0xC0, 0x60, 0x30} : Rgb8{200, 100, 50};
  const Rgb8 tinted_grey = depth == 16 ? Rgb8{0x60, 0x30, 0x18} : Rgb8{100, 50, 25};
  const Rgb8 key = {video.key_rgb_display[0], video.key_rgb_display[1], video.key_rgb_display[2]};
  EXPECT_EQ(at(0, 5), tinted_white);
  EXPECT_EQ(at(9, 5), tinted_grey);
  EXPECT_EQ(at(4, 5), key);
  EXPECT_EQ(at(0, 0), key);
  EXPECT_EQ((std::vector<int>{a->tint_r, a->tint_g, a->tint_b}), (std::vector<int>{200, 100, 50}));
  // The source is never changed.
  uint8_t r, g, b;
  pixel_unpack(a->source->pixels + 5 * a->width * bytes, &r, &g, &b);
  EXPECT_EQ((Rgb8{r, g, b}), white());
}

TEST_P(FontTest, ExecutorDrawsTintedGlyphsOnTheScreenOrBackground) {
  const uint8_t green[3] = {0, 255, 0};
  const Rgb8 drawn = GetParam() == 16 ? Rgb8{0, 0xFC, 0} : Rgb8{0, 255, 0};
  const Rgb8 black{0, 0, 0};
  // "A" at (100, 50): picture rows 40 to 51, strokes from row 42.
  text_draw("A", 100, 50, green, 0);
  // Partly off the right and bottom edges: the last screen column and row are drawn.
  text_draw("A", 799, 607, green, 0);
  text_draw("A", 300, 50, green, TEXT_TO_BACKGROUND);
  // Entirely off screen to the left: the executor stops before tinting; one
  // pixel further right it goes on (and draws nothing visible).
  Glyph *b = &font_get()->glyphs['B'];
  text_draw("B", -13, 50, green, 0);
  execute_frame();
  EXPECT_EQ(b->tint_r, -1);
  render_queue_reset();
  text_draw("B", -12, 50, green, 0);
  execute_frame();
  EXPECT_EQ(b->tint_g, 255);
  EXPECT_EQ(pixel_at(video.screen_pixels, 100, 42), drawn);
  EXPECT_EQ(pixel_at(video.screen_pixels, 100, 41), black) << "blank top rows are transparent";
  EXPECT_EQ(pixel_at(video.screen_pixels, 101, 42), black) << "key pixels are skipped";
  EXPECT_EQ(pixel_at(video.screen_pixels, 799, 599), drawn);
  EXPECT_EQ(pixel_at(video.screen_pixels, 300, 42), black) << "background glyphs stay off the screen";
  EXPECT_EQ(pixel_at(video.background_frame, 300, 42), drawn);
  EXPECT_EQ(pixel_at(video.background_frame, 0, 42), black);

  // Dirty areas: the screen glyph and the background glyph alike.
  bool first = false, background = false;
  for (int i = 0; i < dirty_list.count; ++i) {
    const DirtyRect &d = dirty_list.rects[i];
    first |= d.x <= 100 && d.y <= 40 && d.x + d.w >= 110 && d.y + d.h >= 52;
    background |= d.x <= 300 && d.y <= 40 && d.x + d.w >= 310 && d.y + d.h >= 52;
  }
  EXPECT_TRUE(first);
  EXPECT_TRUE(background);
}

INSTANTIATE_TEST_SUITE_P(Depths, FontTest, testing::Values(16, 32),
                         [](const testing::TestParamInfo<int> &info) { return std::to_string(info.param) + "bpp"; });

}  // namespace
