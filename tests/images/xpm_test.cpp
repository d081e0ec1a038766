// The XPM loader: conversion into both display formats, the symbol trie,
// and malformed pictures that must fail cleanly.
#include "game/images/xpm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "game/images/image.h"
#include "game/resources/archive.h"
#include "tests/images/images_fixture.h"

namespace {

// Feeds hand-built XPM texts to the parser and the loader and compares the outcome, mostly byte
// for byte, with values worked out by hand. Most tests go through load, which takes the depth as
// an argument, so they set up no display; the archive test needs one because xpm_load takes no
// depth. Tests of the symbol tree and of rejected text also call xpm_parse_text directly. Whatever
// a call returns belongs to the test, which hands it to image_free or xpm_free.
std::vector<unsigned char> pixel_bytes(const Image *image) {
  return std::vector<unsigned char>(image->pixels, image->pixels + image->size);
}

// Returns null when the text is rejected; otherwise the caller frees the image.
Image *load(const std::string &text, int bits_per_pixel) {
  return xpm_load_text(text.data(), text.size(), bits_per_pixel, "test.xpm");
}

// One row holding every kind of colour line the loader meets.
const std::string COLOURS = xpm_text("7 1 6 1",
                                     {"w c #FFFFFF", "k c #EA008A", "l c #ea008a", "n c None", "r c red",
                                      "g c #12A4c8"},
                                     {"wklnrgu"});

TEST(XpmConvert, EveryColourKindAtBothDepths) {
  struct Case {
    int bits_per_pixel;
    std::vector<unsigned char> bytes;
    std::vector<int32_t> runs;
  };
  // white, key, key in lower case, None (black), a name (black), #12A4C8,
  // a symbol without a colour line (black).
  const uint16_t c565 = (0x12 >> 3) << 11 | (0xA4 >> 2) << 5 | (0xC8 >> 3);
  // Runs are pairs of bytes to skip and bytes to draw. At 16 bits: skip 0, draw 2 (w), skip 4 (k
  // and l, the key), draw 8 (n, r, g, u), then -1 after the row and -2 at the end. None is
  // therefore drawn as black, not skipped. The key #EA008A packs to 0xE811, stored low byte first
  // as 11 E8, and #12A4C8 packs to 0x1539.
  const Case cases[] = {
      {16,
       {0xFF, 0xFF, 0x11, 0xE8, 0x11, 0xE8, 0, 0, 0, 0, static_cast<unsigned char>(c565),
        static_cast<unsigned char>(c565 >> 8), 0, 0},
       {0, 2, 4, 8, -1, -2}},
      {32,
       {0xFF, 0xFF, 0xFF, 0, 0x8A, 0x00, 0xEA, 0, 0x8A, 0x00, 0xEA, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0xC8, 0xA4, 0x12, 0, 0, 0, 0, 0},
       {0, 4, 8, 16, -1, -2}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bits_per_pixel);
    Image *image = load(COLOURS, c.bits_per_pixel);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 7);
    EXPECT_EQ(image->height, 1);
    // The size counts bytes, not pixels: 14 at 16 bits and 28 at 32.
    EXPECT_EQ(image->size, 7 * c.bits_per_pixel / 8);
    EXPECT_EQ(pixel_bytes(image), c.bytes);
    EXPECT_EQ(std::vector<int32_t>(image->runs, image->runs + image->run_count), c.runs);
    image_free(image);
  }
}

TEST(XpmParse, HeaderWithHotSpotAndTwoCharacterSymbols) {
  // The last two header numbers, 8 8, are the optional hot spot; the parser must accept them
  // without taking them for part of the picture.
  const std::string text = xpm_text("2 2 3 2 8 8", {".a c #010203", ".b c #0A0B0C", "a. c #FFFFFF"},
                                    {".a.b", "a..a"});
  XpmData *xpm = xpm_parse_text(text.data(), text.size());
  ASSERT_NE(xpm, nullptr);
  EXPECT_EQ(xpm->width, 2);
  EXPECT_EQ(xpm->height, 2);
  EXPECT_EQ(xpm->color_count, 3);
  EXPECT_EQ(xpm->chars_per_pixel, 2);
  EXPECT_EQ(xpm->symbol_chars, 8);
  // Rows are kept end to end without quotes or separators: 2 x 2 pixels of 2 characters make 8.
  EXPECT_EQ(std::string(xpm->symbols, 8), ".a.ba..a");
  // ".a" and ".b" share their first level and part at the second.
  PaletteNode *dot = xpm->palette->children[palette_symbol_index('.')];
  ASSERT_NE(dot, nullptr);
  PaletteNode *a = palette_find(xpm->palette, ".a", 2);
  PaletteNode *b = palette_find(xpm->palette, ".b", 2);
  EXPECT_EQ(a, dot->children[palette_symbol_index('a')]);
  EXPECT_EQ(b, dot->children[palette_symbol_index('b')]);
  EXPECT_EQ((std::vector<int>{a->r, a->g, a->b, b->r, b->g, b->b}), (std::vector<int>{1, 2, 3, 10, 11, 12}));
  // The nodes compared above hang in this picture's tree, so it is freed only after the last look
  // at them.
  xpm_free(xpm);

  Image *image = load(text, 32);
  ASSERT_NE(image, nullptr);
  // A 32-bit pixel lies in memory as blue, green, red, 0, so #010203 becomes 3, 2, 1, 0.
  EXPECT_EQ(pixel_bytes(image), (std::vector<unsigned char>{3, 2, 1, 0, 12, 11, 10, 0, 255, 255, 255, 0, 3, 2, 1, 0}));
  image_free(image);
}

TEST(XpmConvert, LargeTwoCharacterPictureMatchesItsColourLines) {
  // Large enough for the loader's table of symbol pairs; ".." has no colour line.
  const char *symbols[] = {"aa", "a`", "` ", "..", "Zz"};
  // Entry i is the colour of symbols[i]. The fourth stays black because its symbol is undefined,
  // and the second is the key, which is stored in the pixels like any other colour.
  const unsigned char colours[][3] = {{1, 2, 3}, {0xEA, 0, 0x8A}, {250, 128, 7}, {0, 0, 0}, {9, 99, 199}};
  std::vector<std::string> rows;
  for (int y = 0; y < 40; ++y) {
    std::string row;
    // As 7 and 5 share no factor, any five neighbouring pixels use all five symbols: row 0 starts
    // 0, 2, 4, 1, 3. The 3 * y shifts the pattern from row to row, so a mixed-up row shows.
    for (int x = 0; x < 60; ++x) row += symbols[(x * 7 + y * 3) % 5];
    rows.push_back(row);
  }
  const std::string text =
      xpm_text("60 40 4 2", {"aa c #010203", "a` c #EA008A", "` c #FA8007", "Zz c #0963C7"}, rows);
  for (int depth : {16, 32}) {
    SCOPED_TRACE(depth);
    Image *image = load(text, depth);
    ASSERT_NE(image, nullptr);
    // Counting gives one failure for each depth instead of up to 2400, one for each pixel.
    int mismatches = 0;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 60; ++x) {
        const unsigned char *c = colours[(x * 7 + y * 3) % 5];
        const unsigned char *p = image->pixels + (y * 60 + x) * (depth / 8);
        if (depth == 16) {
          // For example, 250, 128, 7 gives 31 << 11 | 32 << 5 | 0 = 0xFC00, expected as bytes 00
          // FC.
          const int v = (c[0] >> 3) << 11 | (c[1] >> 2) << 5 | (c[2] >> 3);
          mismatches += p[0] != (v & 0xFF) || p[1] != (v >> 8);
        } else {
          mismatches += p[0] != c[2] || p[1] != c[1] || p[2] != c[0] || p[3] != 0;
        }
      }
    }
    EXPECT_EQ(mismatches, 0);
    image_free(image);
  }
}

TEST(XpmConvert, ThreeCharacterSymbolsAtBothDepths) {
  // "abd" is the key; "zzz" has no colour line and is black.
  const std::string text = xpm_text("4 1 3 3", {"abc c #FFFFFF", "abd c #EA008A", "aXc c #102030"}, {"abcabdzzzaXc"});
  Image *image = load(text, 32);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(pixel_bytes(image),
            (std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0, 0x8A, 0, 0xEA, 0, 0, 0, 0, 0, 0x30, 0x20, 0x10, 0}));
  // The first pixel is drawn, the key pixel is skipped, and the undefined black one is drawn
  // together with its neighbour: 8 bytes in one run.
  EXPECT_EQ(std::vector<int32_t>(image->runs, image->runs + image->run_count),
            (std::vector<int32_t>{0, 4, 4, 8, -1, -2}));
  image_free(image);
  image = load(text, 16);
  ASSERT_NE(image, nullptr);
  // #102030 packs to 2 << 11 | 8 << 5 | 6 = 0x1106, hence the bytes 06 11.
  EXPECT_EQ(pixel_bytes(image), (std::vector<unsigned char>{0xFF, 0xFF, 0x11, 0xE8, 0, 0, 0x06, 0x11}));
  image_free(image);
}

TEST(XpmParse, LaterColourLineWinsAndUnknownSymbolsReuseOneBlackEntry) {
  // Both lines count towards the header's 2 colours although they define the same symbol.
  const std::string text = xpm_text("3 1 2 1", {"a c #FFFFFF", "a c #102030"}, {"aza"});
  Image *image = load(text, 32);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(pixel_bytes(image), (std::vector<unsigned char>{0x30, 0x20, 0x10, 0, 0, 0, 0, 0, 0x30, 0x20, 0x10, 0}));
  image_free(image);
}

TEST(XpmParse, EmptyPictureHasOnlyTheEndMarker) {
  for (int depth : {16, 32}) {
    Image *image = load(xpm_text("0 0 0 1", {}, {}), depth);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size, 0);
    // With no rows there are no row markers either. The assertion stops the test before runs[0] is
    // read from an empty list.
    ASSERT_EQ(image->run_count, 1);
    EXPECT_EQ(image->runs[0], RUN_END_OF_IMAGE);
    image_free(image);
  }
}

TEST(XpmParse, AlphabetCoversNinetyTwoSymbolsInOrder) {
  const char alphabet[] =
      " .+@#$%&*=-;>,')!~{]^/(_:<[}|1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ`";
  // The position in this string is the child index in the symbol tree: space is 0, the digits
  // start at 29, a is 39 and the backquote is 91.
  for (int i = 0; i < XPM_ALPHABET_SIZE; ++i) EXPECT_EQ(palette_symbol_index(alphabet[i]), i) << alphabet[i];
  testing::internal::CaptureStderr();
  EXPECT_EQ(palette_symbol_index('"'), -1);
  EXPECT_EQ(palette_symbol_index(200), -1);
  // Only the first 42 characters, up to the comma and space, are compared; the rest of the line
  // and the warning for 200 are left open.
  EXPECT_EQ(testing::internal::GetCapturedStderr().substr(0, 42), "Warning, palette symbol \" does not exist, ");
}

// Malformed pictures: each must fail both the parse and the loader, which
// reads the text on its own, without reading or writing outside their
// buffers (the sanitizer build checks the latter).
TEST(XpmParse, MalformedPicturesFail) {
  // Each entry breaks one rule. 2000000000 still fits a signed 32-bit number, so those cases get
  // past a check of the single number and must be stopped by a limit or by the product, here 4 x
  // 10^18 pixels; 99999999999 does not fit at all.
  const struct {
    const char *what;
    std::string text;
  } cases[] = {
      {"no header", "static char *x[] = {};"},
      {"header token too long", xpm_text("0000000000000000001 1 1 1", {"a c #FFFFFF"}, {"a"})},
      {"negative width", xpm_text("-1 1 1 1", {"a c #FFFFFF"}, {"a"})},
      {"non-numeric height", xpm_text("1 x 1 1", {"a c #FFFFFF"}, {"a"})},
      {"no characters per pixel", xpm_text("1 1 1 0", {"a c #FFFFFF"}, {"a"})},
      {"two spaces between fields", xpm_text("1  1 1 1", {"a c #FFFFFF"}, {"a"})},
      {"number beyond 32 bits", xpm_text("99999999999 1 1 1", {"a c #FFFFFF"}, {"a"})},
      {"fewer rows than the header", xpm_text("2 3 1 1", {"a c #FFFFFF"}, {"aa", "aa"})},
      {"fewer colour lines than the header", xpm_text("1 1 5 1", {"a c #FFFFFF"}, {"a"})},
      {"row shorter than the width", xpm_text("3 2 1 1", {"a c #FFFFFF"}, {"aa", "aaa"})},
      {"symbol outside the alphabet in a row", xpm_text("2 1 1 1", {"a c #FFFFFF"}, {"a\x01"})},
      {"symbol outside the alphabet in a colour line", xpm_text("1 1 1 1", {"\x7f c #FFFFFF"}, {"a"})},
      {"huge width x height", xpm_text("2000000000 2000000000 1 1", {"a c #FFFFFF"}, {"a"})},
      {"huge symbol width", xpm_text("1 1 1 2000000000", {"a c #FFFFFF"}, {"a"})},
      {"nine characters per pixel", xpm_text("1 1 1 9", {"aaaaaaaaa c #FFFFFF"}, {"aaaaaaaaa"})},
      {"huge colour count", xpm_text("1 1 2000000000 1", {"a c #FFFFFF"}, {"a"})},
  };
  LogCapture log;
  testing::internal::CaptureStderr();
  for (const auto &c : cases) {
    XpmData *xpm = xpm_parse_text(c.text.data(), c.text.size());
    EXPECT_EQ(xpm, nullptr) << c.what;
    // A failed EXPECT does not end the test, so a picture accepted by mistake is released here and
    // the next case still runs.
    xpm_free(xpm);
    for (int depth : {16, 32}) EXPECT_EQ(load(c.text, depth), nullptr) << c.what << " at " << depth;
  }
  // The text is thrown away, but the call is needed: Google Test allows one stderr capture at a
  // time, and this ends it.
  testing::internal::GetCapturedStderr();
}

TEST(XpmParse, EveryTruncationFails) {
  LogCapture log;
  const std::string text = xpm_text("3 2 2 2", {"aa c #FFFFFF", "bb c #EA008A"}, {"aabbaa", "bbaabb"});
  const size_t last_quote = text.rfind('"');
  // The picture is complete at the closing quote of its last row; the brace and semicolon after it
  // are not needed. That makes last_quote the longest cut that must fail.
  XpmData *whole = xpm_parse_text(text.data(), last_quote + 1);
  ASSERT_NE(whole, nullptr) << "the whole picture parses";
  xpm_free(whole);
  for (size_t n = 0; n <= last_quote; ++n) {
    // A copy of exactly n bytes, so reading one past the cut is caught.
    char *cut = static_cast<char *>(std::malloc(n ? n : 1));
    std::memcpy(cut, text.data(), n);
    XpmData *xpm = xpm_parse_text(cut, n);
    EXPECT_EQ(xpm, nullptr) << "cut at " << n;
    xpm_free(xpm);
    EXPECT_EQ(xpm_load_text(cut, n, 16, "cut.xpm"), nullptr) << "cut at " << n;
    std::free(cut);
  }
}

TEST(XpmLoad, ArchivePicturesAtBothDepthsAndLoggedFailures) {
  ArchiveFixture archive({xpm_member("dot.xpm", xpm_text("2 1 2 1", {"a c #FF0000", "b c #EA008A"}, {"ab"})),
                          xpm_member("broken.xpm", xpm_text("2 2 1 1", {"a c #FF0000"}, {"aa"}))});
  ASSERT_NE(archive.archive, nullptr);
  const struct {
    int depth;
    std::vector<unsigned char> bytes;
  } cases[] = {{16, {0x00, 0xF8, 0x11, 0xE8}}, {32, {0, 0, 0xFF, 0, 0x8A, 0, 0xEA, 0}}};
  for (const auto &c : cases) {
    // xpm_load converts to the depth of the current display, so the display is rebuilt before each
    // load.
    ASSERT_TRUE(display_at_depth(c.depth));
    Image *image = xpm_load("dot.xpm");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixel_bytes(image), c.bytes);
    image_free(image);
  }
  LogCapture log;
  EXPECT_EQ(xpm_load("missing.xpm"), nullptr);
  EXPECT_EQ(xpm_load("broken.xpm"), nullptr);
  // Read while the capture is alive, since its file is removed with it.
  const std::string logged = log.text();
  EXPECT_NE(logged.find("Error loading xpm file missing.xpm\n"), std::string::npos) << logged;
  EXPECT_NE(logged.find("Error loading xpm file broken.xpm\n"), std::string::npos) << logged;
  // The archive is named as the cause.
  const std::string at_fault = "The data archive " + std::string(file_archive_path()) + " is damaged or not this game's: ";
  EXPECT_NE(logged.find(at_fault + "xpm/missing.xpm is missing\n"), std::string::npos) << logged;
  EXPECT_NE(logged.find(at_fault + "xpm/broken.xpm is not a picture\n"), std::string::npos) << logged;
  video_shutdown();
}

}  // namespace
