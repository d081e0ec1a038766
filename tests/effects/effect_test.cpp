// Flares, burns, confetti and glows on the medium's real pictures: their frame
// timing, the way they move and what they queue.
#include "game/effects/effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/display/render_queue.h"
#include "game/display/video.h"
#include "game/images/image.h"
#include "game/resources/archive.h"
#include "tests/base/queued_commands.h"

namespace {

// Checks the effects against pictures from the medium's data archive. The fixture opens the
// archive, video memory, color key and effect pictures before each test and releases them
// afterwards. Tests step an effect by calling effect_tick() themselves, so no clock is involved,
// and then look at its fields or at the commands effect_draw() left in the render queue. That
// queue is shared and keeps growing, so it is reset wherever commands are counted afresh. Expected
// widths are loaded separately through widths(), which keeps picture sizes out of the tests.
struct EffectFree {
  void operator()(Effect *effect) const { free(effect); }
};
using EffectPtr = std::unique_ptr<Effect, EffectFree>;

class EffectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char *medium = getenv("KALMIO_MEDIUM");
    ASSERT_NE(medium, nullptr);
    archive_ = file_archive_create((std::string(medium) + "/data/data.dar").c_str());
    ASSERT_NE(archive_, nullptr);
    ASSERT_EQ(video_init_memory(32), 1);
    ASSERT_EQ(color_key_init(), 1);
    ASSERT_EQ(effects_load(), 1);
    render_queue_reset();
    // A fixed seed gives rand() the same sequence in every run, so a failure can be repeated.
    srand(7);
  }
  void TearDown() override {
    effects_unload();
    render_queue_reset();
    video_shutdown();
    file_archive_free(archive_);
  }
  // The width of picture i of a set, read on its own for comparison.
  static std::vector<int> widths(const char *prefix, int count) {
    std::vector<Image *> images(count, nullptr);
    EXPECT_EQ(imageset_load(images.data(), count, prefix), 1);
    std::vector<int> result;
    // A missing picture becomes -1 instead of being left out, so index i still means picture i.
    for (Image *image : images) result.push_back(image ? image->width : -1);
    imageset_free(images.data(), count);
    return result;
  }

  // Any loaded picture, as the shape a glow lights.
  static Image *flare_picture() {
    // The effect is released on return, but EffectFree calls plain free() on the effect alone, so
    // the picture handed back outlives it.
    EffectPtr flare(effect_create(EFFECT_FLARE));
    return flare ? flare->picture : nullptr;
  }

  Archive *archive_ = nullptr;
};

TEST_F(EffectTest, FlareGrowsHoldsShrinksAndEndsOnTheSeventeenthTick) {
  std::vector<int> width = widths("field/flare/", FLARE_PICTURES);
  ASSERT_EQ(std::set<int>(width.begin(), width.end()).size(), width.size()) << "sizes tell the pictures apart";
  // The picture shown after each tick call; -1: finished.
  const int shown[17] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 4, 4, 4, 3, 2, 1, 0, -1};
  EffectPtr flare(effect_create(EFFECT_FLARE));
  ASSERT_NE(flare, nullptr);
  flare->x = 300;
  flare->y = 200;
  // A picture change must shift x and y by half the size difference. Going from 20 to 30 pixels
  // wide at x = 300, the centre is 310, so x has to become 295.
  const int centre_x = flare->x + flare->width / 2, centre_y = flare->y + flare->height / 2;
  EXPECT_EQ(flare->width, width[0]);
  // Growing takes two calls per picture and shrinking one: the widest stage holds from call 8 to
  // call 12, picture 0 is back at call 16, and call 17 finishes the flare.
  for (int call = 0; call < 17; ++call) {
    effect_tick(flare.get());
    if (shown[call] < 0) {
      EXPECT_TRUE(flare->flags & EFFECT_FINISHED) << "call " << call + 1;
      break;
    }
    ASSERT_FALSE(flare->flags & EFFECT_FINISHED) << "call " << call + 1;
    EXPECT_EQ(flare->width, width[shown[call]]) << "call " << call + 1;
    EXPECT_EQ(flare->x + flare->width / 2, centre_x) << "call " << call + 1;
    EXPECT_EQ(flare->y + flare->height / 2, centre_y) << "call " << call + 1;
  }
}

TEST_F(EffectTest, BurnRisesThirtyFourPixelsAndEndsOnTheThirtySixthTick) {
  std::vector<int> width = widths("field/burn/small/", BURN_PICTURES);
  EffectPtr burn(effect_create(EFFECT_BURN));
  ASSERT_NE(burn, nullptr);
  burn->x = 100;
  burn->y = 400;
  const int centre_x = burn->x + burn->width / 2;
  int changes = 0;
  Image *last = burn->picture;
  for (int call = 1; call <= 35; ++call) {
    effect_tick(burn.get());
    ASSERT_FALSE(burn->flags & EFFECT_FINISHED) << "call " << call;
    if (burn->picture != last) {
      ++changes;
      EXPECT_EQ(call, 2 * changes) << "each picture shows for two ticks";
      last = burn->picture;
    }
    EXPECT_EQ(burn->width, width[burn->frame]);
    EXPECT_EQ(burn->x + burn->width / 2, centre_x);
  }
  // Changes fall on calls 2, 4 and so on up to 34, which makes 17 changes and 18 pictures shown.
  EXPECT_EQ(changes, 17);
  // Only the total rise is checked, y = 366 after 35 calls, not how it is spread over them.
  EXPECT_EQ(burn->y, 400 - 34);
  effect_tick(burn.get());
  EXPECT_TRUE(burn->flags & EFFECT_FINISHED);
}

TEST_F(EffectTest, BurnSwitchesToTheLargePicturesAtItsFrame) {
  std::vector<int> small = widths("field/burn/small/", BURN_PICTURES);
  std::vector<int> large = widths("field/burn/large/", BURN_PICTURES);
  // With equal first widths, the check right after effect_burn_large() would pass even if nothing
  // had switched.
  ASSERT_NE(small[0], large[0]);
  EffectPtr burn(effect_create(EFFECT_BURN));
  ASSERT_NE(burn, nullptr);
  effect_burn_large(burn.get());
  EXPECT_EQ(burn->width, large[0]);
  // At two ticks a picture, six ticks lead to frame 3.
  for (int i = 0; i < 6; ++i) effect_tick(burn.get());
  EXPECT_EQ(burn->frame, 3);
  EXPECT_EQ(burn->width, large[3]) << "later pictures come from the large set too";
}

TEST_F(EffectTest, ConfettiStartsAboveTheTopEdgeWithinItsRanges) {
  // The starting values are random, so many pieces are made to probe the ranges, whose ends are
  // all allowed.
  for (int i = 0; i < 200; ++i) {
    EffectPtr piece(effect_create(EFFECT_CONFETTI));
    ASSERT_NE(piece, nullptr);
    ASSERT_GE(piece->variant, 0);
    ASSERT_LT(piece->variant, CONFETTI_VARIANTS);
    // The views of a variant lie together in the picture set, so variant 2 begins at 2 *
    // CONFETTI_VIEWS.
    EXPECT_EQ(piece->frame, piece->variant * CONFETTI_VIEWS);
    EXPECT_GE(piece->x, 50);
    EXPECT_LE(piece->x, 750);
    EXPECT_GT(piece->height, 0);
    // A piece 12 pixels high starts at y = -11, with just its bottom row on screen row 0.
    EXPECT_EQ(piece->y, 1 - piece->height);
    EXPECT_GE(piece->speed_x, -50);
    EXPECT_LE(piece->speed_x, 50);
    EXPECT_GE(piece->speed_y, 100);
    EXPECT_LE(piece->speed_y, 300);
    EXPECT_EQ(piece->sway_limit, abs(piece->speed_x));
  }
}

// The centre moves only by the piece's speed: picture changes keep it.
TEST_F(EffectTest, ConfettiFallsBySpeedInHundredths) {
  // Speeds are hundredths of a pixel per tick and the fraction carries over. At 250 the fall adds
  // up to 2.5, 5, 7.5 and 10, in whole pixels 2, 5, 7 and 10, hence steps of 2, 3, 2, 3.
  struct Case {
    int speed_x, speed_y;
    std::vector<int> steps_y;  // pixels fallen in successive ticks
  } cases[] = {
      {0, 100, {1, 1, 1, 1, 1, 1}},
      {0, 250, {2, 3, 2, 3, 2, 3}},
      {0, 300, {3, 3, 3, 3, 3, 3}},
  };
  for (const Case &c : cases) {
    EffectPtr piece(effect_create(EFFECT_CONFETTI));
    ASSERT_NE(piece, nullptr);
    piece->speed_x = c.speed_x;
    // The limit was taken from the random starting speed, so it has to be replaced together with
    // speed_x.
    piece->sway_limit = abs(c.speed_x);
    piece->speed_y = c.speed_y;
    const int centre_x = piece->x + piece->width / 2;
    int centre_y = piece->y + piece->height / 2;
    std::vector<int> steps;
    std::set<int> speeds_x;
    for (size_t i = 0; i < c.steps_y.size(); ++i) {
      effect_tick(piece.get());
      speeds_x.insert(piece->speed_x);
      // The centre is followed rather than y, because a picture of another height moves y as well.
      steps.push_back(piece->y + piece->height / 2 - centre_y);
      centre_y = piece->y + piece->height / 2;
      EXPECT_EQ(piece->x + piece->width / 2, centre_x) << "no speed: straight down";
    }
    EXPECT_EQ(steps, c.steps_y) << "speed " << c.speed_y;
    // Even with a limit of 0 the speed goes one past it before turning, but a few hundredths are
    // too little to move the piece a whole pixel sideways.
    EXPECT_EQ(speeds_x, (std::set<int>{-1, 0, 1})) << "it wiggles by a hundredth either way";
  }
}

TEST_F(EffectTest, ConfettiSwaysWithinItsLimitAndTurnsOver) {
  EffectPtr piece(effect_create(EFFECT_CONFETTI));
  ASSERT_NE(piece, nullptr);
  piece->speed_x = 20;
  piece->sway_limit = 20;
  piece->speed_y = 100;
  const int first = piece->variant * CONFETTI_VIEWS;
  // The view shown at creation is entered by hand, since the loop records only changes.
  std::vector<int> views{0};
  int low = piece->speed_x, high = piece->speed_x, held = 0;
  for (int tick = 0; tick < 200; ++tick) {
    int before = piece->frame;
    effect_tick(piece.get());
    low = std::min(low, piece->speed_x);
    high = std::max(high, piece->speed_x);
    // The tick that brings in a new view still counts towards the hold of the old one.
    ++held;
    if (piece->frame != before) {
      EXPECT_GE(held, 2);
      EXPECT_LE(held, 6) << "a view shows for 2 to 6 ticks";
      held = 0;
      views.push_back(piece->frame - first);
    }
  }
  // The speed turns one step beyond the limit of 20, on both sides.
  EXPECT_EQ(low, -21);
  EXPECT_EQ(high, 21);
  // With at most 6 ticks a view, 200 ticks bring some 33 changes, so 8 views are easily reached
  // and go past one full cycle.
  ASSERT_GE(views.size(), 8u);
  // The views run up to 3 and back without repeating either end, so entry 7 is cycle[1], view 1.
  const int cycle[6] = {0, 1, 2, 3, 2, 1};
  for (size_t i = 0; i < views.size(); ++i) EXPECT_EQ(views[i], cycle[i % 6]) << "change " << i;
}

TEST_F(EffectTest, DrawQueuesThePictureAndItsWipe) {
  EffectPtr flare(effect_create(EFFECT_FLARE));
  EffectPtr confetti(effect_create(EFFECT_CONFETTI));
  ASSERT_TRUE(flare && confetti);
  flare->x = 40;
  flare->y = 50;
  effect_draw(flare.get());
  auto effects = queued_records<EffectCommand>(CMD_DRAW_EFFECT);
  // Two half blends leave a quarter of the background, a half of a half.
  ASSERT_EQ(effects.size(), 2u) << "blended twice: three quarters cover";
  for (const EffectCommand &command : effects) {
    EXPECT_EQ(command.image, flare->picture);
    EXPECT_EQ(command.x, 40);
    EXPECT_EQ(command.y, 50);
    EXPECT_EQ(command.flags, static_cast<uint32_t>(EFFECT_BLEND));
  }
  auto wipes = queued_records<RectCommand>(CMD_RESTORE, true);
  // One wipe is enough for both blends, as they cover the same rectangle.
  ASSERT_EQ(wipes.size(), 1u);
  EXPECT_EQ(wipes[0].x, 40);
  EXPECT_EQ(wipes[0].y, 50);
  EXPECT_EQ(wipes[0].w, flare->width);
  EXPECT_EQ(wipes[0].h, flare->height);

  // Without this the flare's commands would be counted with the confetti's.
  render_queue_reset();
  effect_draw(confetti.get());
  auto draws = queued_records<DrawCommand>(CMD_DRAW);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].image, confetti->picture);
  EXPECT_EQ(draws[0].y, confetti->y);
  EXPECT_EQ(queued_records<RectCommand>(CMD_RESTORE, true).size(), 1u);
}

// A glow lights the picture its owner gives: the warm tint laid on twice in
// its first half, once in its second, then nothing; it lasts GLOW_TICKS.
TEST_F(EffectTest, GlowTintsItsPictureStrongThenFaintThenEnds) {
  EffectPtr glow(effect_create(EFFECT_GLOW));
  ASSERT_TRUE(glow);
  Image *shape = flare_picture();
  ASSERT_NE(shape, nullptr);
  effect_set_picture(glow.get(), shape);
  glow->x = 30;
  glow->y = 40;
  std::vector<size_t> tints;
  int ticks = 0;
  // The cap keeps a glow that never finishes from hanging the test; 100 ticks then fail the time
  // limit below.
  while (!(glow->flags & EFFECT_FINISHED) && ticks < 100) {
    render_queue_reset();
    effect_draw(glow.get());
    auto commands = queued_records<EffectCommand>(CMD_DRAW_EFFECT);
    for (const EffectCommand &c : commands) {
      EXPECT_EQ(c.image, shape);
      EXPECT_EQ(c.x, 30);
      EXPECT_EQ(c.y, 40);
      EXPECT_EQ(c.flags, static_cast<uint32_t>(EFFECT_TINT));
    }
    // Drawing comes before the tick, so the first entry describes the fresh glow and the last one
    // the state just before it finishes.
    tints.push_back(commands.size());
    effect_tick(glow.get());
    ++ticks;
  }
  EXPECT_EQ(ticks, GLOW_TICKS);
  // At 20 ms a tick this allows 15 ticks at most.
  EXPECT_LE(ticks * 20, 300) << "ms at 50 ticks a second";
  ASSERT_FALSE(tints.empty());
  EXPECT_EQ(tints.front(), 2u);
  EXPECT_EQ(tints.back(), 1u);
  // Read backwards the counts must not fall: 2, 2, 1, 1 becomes 1, 1, 2, 2, which is sorted.
  EXPECT_TRUE(std::is_sorted(tints.rbegin(), tints.rend())) << "it only fades";
  render_queue_reset();
  effect_draw(glow.get());
  EXPECT_TRUE(queued_records<EffectCommand>(CMD_DRAW_EFFECT).empty()) << "finished";
}

TEST_F(EffectTest, UnknownKindMakesNoEffect) {
  // The two values tried lie just outside the kinds, one below zero and one at the count.
  EXPECT_EQ(effect_create(-1), nullptr);
  EXPECT_EQ(effect_create(EFFECT_KIND_COUNT), nullptr);
}

}  // namespace
