// The generated look of the game, checked against what the game's own code
// loads: every member name and count is in the archive the build made, every
// picture goes through the game's XPM loader at 16 and 32 bits, no opaque
// pixel is close enough to the colour key to vanish or fringe, the glyphs
// line up on one baseline, and the sizes the screen layouts rely on hold.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "game/audio/sound.h"
#include "game/display/video.h"
#include "game/images/font.h"
#include "game/images/glyph_files.h"
#include "game/images/image.h"
#include "game/images/xpm.h"
#include "game/resources/archive.h"
#include "game/screens/study.h"
#include "tools/datagen/art/art.h"
#include "tools/datagen/paint.h"

namespace {

struct PictureSet {
  const char *prefix;
  int count;
};

// Every numbered picture set the screens, the cursor and the effects load.
const PictureSet SETS[] = {
    {"title/", 55},           {"splash/", 13},          {"study/", 12},           {"dialog/", 10},
    {"score/", 1},            {"credits/", 7},          {"field/flare/", 5},      {"field/burn/small/", 18},
    {"field/burn/large/", 18}, {"field/confetti/", 60}, {"control/mouse/001/", 1}, {"control/mouse/002/", 1},
    {"control/mouse/003/", 1},
};

std::string numbered(const std::string &prefix, int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.3i.xpm", n);
  return prefix + buf;
}

// Picture names inside the xpm folder: the sets, the board background and every glyph.
std::vector<std::string> picture_names() {
  std::vector<std::string> names;
  for (const PictureSet &set : SETS)
    for (int i = 1; i <= set.count; ++i) names.push_back(numbered(set.prefix, i));
  names.push_back("bg/001.xpm");
  for (int c = 0; c < 256; ++c)
    if (const char *file = font_glyph_file(static_cast<unsigned char>(c))) names.push_back(file);
  return names;
}

std::string member_bytes(const std::string &member) {
  int size = file_archive_member_size(member.c_str());
  int fd = file_archive_open_member(member.c_str());
  if (size < 0 || fd < 0) return {};
  std::string out(size_t(size), '\0');
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::read(fd, &out[done], out.size() - done);
    if (n <= 0) return {};
    done += size_t(n);
  }
  return out;
}

class ArtArchive : public ::testing::Test {
 protected:
  // Opened once for the suite; every test checks it opened, so a missing
  // archive fails each of them instead of skipping them.
  static void SetUpTestSuite() {
    const char *medium = std::getenv("KALMIO_MEDIUM");
    if (medium) archive_ = file_archive_create((std::string(medium) + "/data/data.dar").c_str());
  }
  void SetUp() override { ASSERT_NE(archive_, nullptr) << "the build's data.dar cannot be opened"; }
  static void TearDownTestSuite() {
    file_archive_free(archive_);
    archive_ = nullptr;
  }
  void TearDown() override {
    font_free();
    video_shutdown();
  }
  static void use_depth(int bits) {
    video_shutdown();
    ASSERT_EQ(video_init_memory(bits), 1);
    ASSERT_EQ(color_key_init(), 1);
  }
  static Archive *archive_;
};
Archive *ArtArchive::archive_ = nullptr;

TEST_F(ArtArchive, HoldsEveryMemberTheGameLoads) {
  std::vector<std::string> members;
  for (const std::string &name : picture_names()) members.push_back("xpm/" + name);
  for (const char *sound : SOUND_FILE_NAMES) members.push_back(std::string(SOUND_FOLDER) + "/" + sound);

  int glyphs = 0;
  for (int c = 0; c < 256; ++c) glyphs += font_glyph_file(static_cast<unsigned char>(c)) != nullptr;
  EXPECT_EQ(glyphs, 26 + 26 + 10 + 26);

  std::string missing;
  for (const std::string &m : members)
    if (!file_archive_find(archive_, m.c_str())) missing += m + " ";
  EXPECT_EQ(missing, "");
}

TEST_F(ArtArchive, EveryPictureLoadsWithTheGameLoaderAtBothDepths) {
  for (int bits : {16, 32}) {
    use_depth(bits);
    for (const PictureSet &set : SETS) {
      std::vector<Image *> images(size_t(set.count), nullptr);
      EXPECT_EQ(imageset_load(images.data(), set.count, set.prefix), 1) << set.prefix << " at " << bits;
      for (Image *image : images) {
        if (!image) continue;
        EXPECT_GT(image->width * image->height, 0) << set.prefix;
        ASSERT_NE(image->runs, nullptr) << set.prefix;
        EXPECT_EQ(image->runs[image->run_count - 1], -2) << set.prefix;
      }
      imageset_free(images.data(), set.count);
    }
    Image *bg = xpm_load("bg/001.xpm");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->width, 800);
    EXPECT_EQ(bg->height, 600);
    image_free(bg);
    EXPECT_EQ(font_load(), 1) << "at " << bits;
    font_free();
  }
}

// An opaque colour this close to #EA008A either packs to the key at 16 bits
// (and turns into a hole) or shows as a pink fringe.
TEST_F(ArtArchive, NoOpaqueColourNearTheKey) {
  std::string offenders;
  for (const std::string &name : picture_names()) {
    std::string text = member_bytes("xpm/" + name);
    ASSERT_FALSE(text.empty()) << name;
    size_t pos = 0;
    while ((pos = text.find(" c #", pos)) != std::string::npos) {
      unsigned rgb = unsigned(std::strtoul(text.substr(pos + 4, 6).c_str(), nullptr, 16));
      pos += 4;
      if (rgb == 0xEA008A) continue;
      int r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
      if (std::abs(r - 0xEA) <= 8 && g <= 8 && std::abs(b - 0x8A) <= 8) offenders += name + " ";
    }
  }
  EXPECT_EQ(offenders, "");
}

// Inked glyphs start on their first row, so the game puts every picture's
// bottom at the same place and the baselines line up: letters without
// descenders end GLYPH_DESCENT_ROWS above the bottom, letters with one reach it.
TEST_F(ArtArchive, GlyphsShareOneBaselineWithinTheLine) {
  use_depth(32);
  ASSERT_EQ(font_load(), 1);
  const Font *font = font_get();
  auto inked_row = [](const Glyph &g, int row) {
    for (int x = 0; x < g.width; ++x) {
      const unsigned char *p = g.source->pixels + (size_t(row) * g.width + x) * 4;
      if (!(p[0] == 0x8A && p[1] == 0x00 && p[2] == 0xEA)) return true;
    }
    return false;
  };
  for (int c = 0; c < 256; ++c) {
    const Glyph &g = font->glyphs[c];
    if (!g.source || c == ' ') continue;
    EXPECT_EQ(g.top_blank, 0) << char(c);
    EXPECT_LE(g.height, FONT_LINE_HEIGHT) << char(c);
  }
  struct Case {
    char c;
    bool descends;
  };
  const Case cases[] = {{'A', false}, {'x', false}, {'0', false}, {'.', false}, {'m', false},
                        {'g', true},  {'j', true},  {'p', true},  {'y', true},  {'q', true}};
  for (const Case &k : cases) {
    const Glyph &g = font->glyphs[static_cast<unsigned char>(k.c)];
    ASSERT_NE(g.source, nullptr) << k.c;
    EXPECT_EQ(inked_row(g, g.height - 1), k.descends) << k.c;
    if (!k.descends) {
      EXPECT_TRUE(inked_row(g, g.height - GLYPH_DESCENT_ROWS - 1)) << k.c << " sits on the baseline";
    }
  }
}

// Letters large enough for a young reader: capitals at least 13 pixels high
// and an x-height of at least 9, counted on the rows where the stroke itself
// is drawn (a channel at half brightness or more), not the soft edge.
TEST_F(ArtArchive, LettersAreLargeEnoughForAYoungReader) {
  use_depth(32);
  ASSERT_EQ(font_load(), 1);
  const Font *font = font_get();
  auto stroke_rows = [font](char c) {
    const Glyph &g = font->glyphs[static_cast<unsigned char>(c)];
    if (!g.source) return 0;
    int first = -1, last = -1;
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x) {
        const unsigned char *p = g.source->pixels + (size_t(y) * g.width + x) * 4;
        if (p[1] >= 128) {  // the key's green is 0; a white stroke's is near 255
          if (first < 0) first = y;
          last = y;
        }
      }
    return first < 0 ? 0 : last - first + 1;
  };
  const struct {
    const char *letters;
    int at_least;
  } cases[] = {{"EFHIKLMNTXZ", 13}, {"ABCDGOPRSUVWY", 13}, {"xzvwuanmoesr", 9}};
  for (const auto &k : cases)
    for (const char *c = k.letters; *c; ++c) EXPECT_GE(stroke_rows(*c), k.at_least) << *c;
  // Capitals and small letters still differ clearly.
  EXPECT_GE(stroke_rows('H') - stroke_rows('x'), 3);
}

// Every button with a white label reads at least as well hovered as at rest:
// the label's contrast against the lightest body pixel beside it on the
// label's rows does not drop when the pointer is over it.
TEST_F(ArtArchive, HoveredButtonLabelsReadAsWellAsAtRest) {
  use_depth(32);
  // Each button's picture at rest and hovered.
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int n = 24; n <= 29; ++n) pairs.push_back({numbered("title/", n), numbered("title/", n + 6)});
  pairs.push_back({numbered("title/", 44), numbered("title/", 45)});
  pairs.push_back({numbered("title/", 48), numbered("title/", 49)});
  for (int n : {1, 4, 7}) pairs.push_back({numbered("dialog/", n), numbered("dialog/", n + 1)});
  for (int n : {1, 4, 7, 10}) pairs.push_back({numbered("study/", n), numbered("study/", n + 1)});
  for (int n : {4, 7, 11}) pairs.push_back({numbered("splash/", n), numbered("splash/", n + 1)});
  // The label's contrast, or 0 for a picture without a white label.
  auto label_contrast = [](const std::string &name) {
    Image *image = xpm_load(name.c_str());
    if (!image) return -1.0;
    auto at = [image](int x, int y) { return image->pixels + (size_t(y) * image->width + x) * 4; };
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    int left = image->width, right = -1, top = image->height, bottom = -1;
    for (int y = 0; y < image->height; ++y)
      for (int x = 0; x < image->width; ++x) {
        const unsigned char *p = at(x, y);
        if (p[0] == 255 && p[1] == 255 && p[2] == 255) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
      }
    double lightest = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x : {left - 4, right + 4}) {
        if (x < 0 || x >= image->width) continue;
        const unsigned char *p = at(x, y);
        lightest = std::max(lightest, 0.2126 * lin(p[2] / 255.0) + 0.7152 * lin(p[1] / 255.0) +
                                          0.0722 * lin(p[0] / 255.0));
      }
    image_free(image);
    return right < 0 ? 0.0 : 1.05 / (lightest + 0.05);
  };
  int checked = 0;
  for (const auto &[rest, hovered] : pairs) {
    const double at_rest = label_contrast(rest), over = label_contrast(hovered);
    ASSERT_GE(at_rest, 0) << rest;
    ASSERT_GE(over, 0) << hovered;
    if (at_rest == 0) continue;  // a dark label
    EXPECT_GE(over, at_rest) << hovered;
    ++checked;
  }
  EXPECT_GE(checked, 15);
}

// Sizes the screens' fixed positions depend on.
TEST_F(ArtArchive, PicturesFitTheScreenLayouts) {
  use_depth(32);
  ASSERT_EQ(font_load(), 1);
  std::map<std::string, Image *> loaded;
  auto pic = [&loaded](const std::string &name) {
    Image *&image = loaded[name];
    if (!image) image = xpm_load(name.c_str());
    return image;
  };
  auto same_size = [&](const std::string &a, const std::string &b) {
    Image *x = pic(a), *y = pic(b);
    return x && y && x->width == y->width && x->height == y->height;
  };

  // Button families: three states of one size; the title column all sized
  // like the Name button, the dialog's OK centred with the Yes width.
  const std::vector<std::vector<int>> title_families = {{24, 30, 36}, {25, 31, 37}, {26, 32, 38}, {27, 33, 39},
                                                        {28, 34, 40}, {29, 35, 41}, {44, 45, 46}};
  for (const auto &f : title_families)
    for (int n : f) EXPECT_TRUE(same_size(numbered("title/", n), "title/027.xpm")) << n;
  const std::pair<const char *, std::vector<int>> families[] = {
      {"splash/", {4, 7, 11}}, {"study/", {1, 4, 7, 10}}, {"dialog/", {1, 4, 7}}};
  for (const auto &[prefix, firsts] : families)
    for (int first : firsts)
      for (int s = 1; s < 3; ++s)
        EXPECT_TRUE(same_size(numbered(prefix, first), numbered(prefix, first + s))) << prefix << first;
  for (int n : {49, 50}) EXPECT_TRUE(same_size("title/048.xpm", numbered("title/", n)));
  EXPECT_TRUE(same_size("dialog/001.xpm", "dialog/007.xpm"));
  for (int n = 2; n <= 4; ++n) EXPECT_TRUE(same_size("study/001.xpm", numbered("study/", 3 * n - 2)));

  // Title: the list names end within the list's clickable width, left of the
  // Quit button at x = 310; the heading
  // and sub-heading end above the Quit button's top at y = 121.
  const char *names[] = {"Counting by 1's - 5's", "Multiplication 1 - 5", "Counting by 6's - 10's",
                         "Multiplication 6 - 10", "Division by 1 - 5",   "Division by 6 - 10",
                         "Consumer Math",         "Simplifying Fractions", "Factors",
                         "Adding Money",          "Time"};
  for (const char *name : names) {
    int w = 0;
    text_measure(name, &w, nullptr, nullptr);
    EXPECT_LE(70 + w, 300) << name;
  }
  EXPECT_LE(14 + pic("title/042.xpm")->height, 97);
  EXPECT_LE(97 + pic("title/055.xpm")->height, 121);
  // The heading risen to y = 100 on the credits screen stays above the
  // version line, whose tallest glyphs start at 194 - 17.
  EXPECT_LE(100 + pic("title/042.xpm")->height, 194 - 17);
  // Title footer: centred, bottom at 595, clear of the button column and of
  // the player's name at the lower left.
  Image *footer = pic("title/051.xpm");
  EXPECT_LE(center_x(footer->width) + footer->width, 795 - pic("title/027.xpm")->width);
  EXPECT_GE(center_x(footer->width), 15 + 16 * 12);

  // Splash: the panel at (234, 145) ends above the buttons at (659, 444),
  // which are 36 pixels apart and end inside the screen.
  Image *panel = pic("splash/010.xpm");
  EXPECT_LE(234 + panel->width, 800);
  EXPECT_LE(145 + panel->height, 444);
  EXPECT_LE(pic("splash/004.xpm")->height, 36);
  EXPECT_LE(659 + pic("splash/004.xpm")->width, 800);

  // Study: the button column stays right of the text's space, the Quit
  // button at x = 5 left of it.
  EXPECT_GE(795 - pic("study/001.xpm")->width, STUDY_TEXT_LEFT + STUDY_TEXT_WIDTH);
  EXPECT_LE(5 + pic("title/048.xpm")->width, STUDY_TEXT_LEFT);

  // Score bar: one text row high, wide enough for the 410-pixel log window.
  EXPECT_GE(pic("score/001.xpm")->width, 410);
  EXPECT_EQ(pic("score/001.xpm")->height, 20);

  // Credits: four badges fill the 506-pixel row with 10-pixel gaps; the
  // three lines stack 5 pixels apart between y = 550 and y = 597; the
  // "Developed using" line ends above the tallest badge.
  int row = 30, tallest = 0;
  for (int n = 3; n <= 6; ++n) {
    row += pic(numbered("credits/", n))->width;
    tallest = std::max(tallest, pic(numbered("credits/", n))->height);
  }
  EXPECT_EQ(row, 506);
  EXPECT_LE(pic("credits/001.xpm")->height + pic("credits/002.xpm")->height + pic("credits/007.xpm")->height + 10,
            597 - 550);
  EXPECT_LE(543 - pic("credits/006.xpm")->height, 550 - tallest);

  // Effects: every burn frame of a set has one size (the game keeps the top
  // moving and only re-centres horizontally), covering its piece size.
  for (int f = 2; f <= 18; ++f) {
    EXPECT_TRUE(same_size("field/burn/small/001.xpm", numbered("field/burn/small/", f)));
    EXPECT_TRUE(same_size("field/burn/large/001.xpm", numbered("field/burn/large/", f)));
  }
  EXPECT_GE(pic("field/burn/small/001.xpm")->width, 44);
  EXPECT_GE(pic("field/burn/small/001.xpm")->height, 34);
  EXPECT_GE(pic("field/burn/large/001.xpm")->width, 67);
  EXPECT_GE(pic("field/burn/large/001.xpm")->height, 63);
  for (int f = 2; f <= 5; ++f)
    EXPECT_GT(pic(numbered("field/flare/", f))->width, pic(numbered("field/flare/", f - 1))->width);

  for (auto &entry : loaded) image_free(entry.second);
}

// The same data directory gives the same pictures, byte for byte.
TEST(ArtGenerator, IsDeterministic) {
  const char *source = std::getenv("KALMIO_SOURCE");
  ASSERT_NE(source, nullptr);
  DatagenOptions options;
  options.data_dir = std::string(source) + "/data";
  auto run = [&options]() {
    MemberSet members;
    art_font_generate(members, options);
    art_cursors_generate(members, options);
    art_screens_generate(members, options);
    art_effects_generate(members, options);
    art_release_generate(members, options);
    return members.members;
  };
  std::vector<Member> first = run(), second = run();
  paint_release();
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].name, second[i].name);
    EXPECT_TRUE(first[i].data == second[i].data) << first[i].name;
  }
}

}  // namespace
