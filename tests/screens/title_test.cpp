// The title screen: picking rows by click and key, the button column, the
// alternating preview slides, hints blocking picks, and the master marks.
#include "game/screens/title.h"

#include <vector>

#include "game/base/list.h"
#include "game/images/image.h"
#include "game/puzzle/puzzle_table.h"
#include "game/screens/dialog.h"
#include "tests/base/queued_commands.h"
#include "tests/screens/screen_env.h"

namespace {

class TitleTest : public ScreenEnv {
 protected:
  void SetUp() override {
    ScreenEnv::SetUp();
    ASSERT_EQ(title_load(), 1);
    title_enter();
    screen_request(SCREEN_TITLE);
  }
  void TearDown() override {
    title_unload();
    ScreenEnv::TearDown();
  }
  void tick(std::initializer_list<int> held = {}, bool left = false) {
    poll(held, left);
    title_input();
    captions_step();
  }
  void press(int key) {
    tick({key});
    tick();
  }
  void click(int x, int y) {
    point(x, y);
    tick();
    tick({}, true);
    tick();
  }
  // Lets a running slide finish.
  void settle() {
    for (int i = 0; i < 30 && (title_sliding() || title_shown_row() != title_selected_row()); ++i) tick();
  }
  // The clipped preview draws of one frame.
  std::vector<ClippedCommand> preview_draws() {
    render_queue_reset();
    title_draw();
    return queued_records<ClippedCommand>(CMD_DRAW_CLIPPED);
  }
};

TEST_F(TitleTest, ClickEdgesOfTheList) {
  struct Case {
    int x, y, row;
  } cases[] = {
      {30, 130, 0},  {300, 130, 0},  {29, 130, -1}, {301, 130, -1}, {100, 129, -1},
      {100, 164, 0}, {100, 165, 1},  {100, 514, 10}, {100, 515, -1}, {30, 514, 10},
  };
  for (const Case &c : cases) {
    title_unload();
    ASSERT_EQ(title_load(), 1);
    title_enter();
    click(c.x, c.y);
    EXPECT_EQ(title_selected_row(), c.row) << c.x << ", " << c.y;
  }
}

TEST_F(TitleTest, ArrowKeysStepAndStopAtTheEnds) {
  press(SDLK_DOWN);
  EXPECT_EQ(title_selected_row(), 0);
  press(SDLK_UP);
  EXPECT_EQ(title_selected_row(), 0);
  for (int i = 0; i < 12; ++i) press(SDLK_DOWN);
  EXPECT_EQ(title_selected_row(), 10);

  title_unload();
  ASSERT_EQ(title_load(), 1);
  title_enter();
  press(SDLK_UP);
  EXPECT_EQ(title_selected_row(), 10);
}

TEST_F(TitleTest, ColumnGrowsOncePickedAndReturnPlays) {
  EXPECT_EQ(title_button_count(), 5);
  press(SDLK_RETURN);
  EXPECT_EQ(screen_requested(), SCREEN_TITLE);
  // "Choose a puzzle" stands where the preview goes.
  EXPECT_TRUE(preview_draws().empty());

  press(SDLK_DOWN);
  settle();
  EXPECT_EQ(title_button_count(), 8);
  press(SDLK_RETURN);
  EXPECT_EQ(screen_requested(), SCREEN_DIALOG);
  EXPECT_EQ(game_session->selected_puzzle, PUZZLE_LIST_ORDER[0]);
}

// Escape and the Quit button both ask before leaving; neither ends the game.
TEST_F(TitleTest, EscapeAndQuitAskToExit) {
  press(SDLK_ESCAPE);
  EXPECT_EQ(screen_requested(), SCREEN_DIALOG);
  EXPECT_STREQ(dialog_message(), "Exit program?");
  screen_request(SCREEN_TITLE);
  dialog_ask_return();
  Image *quit = title_quit_picture(0);
  ASSERT_NE(quit, nullptr);
  click(310 + quit->width / 2, 121 + quit->height / 2);
  EXPECT_EQ(screen_requested(), SCREEN_DIALOG);
  EXPECT_STREQ(dialog_message(), "Exit program?");
  EXPECT_FALSE(game_session->flags.load() & SESSION_QUIT);
}

TEST_F(TitleTest, SuccessivePicksSlideInOppositeDirections) {
  Image *first = title_preview(PUZZLE_LIST_ORDER[0]);
  press(SDLK_DOWN);
  // The slide starts in the tick of the pick: the incoming preview enters
  // from the right.
  auto draws = preview_draws();
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws.back().image, first);
  EXPECT_GT(draws.back().x, 400);
  EXPECT_EQ(draws.back().clip_x, 400);
  EXPECT_EQ(draws.back().clip_w, first->width);
  settle();
  draws = preview_draws();
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws.back().x, 400);
  EXPECT_EQ(draws.back().y, 192 - first->height / 2);
  EXPECT_EQ(title_shown_row(), 0);

  // Down again: this time the new preview comes in from the left.
  press(SDLK_DOWN);
  draws = preview_draws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[1].image, title_preview(PUZZLE_LIST_ORDER[1]));
  EXPECT_LT(draws[1].x, 400);
  EXPECT_EQ(draws[0].image, first);
  EXPECT_GT(draws[0].x, 400);  // the old one leaves rightwards
}

TEST_F(TitleTest, PickDuringASlideHighlightsAtOnceAndPreviewFollowsLater) {
  press(SDLK_DOWN);
  ASSERT_TRUE(title_sliding());
  press(SDLK_DOWN);
  EXPECT_EQ(title_selected_row(), 1);
  EXPECT_EQ(title_shown_row(), -1);
  settle();
  EXPECT_EQ(title_shown_row(), 1);
  EXPECT_FALSE(title_sliding());
}

TEST_F(TitleTest, LeavingMidSlideShowsTheFinalPreviewOnReturn) {
  press(SDLK_DOWN);
  settle();
  press(SDLK_DOWN);
  ASSERT_TRUE(title_sliding());
  title_leave();
  title_enter();
  auto draws = preview_draws();
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws.back().x, 400);
  // And no slide replays afterwards.
  for (int i = 0; i < 15; ++i) {
    tick();
    EXPECT_FALSE(title_sliding());
    EXPECT_EQ(title_shown_row(), 1);
  }
  draws = preview_draws();
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws.back().image, title_preview(PUZZLE_LIST_ORDER[1]));
  EXPECT_EQ(draws.back().x, 400);
}

TEST_F(TitleTest, HintsBlockPicksAndClicksButNotReturn) {
  press(SDLK_DOWN);
  settle();
  // The Help button, second from the bottom of the column (buttons 36 high).
  click(780, 590 - 2 * 36 + 18);
  ASSERT_TRUE(captions_running());
  press(SDLK_DOWN);
  EXPECT_EQ(title_selected_row(), 0);
  click(100, 300);
  EXPECT_EQ(title_selected_row(), 0);
  press(SDLK_RETURN);
  EXPECT_FALSE(captions_running());
  EXPECT_EQ(screen_requested(), SCREEN_DIALOG);
}

TEST_F(TitleTest, MasterMarksFollowThePlayer) {
  scores_record(10, "Ben", 100);  // Time, row 1
  scores_record(8, "Ben", 900);   // Factors, too slow for a master
  auto marks = [this] {
    render_queue_reset();
    title_draw();
    std::vector<int> rows;
    for (const DrawCommand &draw : queued_records<DrawCommand>(CMD_DRAW))
      if (draw.x == 22) rows.push_back((draw.y - 135) / 35);
    return rows;
  };
  EXPECT_TRUE(marks().empty());
  session_set_player_name(game_session, "ben");
  title_enter();
  EXPECT_EQ(title_master_mask(), 1u << 10);
  EXPECT_EQ(marks(), std::vector<int>{1});
}

}  // namespace
