// The study screen on the medium's real pictures and texts: every puzzle's
// text wrapped within its width and standing below the board, the hints
// apart on every board, and a missing text keeping the one read before.
#include "game/screens/study.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "game/controls/captions.h"
#include "game/display/draw.h"
#include "game/display/render_queue.h"
#include "game/images/font.h"
#include "game/input/input.h"
#include "game/puzzle/puzzle_state.h"
#include "game/screens/title.h"
#include "tests/base/queued_commands.h"
#include "tests/e2e/archive_pictures.h"
#include "tests/screens/screen_env.h"

namespace {

const SessionPuzzleHooks PUZZLE_HOOKS = {puzzle_state_create, puzzle_state_free};

class StudyTest : public ScreenEnv {
 protected:
  void SetUp() override {
    session_set_puzzle_hooks(&PUZZLE_HOOKS);
    ScreenEnv::SetUp();
    ASSERT_NE(game_session->puzzle_state, nullptr);
    ASSERT_EQ(title_load(), 1);
    ASSERT_EQ(study_load(), 1);
  }
  void TearDown() override {
    study_unload();
    title_unload();
    ScreenEnv::TearDown();
    session_set_puzzle_hooks(nullptr);
  }
  void enter(int puzzle) {
    session_select_puzzle(game_session, puzzle);
    study_enter();
  }
};

TEST_F(StudyTest, EveryTextIsWrappedToItsWidthAndStandsBelowTheBoard) {
  for (int puzzle = 0; puzzle < PUZZLE_COUNT; ++puzzle) {
    enter(puzzle);
    ASSERT_NE(study_text(), nullptr) << puzzle;
    std::string text = study_text();
    size_t start = 0;
    int lines = 0;
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      int width = 0;
      text_measure(text.substr(start, end - start).c_str(), &width, nullptr, nullptr);
      EXPECT_LE(width, STUDY_TEXT_WIDTH) << puzzle << ": " << text.substr(start, end - start);
      ++lines;
      start = end + 1;
    }
    EXPECT_GE(lines, 2) << puzzle;
    // The text's last line sits on y = 595; its top must clear the board.
    int height = 0, top = 0;
    text_measure(study_text(), nullptr, &height, &top);
    const PuzzleState *state = game_session->puzzle_state;
    EXPECT_EQ(state->puzzle, puzzle);
    EXPECT_GT(595 + top - height, state->board_y + state->board_height) << puzzle;
  }
}

// A named player's first study visit brings up both hints: on every board
// they stay on the screen and apart from each other, and their pointer lines
// start at their own frames.
TEST_F(StudyTest, EveryBoardsHintsFitOnTheScreenApart) {
  for (int puzzle = 0; puzzle < PUZZLE_COUNT; ++puzzle) {
    SCOPED_TRACE(puzzle);
    captions_clear();
    session_set_player_name(game_session, ("Study" + std::to_string(puzzle)).c_str());
    enter(puzzle);
    ASSERT_TRUE(captions_running());
    for (int t = 0; t < 150; ++t) {
      input_poll();
      captions_step();
    }
    render_queue_reset();
    overlays_draw();
    std::vector<FillCommand> frames = queued_records<FillCommand>(CMD_FRAME);
    ASSERT_EQ(frames.size(), 2u);
    for (const FillCommand &f : frames) {
      EXPECT_GE(f.x, 0);
      EXPECT_GE(f.y, 0);
      EXPECT_LE(f.x + f.w, SCREEN_WIDTH);
      EXPECT_LE(f.y + f.h, SCREEN_HEIGHT);
    }
    const FillCommand &a = frames[0], &b = frames[1];
    EXPECT_TRUE(a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y);
    std::vector<LineCommand> lines = queued_records<LineCommand>(CMD_LINE);
    EXPECT_EQ(lines.size(), 3u);
    for (const LineCommand &line : lines) {
      bool at_frame = false;
      for (const FillCommand &f : frames)
        at_frame |= line.x0 >= f.x - 1 && line.x0 <= f.x + f.w && line.y0 >= f.y - 1 && line.y0 <= f.y + f.h;
      EXPECT_TRUE(at_frame) << line.x0 << ", " << line.y0;
    }
  }
  captions_clear();
}

TEST_F(StudyTest, AMissingTextKeepsTheOneReadBefore) {
  const std::string copy = "study_without_text4.dar";
  e2e::ArchiveFile archive(std::string(getenv("KALMIO_MEDIUM")) + "/data/data.dar");
  ASSERT_TRUE(archive.write_without(copy, "txt/study4.txt"));
  enter(3);
  ASSERT_NE(study_text(), nullptr);
  const std::string before = study_text();
  file_archive_free(archive_);
  archive_ = file_archive_create(copy.c_str());
  ASSERT_NE(archive_, nullptr);
  enter(4);
  EXPECT_EQ(game_session->puzzle_state->puzzle, 4) << "the board is studied all the same";
  ASSERT_NE(study_text(), nullptr);
  EXPECT_EQ(study_text(), before);
  remove(copy.c_str());
}

}  // namespace
