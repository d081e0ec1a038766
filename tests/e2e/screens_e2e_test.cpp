// The splash, credits and score screens in the real program under Xvfb: the
// splash's panel and its Continue, Quit and closing Leave; the credits' skip
// and return; the score table's reveal, skip and return for a puzzle with an
// empty log.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/archive_pictures.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/puzzle_flow.h"

namespace {

// Where the controls are (their centres).
constexpr int SCORES_Y = 412, CREDITS_Y = 494, EXIT_Y = 576;
constexpr int FIRST_ROW_X = 100, FIRST_ROW_Y = 147;
constexpr int YES_X = 347, YES_Y = 305;

const e2e::Rgb PANEL_CREAM = {248, 244, 224};
const e2e::Rgb CONTINUE_GREEN = {88, 172, 72};
const e2e::Rgb LEAVE_ORANGE = {240, 127, 46};
const e2e::Rgb PLACE_GOLD = {230, 190, 0};
const e2e::Rgb LABEL_GREY = {200, 200, 200};

// Waits up to 5 s for the title after an action that leads to it.
bool wait_for_title(e2e::PuzzleRun &run) {
  return e2e::wait_until([&] { return run.title_shown(); }, 5000);
}

TEST(SplashE2E, ContinueWipesToTheTitleAndTitleQuitAsksBeforeEnding) {
  e2e::Medium medium;
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.started()) << run.game().output();
  ASSERT_TRUE(e2e::wait_for_splash_panel(run.x())) << "the panel comes after its delay";
  // Its buttons show a tick or two after the panel.
  EXPECT_TRUE(e2e::wait_until(
      [&] {
        return run.shot("splash_opening")
                   .count_near(e2e::SPLASH_LOWER_X - 40, e2e::SPLASH_LOWER_Y - 5, 80, 10, CONTINUE_GREEN, 24) > 200;
      },
      3000))
      << "the opening variant offers Continue";
  EXPECT_TRUE(e2e::press_splash_button(run.x(), e2e::SPLASH_LOWER_X, e2e::SPLASH_LOWER_Y));
  EXPECT_TRUE(wait_for_title(run));
  // Quit asks first; No goes back to the title with the game running.
  run.click(e2e::TITLE_QUIT_X, e2e::TITLE_QUIT_Y);
  e2e::sleep_ms(800);
  e2e::Screenshot question = run.shot("quit_question");
  EXPECT_GT(question.count_near(300, 255, 200, 30, {255, 255, 255}, 16), 20) << "\"Exit program?\"";
  EXPECT_TRUE(run.game().running());
  run.click(YES_X + 110, YES_Y);
  EXPECT_TRUE(wait_for_title(run));
  run.quit_from_title();
  EXPECT_EQ(run.game().wait_exit(5000), 0) << run.game().output();
  EXPECT_TRUE(e2e::file_exists(medium.data("scores"))) << "the scores are written at quit";
}

TEST(SplashE2E, QuitOnTheSplashEndsAtOnce) {
  e2e::Medium medium;
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.started()) << run.game().output();
  ASSERT_TRUE(e2e::wait_for_splash_panel(run.x()));
  EXPECT_TRUE(e2e::press_splash_button(run.x(), e2e::SPLASH_QUIT_X, e2e::SPLASH_QUIT_Y));
  EXPECT_EQ(run.game().wait_exit(2000), 0) << run.game().output();
}

TEST(SplashE2E, ExitYesShowsTheClosingSplashWhoseLeaveEnds) {
  e2e::Medium medium;
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.started()) << run.game().output();
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  run.click(e2e::COLUMN_X, EXIT_Y);
  // The question takes clicks once it has dropped in and settled: Yes is
  // clicked again until the closing splash shows.
  bool shown = false;
  for (int tries = 0; tries < 5 && !shown; ++tries) {
    run.click(YES_X, YES_Y);
    shown = e2e::wait_until([&] { return e2e::splash_panel_shown(run.x()); }, 2000);
  }
  ASSERT_TRUE(shown) << "the closing splash runs the panel delay again";
  // Its buttons show a tick or two after the panel.
  e2e::Screenshot closing;
  EXPECT_TRUE(e2e::wait_until(
      [&] {
        closing = run.shot("splash_closing");
        return closing.count_near(e2e::SPLASH_LOWER_X - 40, e2e::SPLASH_LOWER_Y - 5, 80, 10, LEAVE_ORANGE, 24) > 200;
      },
      3000))
      << "the closing variant offers Leave";
  EXPECT_EQ(closing.count_near(e2e::SPLASH_LOWER_X - 40, e2e::SPLASH_LOWER_Y - 5, 80, 10, CONTINUE_GREEN, 24), 0);
  EXPECT_TRUE(run.game().running());
  EXPECT_TRUE(e2e::press_splash_button(run.x(), e2e::SPLASH_LOWER_X, e2e::SPLASH_LOWER_Y));
  EXPECT_EQ(run.game().wait_exit(5000), 0) << run.game().output();
}

TEST(CreditsE2E, ClickSkipsToTheEndAndTheNextReturns) {
  e2e::Medium medium;
  e2e::Picture background = e2e::ArchiveFile(medium.data("data.dar")).picture("title/001.xpm");
  ASSERT_TRUE(background.ok());
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.started()) << run.game().output();
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  run.click(e2e::COLUMN_X, CREDITS_Y);
  e2e::sleep_ms(300);  // the heading is still on its way down
  e2e::Screenshot flying = run.shot("credits_flying");
  // Skip before checking: the credits roll by themselves a moment later.
  run.click(400, 300);
  EXPECT_GT(e2e::match_share(flying, background, 0, 0), 0.8) << "the credits stand on the title's background";
  EXPECT_EQ(flying.count_near(147, 510, 506, 40, PANEL_CREAM, 16), 0) << "no closing pictures yet";
  e2e::sleep_ms(300);
  e2e::Screenshot skipped = run.shot("credits_skipped");
  EXPECT_GT(skipped.count_near(147, 510, 506, 40, PANEL_CREAM, 16), 4000) << "the badges of the closing row";
  // The names pulse from gold (255, 224, 0) through (255, 240, 64) to pale
  // yellow (255, 255, 128); each colour of the way is near one of the three.
  int names = 0;
  for (e2e::Rgb colour : {e2e::Rgb{255, 224, 0}, e2e::Rgb{255, 240, 64}, e2e::Rgb{255, 255, 128}})
    names += skipped.count_near(100, 180, 600, 200, colour, 40);
  EXPECT_GT(names, 50) << "the credited names";
  run.click(400, 300);
  EXPECT_TRUE(wait_for_title(run)) << "back to the title once the heading is home";
  run.quit_from_title();
  EXPECT_EQ(run.game().wait_exit(5000), 0);
}

TEST(ScoreE2E, EmptyLogRevealsSkipsAndReturns) {
  e2e::Medium medium;
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.started()) << run.game().output();
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  run.click(FIRST_ROW_X, FIRST_ROW_Y);
  e2e::sleep_ms(500);
  run.click(e2e::COLUMN_X, SCORES_Y);
  // The reveal: the labels come first, the places' names only with the bar.
  e2e::Screenshot labels;
  ASSERT_TRUE(e2e::wait_until(
      [&] {
        labels = run.shot("score_labels");
        return labels.count_near(375, 15, 90, 20, LABEL_GREY, 20) > 30;
      },
      5000));
  EXPECT_EQ(labels.count_near(520, 40, 200, 70, PLACE_GOLD, 30), 0) << "the places are not revealed yet";
  run.click(400, 300);
  e2e::sleep_ms(300);
  e2e::Screenshot shown = run.shot("score_skipped");
  EXPECT_GT(shown.count_near(520, 40, 200, 70, PLACE_GOLD, 30), 100) << "every place at once";
  EXPECT_GT(shown.count_near(375, 105, 100, 20, LABEL_GREY, 20), 30) << "the master time's label";
  // A log line would bring hundreds of these; the background has a few.
  EXPECT_LT(shown.count_near(375, 150, 425, 420, PLACE_GOLD, 30), 20) << "an empty log shows no lines";
  EXPECT_LT(shown.count_near(375, 150, 425, 420, LABEL_GREY, 20), 20);
  run.click(400, 300);
  EXPECT_TRUE(wait_for_title(run)) << "the preview flies back, then the title";
  run.quit_from_title();
  EXPECT_EQ(run.game().wait_exit(5000), 0);
}

}  // namespace
