// Images: run lists at both depths, picture sets from the archive, the
// commands image drawing queues and what they draw, and sliding pictures.
#include "game/images/image.h"

#include <gtest/gtest.h>

#include "game/display/draw.h"
#include "game/images/xpm.h"
#include "tests/images/images_fixture.h"

namespace {

// An image from rows of K (the colour key) and O (opaque white) pixels.
Image *pattern_image(const std::vector<std::string> &rows, int depth) {
  std::vector<std::string> xpm_rows;
  for (std::string row : rows) {
    // Each row is a copy, so the caller's table stays as written. Whatever is not K counts as
    // opaque.
    for (char &c : row) c = c == 'K' ? 'k' : 'o';
    xpm_rows.push_back(row);
  }
  // The width comes from the first row alone, so the rows must have equal length; an empty list
  // gives a 0 x 0 header.
  const int width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  const std::string text = xpm_text(std::to_string(width) + " " + std::to_string(rows.size()) + " 2 1",
                                    {"k c #EA008A", "o c #FFFFFF"}, xpm_rows);
  return xpm_load_text(text.data(), text.size(), depth, "pattern.xpm");
}

// Copies the whole list, end markers included, so a comparison also catches a missing or extra
// marker.
std::vector<int32_t> runs_of(const Image *image) {
  return std::vector<int32_t>(image->runs, image->runs + image->run_count);
}

// Runs alternate between transparent and opaque and each row starts with a transparent one, so a
// row that opens with an opaque pixel starts with a run of 0. In the cases -1 closes a row and -2
// the image: "OOK", "KOO" gives 0, 2, 1, -1, then 1, 2, -1, -2.
TEST(ImageRuns, PatternsInPixelsTimesBytesAtBothDepths) {
  // Expected runs in pixels; markers stay as they are.
  const struct {
    std::vector<std::string> rows;
    std::vector<int32_t> pixel_runs;
  } cases[] = {
      {{"KKOOOK"}, {2, 3, 1, -1, -2}},
      {{"OK"}, {0, 1, 1, -1, -2}},
      {{"K"}, {1, -1, -2}},
      {{"KKK"}, {3, -1, -2}},
      {{"OOK", "KOO"}, {0, 2, 1, -1, 1, 2, -1, -2}},
      {{"OKOKO"}, {0, 1, 1, 1, 1, 1, -1, -2}},
  };
  for (int depth : {16, 32}) {
    const int bytes = depth / 8;
    for (const auto &c : cases) {
      SCOPED_TRACE(testing::Message() << depth << " bits, " << c.rows[0]);
      Image *image = pattern_image(c.rows, depth);
      ASSERT_NE(image, nullptr);
      std::vector<int32_t> expected;
      // Only lengths scale with the pixel size; negative entries are markers. 2, 3, 1, -1, -2
      // becomes 4, 6, 2, -1, -2 at 16 bits and 8, 12, 4, -1, -2 at 32.
      for (int32_t v : c.pixel_runs) expected.push_back(v < 0 ? v : v * bytes);
      EXPECT_EQ(runs_of(image), expected);
      image_free(image);
    }
  }
}

TEST(ImageRuns, KeyNeighboursAreTransparentOnlyAtSixteenBits) {
  // Colours that pack like the key in RGB565, and just outside that range.
  const std::string text = xpm_text("5 1 5 1",
                                    {"a c #E8008B", "b c #EF038F", "c c #EA008A", "d c #E7008A", "e c #EA048A"},
                                    {"abcde"});
  Image *at16 = xpm_load_text(text.data(), text.size(), 16, "near.xpm");
  Image *at32 = xpm_load_text(text.data(), text.size(), 32, "near.xpm");
  ASSERT_TRUE(at16 && at32);
  // RGB565 drops the low three bits of red and blue and the low two of green, so a, b and c all
  // pack to 29, 0, 17 like the key: three pixels of 2 bytes make 6. In d red falls to 28 and in e
  // green rises to 1, which leaves 4 opaque bytes.
  EXPECT_EQ(runs_of(at16), (std::vector<int32_t>{6, 4, -1, -2}));
  // With all eight bits kept only c equals the key, so it splits the row: nothing transparent, a
  // and b, c, then d and e, at 4 bytes a pixel.
  EXPECT_EQ(runs_of(at32), (std::vector<int32_t>{0, 8, 4, 8, -1, -2}));
  image_free(at16);
  image_free(at32);
}

TEST(ImageRuns, RebuildReplacesTheListAndFollowsTheDisplayKey) {
  // image_new and image_build_runs take no depth here, so the display has to be set up first; 2 x
  // 1 pixels at 4 bytes give the size of 8.
  ASSERT_TRUE(display_at_depth(32));
  Image *image = image_new(2, 1);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->size, 8);
  // Bytes run blue, green, red, unused, so the first pixel is the key EA008A and the second an
  // opaque colour.
  const unsigned char pixels[] = {0x8A, 0x00, 0xEA, 0x00, 1, 2, 3, 0};
  std::memcpy(image->pixels, pixels, sizeof pixels);
  image_build_runs(image);
  EXPECT_EQ(runs_of(image), (std::vector<int32_t>{4, 4, -1, -2}));
  image->pixels[0] = 0;  // the first pixel turns opaque
  image_build_runs(image);
  // With its blue byte cleared the first pixel no longer matches the key, so both pixels merge
  // into one opaque run of 8 bytes behind an empty transparent one.
  EXPECT_EQ(runs_of(image), (std::vector<int32_t>{0, 8, -1, -2}));
  image_free(image);
  image_free(nullptr);
  video_shutdown();
}

TEST(ImageSet, LoadsNumberedPicturesAndStopsAtTheFirstMissing) {
  std::vector<Member> members;
  // Number 4 is left out, and picture i is i pixels wide so that its width tells which file filled
  // a slot.
  for (int i : {1, 2, 3, 5, 6, 7})
    members.push_back(xpm_member("credits/00" + std::to_string(i) + ".xpm",
                                 xpm_text(std::to_string(i) + " 1 1 1", {"a c #FFFFFF"}, {std::string(i, 'a')})));
  ArchiveFixture archive(members);
  ASSERT_NE(archive.archive, nullptr);
  ASSERT_TRUE(display_at_depth(16));
  LogCapture log;

  Image *images[7] = {};
  // A failed load keeps the pictures read before the gap. Numbers 5 to 7 exist in the archive but
  // their slots stay null, because loading stops at 4.
  EXPECT_EQ(imageset_load(images, 7, "credits/"), -1);
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(images[i], nullptr);
    EXPECT_EQ(images[i]->width, i + 1);
  }
  for (int i = 3; i < 7; ++i) EXPECT_EQ(images[i], nullptr);
  EXPECT_NE(log.text().find("Error loading xpm file credits/004.xpm\n"), std::string::npos);
  // Freeing must cope with a partly filled array, and it nulls the slots so the same array can be
  // loaded again.
  imageset_free(images, 7);
  for (Image *image : images) EXPECT_EQ(image, nullptr);

  EXPECT_EQ(imageset_load(images, 3, "credits/"), 1);
  // A count of zero succeeds without touching the array.
  EXPECT_EQ(imageset_load(images + 3, 0, "credits/"), 1);
  EXPECT_EQ(images[3], nullptr);
  imageset_free(images, 7);
  video_shutdown();
}

// What image drawing queues, executed on an in-memory screen at both depths.
TEST(ImageDraw, QueuedCommandsDrawOnlyOpaquePixels) {
  for (int depth : {16, 32}) {
    SCOPED_TRACE(depth);
    ASSERT_TRUE(display_at_depth(depth));
    draw_select_primitives();
    Image *image = pattern_image({"KO", "OK"}, depth);
    ASSERT_NE(image, nullptr);

    // The last argument also queues an erase for the next frame: a restore of the 2 x 2 area the
    // image covers.
    image_draw(image, 10, 20, true);
    std::vector<QueuedCommand> now = current_frame(), next = next_frame();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].kind, CMD_DRAW);
    const DrawCommand draw = now[0].as<DrawCommand>();
    EXPECT_EQ(draw.image, image);
    EXPECT_EQ((std::vector<int>{draw.x, draw.y}), (std::vector<int>{10, 20}));
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].kind, CMD_RESTORE);
    const RectCommand erase = next[0].as<RectCommand>();
    EXPECT_EQ((std::vector<int>{erase.x, erase.y, erase.w, erase.h}), (std::vector<int>{10, 20, 2, 2}));

    // Executing the frame: the key pixels leave the (black) screen untouched.
    const CommandBuffer &buffer = render_queue.buffers[render_queue.current.load()];
    draw_execute_buffer(buffer.bytes, buffer.used);
    const Rgb8 white = depth == 16 ? Rgb8{0xF8, 0xFC, 0xF8} : Rgb8{0xFF, 0xFF, 0xFF};
    const Rgb8 black{0, 0, 0};
    EXPECT_EQ(pixel_at(video.screen_pixels, 10, 20), black);
    EXPECT_EQ(pixel_at(video.screen_pixels, 11, 20), white);
    EXPECT_EQ(pixel_at(video.screen_pixels, 10, 21), white);
    EXPECT_EQ(pixel_at(video.screen_pixels, 11, 21), black);

    // Partly off the screen on every side: only the parts inside are drawn,
    // up to the last row and column.
    render_queue_reset();
    // Only one pixel of each image lands on the screen, its top left at (799, 599) and its bottom
    // right at (0, 0). Both are key pixels, so the screen stays black.
    image_draw(image, 799, 599, false);
    image_draw(image, -1, -1, false);
    const CommandBuffer &edges = render_queue.buffers[render_queue.current.load()];
    draw_execute_buffer(edges.bytes, edges.used);
    EXPECT_EQ(pixel_at(video.screen_pixels, 799, 599), black) << "the image's key corner";
    EXPECT_EQ(pixel_at(video.screen_pixels, 0, 0), black) << "the image's other key corner";
    EXPECT_EQ(pixel_at(video.screen_pixels, 798, 599), black);
    EXPECT_EQ(pixel_at(video.screen_pixels, 799, 598), black);
    // The queue was not reset, so these join the two commands above, and edges, being a reference,
    // sees the larger count: all four are executed. At (0, -1) the image's lower left pixel, an
    // opaque one, lands on (0, 0).
    image_draw(image, 798, 598, false);
    image_draw(image, 0, -1, false);
    draw_execute_buffer(edges.bytes, edges.used);
    EXPECT_EQ(pixel_at(video.screen_pixels, 799, 598), white);
    EXPECT_EQ(pixel_at(video.screen_pixels, 798, 599), white);
    EXPECT_EQ(pixel_at(video.screen_pixels, 0, 0), white);

    render_queue_reset();
    // The show variant queues a restore of the same area behind its background draw, in the
    // current frame; the plain one queues the draw alone, hence three commands in total.
    image_draw_background_show(image, 795, 595);
    image_draw_background(image, 0, 0);
    now = current_frame();
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ((std::vector<int>{now[0].kind, now[1].kind, now[2].kind}),
              (std::vector<int>{CMD_DRAW_BACKGROUND, CMD_RESTORE, CMD_DRAW_BACKGROUND}));
    const RectCommand show = now[1].as<RectCommand>();
    EXPECT_EQ((std::vector<int>{show.x, show.y, show.w, show.h}), (std::vector<int>{795, 595, 2, 2}));
    EXPECT_TRUE(next_frame().empty());
    image_free(image);
    // The queued commands still point at the image just freed, so they are dropped before the next
    // depth executes a frame.
    render_queue_reset();
  }
  video_shutdown();
}

TEST(ImageSlide, StepsArrivalAndIdleSlides) {
  // Only positions, steps and flags are checked, so an empty image will do.
  Image image{};
  // A step is the distance divided by the count, rounded towards zero: 31 / 10 gives 3. Where that
  // would be 0, as for 5 / 10, the whole distance is one step. Landing exactly on the target is
  // reported only by the following call, so 400 to 405 arrives at call 2.
  const struct {
    int x0, x1, steps;
    int step;          // expected step_x
    int arrival_call;  // slide_step call that reports arrival
  } cases[] = {
      {400, 430, 10, 3, 11},  // lands on the target at the tenth, counted at the next
      {400, 405, 10, 5, 2},   // short distance: one step
      {430, 400, 10, -3, 11},
      {400, 431, 10, 3, 11},  // passes the target at the eleventh: arrived at once
      {400, 420, 0, 20, 2},   // steps below 1 count as 1
      {400, 400, 5, 0, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << " -> " << c.x1 << " in " << c.steps);
    ImageSlide slide{};
    slide_start(&slide, &image, c.x0, 100, c.x1, 100, c.steps);
    EXPECT_EQ(slide.step_x, c.step);
    EXPECT_EQ(slide.step_y, 0);
    int calls = 0;
    // The cap turns a slide that never arrives into a failed count instead of an endless loop.
    while (!(slide.flags & SLIDE_ARRIVED) && calls < 100) {
      slide_step(&slide);
      ++calls;
    }
    EXPECT_EQ(calls, c.arrival_call);
    // An overshoot is pulled back: from 400 to 431 the eleventh step would reach 433, yet x ends
    // at 431.
    EXPECT_EQ(slide.x, c.x1);
    slide_step(&slide);  // arrived: nothing changes
    EXPECT_EQ(slide.x, c.x1);
  }

  ImageSlide diagonal{};
  // Each axis gets its own step: 100 / 10 is 10, while -7 / 10 rounds to 0 and so becomes the full
  // -7.
  slide_start(&diagonal, &image, 0, 0, 100, -7, 10);
  EXPECT_EQ((std::vector<int>{diagonal.step_x, diagonal.step_y}), (std::vector<int>{10, -7}));
  slide_step(&diagonal);
  EXPECT_EQ((std::vector<int>{diagonal.x, diagonal.y}), (std::vector<int>{10, -7}));
  // Finishing jumps straight to the target, with nine horizontal steps still to go, and marks the
  // slide as arrived.
  slide_finish(&diagonal);
  EXPECT_EQ((std::vector<int>{diagonal.x, diagonal.y}), (std::vector<int>{100, -7}));
  EXPECT_TRUE(diagonal.flags & SLIDE_ARRIVED);

  // This slide was never started, so its flags are 0 and a step must leave x at 5 even though a
  // step and a target are set.
  ImageSlide idle{};
  idle.x = 5;
  idle.target_x = 50;
  idle.step_x = 5;
  slide_step(&idle);
  EXPECT_EQ(idle.x, 5);
  EXPECT_EQ(idle.flags, 0u);
}

}  // namespace
