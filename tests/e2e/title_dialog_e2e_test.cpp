// The title and dialog screens in the real program under Xvfb: picking rows by
// click and by arrow keys, the name entry and its file, and the exit question
// answered No.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/e2e/archive_pictures.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/puzzle_flow.h"

namespace {

constexpr unsigned char SCRAMBLE = 0x4B;

// How much of the archive's picture the screenshot shows at (left, top).
double shows(e2e::PuzzleRun &run, const e2e::Screenshot &shot, const std::string &member, int left, int top) {
  e2e::Picture picture = e2e::ArchiveFile(run.medium().data("data.dar")).picture(member);
  EXPECT_TRUE(picture.ok()) << member;
  return e2e::match_share(shot, picture, left, top);
}

// Pixels of a row's name drawn in the pulsing highlight: red and green equal
// and between 180 and 250, blue 64 (within what a 16-bit screen keeps).
int highlighted_pixels(const e2e::Screenshot &shot, int row) {
  int count = 0;
  int top = 148 + 35 * row - 16;
  for (int y = top; y < top + 22; ++y)
    for (int x = 70; x < 300; ++x) {
      e2e::Rgb c = shot.at(x, y);
      if (std::abs(c.r - c.g) <= 8 && c.r >= 150 && c.b >= 40 && c.b <= 80) ++count;
    }
  return count;
}

// The highlighted row, -1 when none is, -2 when several seem to be.
int highlighted_row(const e2e::Screenshot &shot) {
  int found = -1;
  for (int row = 0; row < 11; ++row) {
    if (highlighted_pixels(shot, row) > 20) found = found == -1 ? row : -2;
  }
  return found;
}

std::string stored_prefs(const std::string &name) {
  std::string bytes = {0, 0, 0, 1, 0, 0, 0, static_cast<char>(name.size())};
  for (char c : name) bytes += static_cast<char>(static_cast<unsigned char>(c) + SCRAMBLE);
  bytes += std::string("\0\0\0\0", 4);  // not completed
  bytes += std::string("\0\0\0\0", 4);  // sound on
  return bytes;
}

// Quit asks "Exit program?"; Yes leads to the closing splash, whose Quit
// ends the game once its panel shows.
void quit(e2e::PuzzleRun &run) {
  run.quit_from_title();
  EXPECT_EQ(run.game().wait_exit(5000), 0) << run.game().output();
}

TEST(TitleE2E, RowsArePickedByClickInsideTheListOnly) {
  e2e::Medium medium;
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  e2e::Screenshot first = run.shot("title_nothing_picked");
  EXPECT_GT(shows(run, first, "title/048.xpm", 310, 121), 0.95) << "the title's Quit button";
  EXPECT_EQ(highlighted_row(first), -1);

  struct Case {
    int x, y, row;  // the row highlighted afterwards
  } cases[] = {
      {30, 130, 0}, {29, 200, 0}, {301, 514, 0}, {100, 129, 0}, {300, 514, 10}, {100, 515, 10}, {30, 479, 9},
  };
  for (const Case &c : cases) {
    e2e::click(run.x(), c.x, c.y);
    e2e::move(run.x(), 320, 560);
    e2e::sleep_ms(400);
    e2e::Screenshot shot = run.shot("title_click_" + std::to_string(c.x) + "_" + std::to_string(c.y));
    EXPECT_EQ(highlighted_row(shot), c.row) << c.x << ", " << c.y;
  }
  quit(run);
}

TEST(TitleE2E, ArrowKeysPickFromTheEndsAndStopThere) {
  e2e::Medium medium;
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  struct Step {
    const char *key;
    int row;
  } steps[] = {{"Up", 10}, {"Down", 10}, {"Up", 9}, {"Up", 8}};
  for (const Step &step : steps) {
    e2e::key(run.x(), step.key);
    e2e::sleep_ms(400);
    EXPECT_EQ(highlighted_row(run.shot(std::string("title_key_") + step.key)), step.row) << step.key;
  }
  // The preview of the picked puzzle (row 8: the eighth table) stands in its
  // window, centred on y = 192, once the slide ends.
  e2e::Screenshot shot = run.shot("title_preview");
  e2e::Picture preview = e2e::ArchiveFile(run.medium().data("data.dar")).picture("title/019.xpm");
  ASSERT_TRUE(preview.ok());
  EXPECT_GT(e2e::match_share(shot, preview, 400, 192 - preview.height / 2), 0.95);
  quit(run);
}

// Opens the name entry from the title's Name button and waits out the drop.
void open_name_entry(e2e::PuzzleRun &run) {
  e2e::click(run.x(), 795 - 40, 580 - 4 * 36 + 18);
  e2e::move(run.x(), 320, 560);
  e2e::sleep_ms(1000);
}

TEST(TitleE2E, NameEntryTypesShiftsLimitsAndIsKeptAcrossRuns) {
  e2e::Medium medium;
  {
    // No name ever entered: the preferences hold marker, length 0, flag 0.
    e2e::PuzzleRun run(medium);
    ASSERT_TRUE(run.reach_title()) << run.game().output();
    quit(run);
    EXPECT_EQ(e2e::read_file(medium.data("prefs")), stored_prefs(""));
  }
  {
    e2e::PuzzleRun run(medium);
    ASSERT_TRUE(run.reach_title()) << run.game().output();
    open_name_entry(run);
    e2e::Screenshot dialog = run.shot("dialog_name_entry");
    for (const char *k : {"a", "b", "BackSpace", "shift+c", "shift+1", "d"}) e2e::key(run.x(), k);
    e2e::sleep_ms(200);
    run.shot("dialog_name_typed");
    e2e::key(run.x(), "Return");
    e2e::sleep_ms(500);
    e2e::Screenshot title = run.shot("title_with_name");
    EXPECT_GT(title.count_near(15, 565, 120, 30, {255, 255, 0}), 20);
    quit(run);
    EXPECT_EQ(e2e::read_file(medium.data("prefs")), stored_prefs("aC1d"));
  }
  {
    // The stored name is offered; the first letter replaces it, the entry
    // stops at 16 characters.
    e2e::PuzzleRun run(medium);
    ASSERT_TRUE(run.reach_title()) << run.game().output();
    EXPECT_GT(run.shot("title_name_restored").count_near(15, 565, 120, 30, {255, 255, 0}), 20);
    open_name_entry(run);
    for (const char *k : {"q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "q", "r", "s", "t", "u", "v", "w"})
      e2e::key(run.x(), k);
    e2e::key(run.x(), "Return");
    e2e::sleep_ms(500);
    quit(run);
    EXPECT_EQ(e2e::read_file(medium.data("prefs")), stored_prefs("qrstuvwxyzqrstuv"));
  }
  {
    // Return alone keeps the offered name; Backspace first empties it, and
    // an empty name is stored as "Anonymous".
    e2e::PuzzleRun run(medium);
    ASSERT_TRUE(run.reach_title()) << run.game().output();
    open_name_entry(run);
    e2e::key(run.x(), "Return");
    e2e::sleep_ms(500);
    open_name_entry(run);
    e2e::key(run.x(), "BackSpace");
    e2e::sleep_ms(200);
    run.shot("dialog_name_emptied");
    e2e::key(run.x(), "Return");
    e2e::sleep_ms(500);
    quit(run);
    EXPECT_EQ(e2e::read_file(medium.data("prefs")), stored_prefs("Anonymous"));
  }
}

// On both X depths, since the dimming halves each channel of the pixel format.
class ExitQuestionE2E : public ::testing::TestWithParam<int> {};

TEST_P(ExitQuestionE2E, ExitThenNoReturnsToTheTitle) {
  e2e::Medium medium;
  e2e::PuzzleRun run(medium, GetParam());
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  const std::string depth = std::to_string(GetParam());
  e2e::Screenshot title = run.shot("title_before_exit_" + depth);
  e2e::Rgb sky = title.at(400, 20);

  // Escape asks; the title shows dimmed behind the question.
  e2e::key(run.x(), "Escape");
  e2e::sleep_ms(1000);
  e2e::Screenshot dialog = run.shot("dialog_exit_" + depth);
  e2e::Rgb dimmed = dialog.at(400, 20);
  EXPECT_NEAR(dimmed.r, sky.r / 2, 8);
  EXPECT_NEAR(dimmed.b, sky.b / 2, 8);
  EXPECT_GT(dialog.count_near(300, 255, 200, 30, {255, 255, 255}, 16), 20);  // "Exit program?"

  e2e::key(run.x(), "n");
  e2e::sleep_ms(600);
  e2e::Screenshot back = run.shot("title_after_no_" + depth);
  EXPECT_TRUE(back.near(400, 20, sky));
  EXPECT_TRUE(run.game().running());

  // The same with the mouse on the No button.
  e2e::key(run.x(), "Escape");
  e2e::sleep_ms(1000);
  e2e::click(run.x(), 400 + 5 + 50, 290 + 17);
  e2e::move(run.x(), 320, 560);
  e2e::sleep_ms(600);
  EXPECT_TRUE(run.shot("title_after_no_click_" + depth).near(400, 20, sky));
  quit(run);
}

INSTANTIATE_TEST_SUITE_P(Depths, ExitQuestionE2E, ::testing::Values(24, 16));

TEST(TitleE2E, ExitThenYesLeavesThroughTheClosingSplash) {
  e2e::Medium medium;
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  e2e::key(run.x(), "Escape");
  ASSERT_TRUE(e2e::answer_yes_until_closing_splash(run.x()));
  EXPECT_TRUE(run.game().running());
  run.shot("splash_closing");
  EXPECT_TRUE(e2e::press_splash_button(run.x(), e2e::SPLASH_LOWER_X, e2e::SPLASH_LOWER_Y));
  EXPECT_EQ(run.game().wait_exit(5000), 0) << run.game().output();
  // A normal quit writes both files.
  EXPECT_EQ(e2e::read_file(medium.data("prefs")), stored_prefs(""));
  EXPECT_TRUE(e2e::file_exists(medium.data("scores")));
}

}  // namespace
