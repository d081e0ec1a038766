// The game's cursor: loading its three pictures, the hot spots, selection,
// visibility, and the system pointer hidden while it lives.
#include "game/input/cursor.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "game/display/draw.h"
#include "game/images/image.h"
#include "game/input/input.h"
#include "tests/input/fake_input.h"
#include "tests/images/images_fixture.h"

namespace {

// Moves a fake mouse, calls cursor_draw and reads the commands it left in the render queue, so
// nothing has to be shown. The fixture brings up SDL video, the in-memory display and the input
// before a test loads the cursor, and frees the cursor first afterwards. Each test's archive is
// local to its body and is gone by then, so cursor_free has to work without it. records_of copies
// raw record bytes into T, so the kind asked for must be the one that T describes.
template <typename T>
std::vector<T> records_of(const std::vector<QueuedCommand> &commands, int kind) {
  std::vector<T> records;
  for (const QueuedCommand &command : commands)
    if (command.kind == kind) records.push_back(command.as<T>());
  return records;
}

// Three pictures of distinct sizes, so each cursor can be told by its size.
std::vector<Member> cursor_members() {
  std::vector<Member> members;
  for (int i = 1; i <= 3; i++) {
    // Picture i is 10 + i wide and 16 + i high: 11 x 17, 12 x 18 and 13 x 19. The header below
    // must state the same numbers or the picture is rejected.
    std::string row(10 + i, 'w');
    row[0] = 'k';  // a transparent pixel
    std::vector<std::string> rows(16 + i, row);
    std::string header = std::to_string(10 + i) + " " + std::to_string(16 + i) + " 2 1";
    members.push_back(xpm_member("control/mouse/00" + std::to_string(i) + "/001.xpm",
                                 xpm_text(header, {"k c #EA008A", "w c #FFFFFF"}, rows)));
  }
  return members;
}

class CursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_TRUE(display_at_depth(32));
    fake_input = FakeInput();
    input_set_device(&FAKE_INPUT_DEVICE);
    ASSERT_EQ(input_init(), 1);
  }
  void TearDown() override {
    cursor_free();
    input_free();
    input_set_device(nullptr);
    video_shutdown();
    render_queue_reset();
    SDL_Quit();
  }
  // The cursor sees the new position only through the snapshot that input_poll takes.
  void move_to(int x, int y) {
    fake_input.x = x;
    fake_input.y = y;
    input_poll();
  }
  // The cursor's queued draw, or width -1 when nothing was queued.
  struct Placed {
    int x, y, width;
  };
  // The queue is emptied first, so the counts belong to this one draw. A drawn cursor must also
  // leave one restore command in the next frame, covering exactly its own rectangle, or it would
  // leave a trail.
  Placed draw_once() {
    render_queue_reset();
    cursor_draw();
    auto draws = records_of<DrawCommand>(current_frame(), CMD_DRAW);
    if (draws.empty()) return {0, 0, -1};
    EXPECT_EQ(draws.size(), 1u);
    auto wipes = records_of<RectCommand>(next_frame(), CMD_RESTORE);
    EXPECT_EQ(wipes.size(), 1u);
    if (!wipes.empty()) {
      EXPECT_EQ(wipes[0].x, draws[0].x);
      EXPECT_EQ(wipes[0].y, draws[0].y);
      EXPECT_EQ(wipes[0].w, draws[0].image->width);
      EXPECT_EQ(wipes[0].h, draws[0].image->height);
    }
    return {draws[0].x, draws[0].y, draws[0].image->width};
  }
};

TEST_F(CursorTest, DrawsTheSelectedPictureAtItsHotSpot) {
  ArchiveFixture archive(cursor_members());
  ASSERT_NE(archive.archive, nullptr);
  ASSERT_EQ(cursor_init(), 1);
  EXPECT_EQ(cursor_selected(), CURSOR_NORMAL);
  move_to(0, 0);
  EXPECT_EQ(draw_once().width, -1);  // nothing until a screen shows it
  cursor_show(1);
  const struct {
    int id, mouse_x, mouse_y, x, y, width;
  } cases[] = {
      {CURSOR_NORMAL, 0, 0, 0, 0, 11},
      {CURSOR_OPEN_HAND, 0, 0, -4, -2, 12},
      {CURSOR_CLOSED_HAND, 0, 0, -4, -1, 13},
      {CURSOR_OPEN_HAND, 400, 300, 396, 298, 12},
      {CURSOR_NORMAL, 799, 599, 799, 599, 11},
  };
  // The picture is placed at the mouse position minus its hot spot: the open hand's is 4, 2, so
  // 400, 300 gives 396, 298. Positions are queued unclipped, even negative ones or those reaching
  // past the right edge.
  for (const auto &c : cases) {
    cursor_select(c.id);
    move_to(c.mouse_x, c.mouse_y);
    Placed placed = draw_once();
    EXPECT_EQ(placed.x, c.x) << "cursor " << c.id;
    EXPECT_EQ(placed.y, c.y) << "cursor " << c.id;
    EXPECT_EQ(placed.width, c.width) << "cursor " << c.id;
  }
  cursor_show(0);
  EXPECT_EQ(draw_once().width, -1);
}

TEST_F(CursorTest, SelectionOutsideTheTableIsIgnored) {
  ArchiveFixture archive(cursor_members());
  ASSERT_EQ(cursor_init(), 1);
  // Selecting something other than the initial cursor tells an ignored id from a fall back to the
  // normal one.
  cursor_select(CURSOR_CLOSED_HAND);
  for (int id : {3, -1, 1000, -1000}) {
    cursor_select(id);
    EXPECT_EQ(cursor_selected(), CURSOR_CLOSED_HAND) << id;
  }
}

TEST_F(CursorTest, SystemPointerHiddenWhileLoadedAndBackAfterwards) {
  ArchiveFixture archive(cursor_members());
  SDL_Cursor *system = SDL_GetCursor();
  ASSERT_EQ(cursor_init(), 1);
  SDL_Cursor *hidden = SDL_GetCursor();
  ASSERT_NE(hidden, nullptr);
  EXPECT_NE(hidden, system);
  // Hidden by a transparent picture, not by turning the pointer off.
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  // SDL 1.2 keeps one bit per pixel in each plane, hence w * h / 8 bytes; a pixel with both bits 0
  // is transparent.
  for (int i = 0; i < hidden->area.w * hidden->area.h / 8; i++) {
    EXPECT_EQ(hidden->data[i], 0);
    EXPECT_EQ(hidden->mask[i], 0);
  }
  cursor_free();
  EXPECT_EQ(SDL_GetCursor(), system);
  cursor_free();  // a second free is harmless
  EXPECT_EQ(SDL_GetCursor(), system);
}

TEST_F(CursorTest, MissingPictureFailsAndFreeingAfterwardsIsSafe) {
  std::vector<Member> members = cursor_members();
  members.pop_back();  // no closed hand
  ArchiveFixture archive(members);
  SDL_Cursor *system = SDL_GetCursor();
  EXPECT_EQ(cursor_init(), -1);
  // Showing it rules out invisibility as the reason why nothing is drawn below.
  cursor_show(1);
  cursor_free();
  EXPECT_EQ(SDL_GetCursor(), system);
  EXPECT_EQ(draw_once().width, -1);
}

}  // namespace
