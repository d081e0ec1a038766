// The dialog screen: the message's drop and bounce, the answers by key and by
// click, the name entry's typing rules and the completion set-up and action.
#include "game/screens/dialog.h"

#include <string>
#include <vector>

#include "game/base/list.h"
#include "game/effects/effect.h"
#include "game/images/font.h"
#include "game/images/image.h"
#include "game/records/prefs.h"
#include "game/screens/score.h"
#include "game/screens/splash.h"
#include "game/screens/title.h"
#include "tests/base/queued_commands.h"
#include "tests/screens/screen_env.h"

namespace {

class DialogTest : public ScreenEnv {
 protected:
  void SetUp() override {
    ScreenEnv::SetUp();
    // The screens the answers lead to, loaded as the game loads them.
    ASSERT_EQ(effects_load(), 1);
    ASSERT_EQ(title_load(), 1);
    ASSERT_EQ(dialog_load(), 1);
    ASSERT_EQ(score_load(), 1);
    ASSERT_EQ(splash_load(), 1);
  }
  void TearDown() override {
    title_unload();
    dialog_unload();
    score_unload();
    splash_unload();
    effects_unload();
    ScreenEnv::TearDown();
  }
  // One tick of the dialog's input with the given keys held.
  void tick(std::initializer_list<int> held = {}, bool left = false) {
    poll(held, left);
    dialog_input();
  }
  // Enters and waits until the message has settled; returns the ticks taken.
  int enter_and_settle() {
    dialog_enter();
    int ticks = 0;
    while (dialog_moving() && ticks < 100) {
      tick();
      ++ticks;
    }
    return ticks;
  }
  // Presses and lets go of one key (with Shift held when shift).
  void type(int key, bool shift = false) {
    if (shift)
      tick({SDLK_LSHIFT, key});
    else
      tick({key});
    tick(shift ? std::initializer_list<int>{SDLK_LSHIFT} : std::initializer_list<int>{});
  }
};

TEST_F(DialogTest, MessageDropsThenBouncesAndIgnoresInputMeanwhile) {
  dialog_ask_exit(SCREEN_TITLE);
  ASSERT_STREQ(dialog_message(), "Exit program?");
  int width = 0, height = 0, top = 0;
  text_measure("Exit program?", &width, &height, &top);
  EXPECT_EQ(dialog_message_x(), (800 - width) / 2);
  EXPECT_EQ(dialog_message_y(), 1 - height - top);

  dialog_enter();
  screen_request(SCREEN_DIALOG);
  // y is held during the whole motion: no answer may be taken.
  int start = dialog_message_y();
  int drop = 0;
  while (dialog_message_y() < 300 && drop < 100) {
    tick({SDLK_y});
    ++drop;
  }
  EXPECT_EQ(drop, (300 - start + 23) / 24);
  EXPECT_EQ(dialog_message_y(), 300);
  int bounce = 0;
  while (dialog_moving()) {
    tick({SDLK_y});
    ++bounce;
  }
  EXPECT_EQ(bounce, 12);
  EXPECT_EQ(dialog_message_y(), 276);
  EXPECT_EQ(screen_requested(), SCREEN_DIALOG);
  // Still held: no new press, so still no answer; a fresh press answers.
  tick({SDLK_y});
  EXPECT_EQ(screen_requested(), SCREEN_DIALOG);
  ASSERT_EQ(splash_next_screen(), SCREEN_TITLE);
  tick();
  tick({SDLK_y});
  EXPECT_EQ(screen_requested(), SCREEN_SPLASH);
  EXPECT_EQ(splash_next_screen(), SCREEN_NONE);  // the closing variant
}

void ask_exit_from_title() { dialog_ask_exit(SCREEN_TITLE); }
void ask_exit_from_play() { dialog_ask_exit(SCREEN_PLAY); }
void ask_exit_from_study() { dialog_ask_exit(SCREEN_STUDY); }

// No in the exit question goes back to the screen that asked.
TEST_F(DialogTest, QuestionsAnswerByKey) {
  struct Case {
    void (*setup)();
    int key;
    int screen;
  } cases[] = {
      // Return presses the focused button, No at first: the safe answer; Escape is No.
      {ask_exit_from_title, SDLK_n, SCREEN_TITLE}, {ask_exit_from_play, SDLK_n, SCREEN_PLAY},
      {ask_exit_from_study, SDLK_n, SCREEN_STUDY}, {ask_exit_from_title, SDLK_RETURN, SCREEN_TITLE},
      {ask_exit_from_title, SDLK_ESCAPE, SCREEN_TITLE}, {ask_exit_from_play, SDLK_ESCAPE, SCREEN_PLAY},
      {dialog_ask_return, SDLK_y, SCREEN_TITLE},   {dialog_ask_return, SDLK_n, SCREEN_PLAY},
      {dialog_ask_return, SDLK_RETURN, SCREEN_PLAY}, {dialog_ask_return, SDLK_ESCAPE, SCREEN_PLAY},
      {dialog_ask_return, SDLK_a, SCREEN_DIALOG}, {dialog_ask_exit_game, SDLK_n, SCREEN_PLAY},
  };
  for (const Case &c : cases) {
    c.setup();
    enter_and_settle();
    screen_request(SCREEN_DIALOG);
    tick({c.key});
    EXPECT_EQ(screen_requested(), c.screen) << c.key;
    tick();
  }
}

TEST_F(DialogTest, TabAndTheArrowsMoveTheFocusThatReturnPresses) {
  struct Case {
    std::vector<int> moves;
    int screen;
  } cases[] = {
      {{SDLK_TAB}, SCREEN_TITLE},  // from No round to Yes
      {{SDLK_LEFT}, SCREEN_TITLE},
      {{SDLK_TAB, SDLK_TAB}, SCREEN_PLAY},
      {{SDLK_RIGHT, SDLK_RIGHT}, SCREEN_PLAY},
  };
  for (const Case &c : cases) {
    dialog_ask_return();
    enter_and_settle();
    screen_request(SCREEN_DIALOG);
    for (int key : c.moves) {
      tick({key});
      tick();
    }
    tick({SDLK_RETURN});
    EXPECT_EQ(screen_requested(), c.screen) << c.moves.size() << " moves, first " << c.moves[0];
    tick();
  }
}

TEST_F(DialogTest, YesAndNoSitSideBySideAndAnswerByClick) {
  dialog_ask_exit(SCREEN_TITLE);
  enter_and_settle();
  ASSERT_EQ(dialog_button_count(), 2);
  const Button *yes = dialog_button(0);
  const Button *no = dialog_button(1);
  EXPECT_EQ(yes->x, (800 - (2 * yes->width + 10)) / 2);
  EXPECT_EQ(no->x, yes->x + yes->width + 10);
  EXPECT_EQ(yes->y, 290);
  EXPECT_EQ(no->y, 290);
  screen_request(SCREEN_DIALOG);
  point(no->x + 5, no->y + 5);
  tick();
  tick({}, true);
  EXPECT_EQ(screen_requested(), SCREEN_TITLE);
}

TEST_F(DialogTest, NameEntryTyping) {
  struct Case {
    const char *stored;                          // the session's name, none for no name
    std::vector<std::pair<int, bool>> keys;     // key, with Shift
    const char *typed;
  } cases[] = {
      {"Anonymous", {{SDLK_RETURN, false}}, "Anonymous"},
      {"Anonymous", {{SDLK_b, false}}, "b"},
      {"Anonymous", {{SDLK_BACKSPACE, false}}, ""},
      {"Anonymous", {{SDLK_BACKSPACE, false}, {SDLK_x, false}}, "x"},
      {"Anonymous", {{SDLK_RETURN, false}, {SDLK_BACKSPACE, false}}, "Anonymou"},
      {nullptr, {{SDLK_a, true}, {SDLK_1, true}, {SDLK_a, false}}, "A1a"},
      {nullptr, {{SDLK_SPACE, false}, {SDLK_PERIOD, false}, {SDLK_MINUS, false}}, " .-"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", {}, "ABCDEFGHIJKLMNOP"},
  };
  for (const Case &c : cases) {
    session_free(game_session);
    game_session = session_create();
    if (c.stored) session_set_player_name(game_session, c.stored);
    dialog_ask_name(DIALOG_NAME_TITLE);
    enter_and_settle();
    for (auto [key, shift] : c.keys) type(key, shift);
    EXPECT_STREQ(dialog_typed_name(), c.typed) << (c.stored ? c.stored : "(none)");
  }
}

TEST_F(DialogTest, NameEntryKeepsSixteenAndBackspaceTakesTheLast) {
  dialog_ask_name(DIALOG_NAME_TITLE);
  enter_and_settle();
  const char *letters = "abcdefghijklmnopq";  // 17
  for (const char *c = letters; *c; ++c) type(*c);
  EXPECT_STREQ(dialog_typed_name(), "abcdefghijklmnop");
  type(SDLK_BACKSPACE);
  EXPECT_STREQ(dialog_typed_name(), "abcdefghijklmno");
}

TEST_F(DialogTest, NoTypingWhileTheMessageMoves) {
  dialog_ask_name(DIALOG_NAME_TITLE);
  dialog_enter();
  tick({SDLK_a});
  tick();
  EXPECT_STREQ(dialog_typed_name(), "");
}

TEST_F(DialogTest, ConfirmingTheNameStoresItAndContinuesByMode) {
  struct Case {
    int mode;
    std::vector<int> keys;
    const char *stored;
    int screen;
  } cases[] = {
      {DIALOG_NAME_TITLE, {SDLK_z, SDLK_o, SDLK_e, SDLK_RETURN}, "zoe", SCREEN_TITLE},
      {DIALOG_NAME_THEN_PLAY, {SDLK_a, SDLK_KP_ENTER}, "a", SCREEN_PLAY},
      {DIALOG_NAME_TITLE, {SDLK_BACKSPACE, SDLK_RETURN}, "Anonymous", SCREEN_TITLE},
  };
  for (const Case &c : cases) {
    session_free(game_session);
    game_session = session_create();
    session_set_player_name(game_session, "Previous");
    dialog_ask_name(c.mode);
    enter_and_settle();
    screen_request(SCREEN_DIALOG);
    for (int key : c.keys) type(key);
    ASSERT_NE(game_session->player_name, nullptr);
    EXPECT_STREQ(game_session->player_name, c.stored);
    EXPECT_TRUE(game_session->flags.load() & SESSION_NAME_KNOWN);
    EXPECT_EQ(screen_requested(), c.screen);
  }
}

TEST_F(DialogTest, CompletionLayout) {
  // The text, the time taken, the master line for a Master's rank, then OK.
  struct Case {
    int rank;
    const char *text;
    int seconds;
    const char *took;
    int took_y, ok_y;
    bool master;
  } cases[] = {
      {-1, "You have completed the Time puzzle.", 252, "You took 4:12", 334, 364, false},
      {0, "You have completed the Time puzzle.", 200, "You took 3:20", 334, 388, true},
      {3, "You have completed the Time puzzle.", 5999, "You took 99:59", 334, 388, true},
      {-1, "", 7, "You took 0:07", 310, 340, false},
      {2, "", 60, "You took 1:00", 310, 364, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.rank << " '" << c.text << "'");
    dialog_show_completion(c.rank, c.text, 10, c.seconds);
    EXPECT_STREQ(dialog_message(), "Congratulations");
    ASSERT_NE(dialog_info_text(0), nullptr);
    EXPECT_STREQ(dialog_info_text(0), c.text);
    EXPECT_EQ(dialog_info_y(0), 310);
    ASSERT_NE(dialog_info_text(1), nullptr);
    EXPECT_STREQ(dialog_info_text(1), c.took);
    EXPECT_EQ(dialog_info_y(1), c.took_y);
    if (c.master) {
      ASSERT_NE(dialog_info_text(2), nullptr);
      EXPECT_STREQ(dialog_info_text(2), "You have achieved a Master's score!");
      EXPECT_EQ(dialog_info_y(2), c.took_y + 24);
    } else {
      EXPECT_EQ(dialog_info_text(2), nullptr);
    }
    ASSERT_EQ(dialog_button_count(), 1);
    EXPECT_EQ(dialog_button(0)->y, c.ok_y);
  }
  // The OK button is centred by the Yes picture's width (the same size here).
  dialog_ask_exit(SCREEN_TITLE);
  int yes_width = dialog_button(0)->width;
  dialog_show_completion(0, "x", 0, 252);
  EXPECT_EQ(dialog_button(0)->x, (800 - yes_width) / 2);
}

TEST_F(DialogTest, ConfettiFallsOnlyForAMasterRank) {
  srand(1);
  dialog_show_completion(-1, "text", 0, 252);
  dialog_enter();
  for (int i = 0; i < 200; ++i) tick();
  EXPECT_EQ(dialog_confetti_count(), 0);

  dialog_show_completion(1, "text", 0, 252);
  dialog_enter();
  int most = 0;
  for (int i = 0; i < 2000; ++i) {
    tick();
    if (dialog_confetti_count() > most) most = dialog_confetti_count();
  }
  // About one new piece every five ticks, each leaving below the screen.
  EXPECT_GT(most, 5);
  EXPECT_LT(most, 400);
  dialog_draw();
  // Entering again starts without the old pieces.
  dialog_enter();
  EXPECT_EQ(dialog_confetti_count(), 0);
}

// The play screen enters the game at completion; OK must not enter it again.
TEST_F(DialogTest, CompletionOkOnlyShowsTheTable) {
  session_set_player_name(game_session, "Mia");
  dialog_show_completion(0, "You have completed the Factors puzzle.", 8, 252);
  enter_and_settle();
  screen_request(SCREEN_DIALOG);
  tick({SDLK_RETURN});
  EXPECT_EQ(screen_requested(), SCREEN_SCORE);
  EXPECT_EQ(score_puzzle(), 8);
  EXPECT_EQ(scores_table(8)->log->count, 0);
  EXPECT_EQ(scores_master_mask("mia"), 0u);
}

// A notice goes below the set-up's lines and pushes the OK button down; one
// too long for the screen is wrapped and pushes it down by each of its lines.
TEST_F(DialogTest, NoticeLineGoesBelowTheOthersAndMovesTheButtons) {
  const std::string long_reason(60, 'x');
  struct Case {
    int rank;
    std::string notice;
    int notice_line, notice_y, ok_y;
  } cases[] = {
      {-1, "Your scores could not be saved: Read-only file system", 2, 358, 388},
      {0, "Your scores could not be saved: Read-only file system", 3, 382, 412},
      {-1, "Your scores could not be saved: " + long_reason, 2, 382, 412},
  };
  for (const Case &c : cases) {
    dialog_show_completion(c.rank, "You have completed the Time puzzle.", 10, 252);
    dialog_add_notice(c.notice.c_str());
    ASSERT_NE(dialog_info_text(c.notice_line), nullptr);
    int width = 0;
    text_measure(dialog_info_text(c.notice_line), &width, nullptr, nullptr);
    EXPECT_LE(width, 760) << c.notice;
    EXPECT_EQ(dialog_info_y(c.notice_line), c.notice_y) << c.notice;
    EXPECT_EQ(dialog_button(0)->y, c.ok_y) << c.notice;
  }
}

// The close request's question during a game: Yes quits at once, with the saves.
TEST_F(DialogTest, ExitQuestionDuringAGameQuitsOnYes) {
  dialog_ask_exit_game();
  EXPECT_STREQ(dialog_message(), "Exit program?");
  enter_and_settle();
  screen_request(SCREEN_DIALOG);
  tick({SDLK_y});
  EXPECT_TRUE(game_session->flags.load() & SESSION_QUIT);
  EXPECT_EQ(screen_requested(), SCREEN_DIALOG);
}

// Fills drawn in one frame of the name entry: the box (340 wide) and the
// caret (2 wide).
std::vector<FillCommand> fills_of_width(int width) {
  std::vector<FillCommand> found;
  for (const FillCommand &f : queued_records<FillCommand>(CMD_FILL))
    if (f.w == width) found.push_back(f);
  return found;
}

TEST_F(DialogTest, NameEntryShowsItsBoxAtOnceWithABlinkingCaretAfterTheName) {
  session_set_player_name(game_session, "Ann");
  dialog_ask_name(DIALOG_NAME_TITLE);
  enter_and_settle();
  std::vector<bool> caret_shown;
  for (int t = 0; t < 100; ++t) {
    render_queue_reset();
    dialog_draw();
    ASSERT_EQ(fills_of_width(340).size(), 1u) << "the box, tick " << t;
    std::vector<FillCommand> caret = fills_of_width(2);
    caret_shown.push_back(!caret.empty());
    if (t == 0) {
      ASSERT_EQ(caret.size(), 1u);
      int width = 0;
      text_measure("Ann", &width, nullptr, nullptr);
      EXPECT_EQ(caret[0].x, (800 - width) / 2 + width + 1) << "right after the name";
      int rims = 0;  // the other frames are the focus ring's, around OK
      for (const FillCommand &frame : queued_records<FillCommand>(CMD_FRAME)) rims += frame.w == 340;
      EXPECT_EQ(rims, 1) << "the box's rim";
    }
    tick();
  }
  // The longest name of the widest letter, with its caret, stays inside the box.
  for (char widest_letter : {'W', 'M', 'm', 'w'}) {
    int widest = 0;
    text_measure(std::string(NAME_MAX_CHARS, widest_letter).c_str(), &widest, nullptr, nullptr);
    EXPECT_LE(widest + 4, 340) << widest_letter;
  }
  // Shown from the start, then on and off by half seconds (25 ticks).
  EXPECT_TRUE(caret_shown[0]);
  std::vector<int> switches;
  for (int t = 1; t < 100; ++t)
    if (caret_shown[size_t(t)] != caret_shown[size_t(t - 1)]) switches.push_back(t);
  ASSERT_GE(switches.size(), 3u);
  for (size_t k = 1; k < switches.size(); ++k) EXPECT_EQ(switches[k] - switches[k - 1], 25);
}

TEST_F(DialogTest, CompletionShowsTheLargeStarOnlyForAMastersTime) {
  for (int rank : {-1, 0}) {
    dialog_show_completion(rank, "text", 0, 100);
    enter_and_settle();
    render_queue_reset();
    dialog_draw();
    int stars = 0;
    for (const DrawCommand &d : queued_records<DrawCommand>(CMD_DRAW))
      if (d.image && d.image->width >= 48 && d.image->height >= 48) ++stars;
    EXPECT_EQ(stars, rank >= 0 ? 1 : 0) << rank;
  }
}

TEST_F(DialogTest, RedrawDimsThePreviousScreenOnce) {
  dialog_ask_exit(SCREEN_TITLE);
  dialog_enter();
  dialog_draw();
  auto dims = queued_commands();
  ASSERT_GE(dims.size(), 2u);
  EXPECT_EQ(dims[0].kind, CMD_DIM_BACKGROUND);
  EXPECT_EQ(dims[1].kind, CMD_RESTORE);
  render_queue_reset();
  dialog_draw();
  for (const QueuedCommand &command : queued_commands()) EXPECT_NE(command.kind, CMD_DIM_BACKGROUND);
}

}  // namespace
