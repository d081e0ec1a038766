// Drawing pieces: the notches of the bottom and right knobs show what lies
// under the piece, at both depths; a growing piece has no knobs. Every
// puzzle's hint captions stay on the screen.
#include <vector>

#include "game/images/font.h"
#include "tests/base/queued_commands.h"
#include "tests/puzzle/puzzle_fixture.h"

namespace {

class PieceDrawing : public PuzzleEnv, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override { set_up(GetParam()); }

  // The screen after drawing the pieces, in order, over a plain background.
  std::vector<unsigned char> render(std::initializer_list<const Piece *> pieces) {
    size_t size = size_t(SCREEN_WIDTH) * SCREEN_HEIGHT * video.bytes_per_pixel;
    memset(video.background_frame, 0x41, size);
    render_queue_reset();
    RectCommand all = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    render_queue_add(CMD_RESTORE, &all);
    for (const Piece *p : pieces) puzzle_draw_piece(p);
    const CommandBuffer &frame = render_queue.buffers[render_queue.current.load()];
    draw_execute_buffer(frame.bytes, frame.used);
    return std::vector<unsigned char>(video.screen_pixels, video.screen_pixels + size);
  }
  bool same(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b, int x, int y) const {
    size_t at = (size_t(y) * SCREEN_WIDTH + x) * video.bytes_per_pixel;
    return memcmp(&a[at], &b[at], video.bytes_per_pixel) == 0;
  }
};

TEST_P(PieceDrawing, NotchesShowThePieceBelow) {
  start(0);
  Piece *below = piece(0), *above = piece(1);
  below->x = 300;
  below->y = 300;
  // The upper piece's bottom notch lies over the middle of the lower piece.
  above->x = 300 + below->width / 2 - above->knob_offset[EDGE_BOTTOM];
  above->y = 300 + below->height / 2 - above->height;
  auto background = render({});
  auto only_below = render({below});
  auto only_above = render({above});
  auto both = render({below, above});
  struct Notch {
    int x, y, w, h;
  };
  const Notch notches[] = {
      {above->x + above->knob_offset[EDGE_BOTTOM] - 1, above->y + above->height - above->knob_size[EDGE_BOTTOM],
       above->fragment[EDGE_BOTTOM]->width, above->fragment[EDGE_BOTTOM]->height},
      {above->x + above->width - above->knob_size[EDGE_RIGHT], above->y + above->knob_offset[EDGE_RIGHT] - 1,
       above->fragment[EDGE_RIGHT]->width, above->fragment[EDGE_RIGHT]->height},
  };
  int shown_through = 0;
  for (const Notch &n : notches)
    for (int y = n.y; y < n.y + n.h; ++y)
      for (int x = n.x; x < n.x + n.w; ++x) {
        if (!same(only_above, background, x, y)) continue;  // the knob itself, not its notch
        EXPECT_TRUE(same(both, only_below, x, y)) << x << "," << y;
        shown_through += !same(only_below, background, x, y);
      }
  // The lower piece really lies under the notches, so the check above means something.
  EXPECT_GT(shown_through, 10);
}

TEST_P(PieceDrawing, GrowingPieceHasNoKnobs) {
  start(0);
  Piece *p = piece(0);
  p->x = 200;
  p->y = 200;
  piece_grow(p);
  p->grow_width = p->width;  // grown to full size but still growing
  p->grow_height = p->height;
  render_queue_reset();
  puzzle_draw_piece(p);
  for (const QueuedCommand &c : queued_commands()) {
    ASSERT_EQ(c.kind, CMD_DRAW_CLIPPED);
    Image *image = c.as<ClippedCommand>().image;
    EXPECT_TRUE(image == p->body || image == p->symbol);
  }
  EXPECT_EQ(queued_commands().size(), 2u);
  auto shown = render({p});
  auto background = render({});
  // Above the top edge, where the top knob would stick out, nothing is drawn.
  for (int x = p->x; x < p->x + p->width; ++x)
    for (int y = p->y - p->knob_size[EDGE_TOP]; y < p->y; ++y) EXPECT_TRUE(same(shown, background, x, y)) << x;
  // Once grown, the knobs come with it.
  for (int i = 0; i < 3; ++i) piece_animate(p, 0, 0);
  EXPECT_FALSE(p->flags & PIECE_GROWING);
  render_queue_reset();
  puzzle_draw_piece(p);
  bool top_knob = false;
  for (const DrawCommand &d : queued_records<DrawCommand>(CMD_DRAW)) top_knob |= d.image == p->fragment[EDGE_TOP];
  EXPECT_TRUE(top_knob);
}

INSTANTIATE_TEST_SUITE_P(Depths, PieceDrawing, ::testing::Values(16, 32));

using HintDrawing = PuzzleEnv;

// Once all captions have come up, every caption's frame lies within the
// screen, no two frames overlap, so no text hides another, and every pointer
// line starts at the edge of a frame and crosses no other caption on its way
// to what it points at.
TEST_F(HintDrawing, EveryPuzzlesCaptionsFitOnTheScreenApart) {
  ASSERT_EQ(font_load(), 1);
  auto inside = [](const FillCommand &f, int x, int y) {
    return x >= f.x && x < f.x + f.w && y >= f.y && y < f.y + f.h;
  };
  for (int p = 0; p < PUZZLE_COUNT; ++p) {
    SCOPED_TRACE(p);
    start(p);
    captions_clear();
    puzzle_show_hints(state);
    captions_start();
    for (int t = 0; t < 400; ++t) {
      input_poll();
      captions_step();
    }
    render_queue_reset();
    overlays_draw();
    std::vector<FillCommand> frames = queued_records<FillCommand>(CMD_FRAME);
    EXPECT_GE(frames.size(), 3u);
    for (size_t i = 0; i < frames.size(); ++i) {
      const FillCommand &f = frames[i];
      SCOPED_TRACE(::testing::Message() << "caption " << i << " at " << f.x << ", " << f.y << " size " << f.w
                                        << " x " << f.h);
      EXPECT_GE(f.x, 0);
      EXPECT_LE(f.x + f.w, SCREEN_WIDTH);
      EXPECT_GE(f.y, 0);
      EXPECT_LE(f.y + f.h, SCREEN_HEIGHT);
      for (size_t j = 0; j < i; ++j) {
        const FillCommand &g = frames[j];
        const bool apart = f.x + f.w <= g.x || g.x + g.w <= f.x || f.y + f.h <= g.y || g.y + g.h <= f.y;
        EXPECT_TRUE(apart) << "overlaps caption " << j;
      }
    }
    for (const LineCommand &line : queued_records<LineCommand>(CMD_LINE)) {
      SCOPED_TRACE(::testing::Message() << "the line from " << line.x0 << ", " << line.y0 << " to " << line.x1
                                        << ", " << line.y1);
      int starts_at = 0;
      for (const FillCommand &f : frames) {
        const FillCommand around = {f.x - 1, f.y - 1, f.w + 2, f.h + 2, {}, 0};
        starts_at += inside(around, line.x0, line.y0) && !inside(f, line.x0, line.y0);
      }
      EXPECT_EQ(starts_at, 1);
      for (int k = 0; k <= 64; ++k) {
        const int x = line.x0 + (line.x1 - line.x0) * k / 64, y = line.y0 + (line.y1 - line.y0) * k / 64;
        for (const FillCommand &f : frames) EXPECT_FALSE(inside(f, x, y)) << "crosses a caption at " << x << ", " << y;
      }
    }
  }
  captions_clear();
  font_free();
}

}  // namespace
