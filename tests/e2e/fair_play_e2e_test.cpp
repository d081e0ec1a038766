// Fair play and finished games in the real program under Xvfb, driven by
// real X input: a piece sent back by Space while it is dropped never counts,
// the completion cannot be replaced by Escape, a finished game survives a
// quit signal during its dialog, the window's close request quits with the
// saves (asking first during a game), a failed save is told on screen, and a
// piece dragged into the corner can be grabbed again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/puzzle_flow.h"

// Xlib last: its macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using e2e::dismiss_hints;
using e2e::Point;

const char *const DEVELOPER_KEYS[] = {"t", "q", "z", "v", "k", "r", "o", "w", "d", "n", "x"};
constexpr int KEPT_ON_FRAME = 16;  // pixels of a dropped piece the game keeps on the screen each way
const e2e::Rgb WHITE = {255, 255, 255}, YELLOW = {255, 255, 0};

class FairPlayE2E : public e2e::PuzzleTest {};

// Developer mode on, then all pieces but one placed by its keys.
void place_all_but_one(e2e::PuzzleRun &run) {
  for (const char *k : DEVELOPER_KEYS) run.key(k);
  run.key("ctrl+d");
  e2e::sleep_ms(300);
  for (int i = 0; i < 2; ++i) {
    run.key("ctrl+w");
    e2e::sleep_ms(200);
  }
}

bool congratulations_shown(e2e::PuzzleRun &run, const std::string &name) {
  return run.shot(name).count_near(250, 255, 300, 30, WHITE, 16) > 20;
}

bool scores_hold(const e2e::Medium &medium, const std::string &name) {
  std::string scrambled;
  for (char c : name) scrambled += char(uint8_t(c) + 0x4B);
  return e2e::read_file(medium.data("scores")).find(scrambled) != std::string::npos;
}

// The window named "Kalmio" under the root, or 0.
Window find_game_window(Display *display, Window window) {
  char *name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    bool found = std::strcmp(name, "Kalmio") == 0;
    XFree(name);
    if (found) return window;
  }
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) found = find_game_window(display, children[i]);
    if (children) XFree(children);
  }
  return found;
}

// What a window manager sends when the window's close button is clicked,
// sent straight to the game's window.
bool request_close(const e2e::XServer &x) {
  Display *display = XOpenDisplay(x.display().c_str());
  if (!display) return false;
  Window window = find_game_window(display, DefaultRootWindow(display));
  if (window) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
  }
  XCloseDisplay(display);
  return window != 0;
}

// Consumer Maths: a pulled piece held over its own cell, Space pressed and
// the button let go within 100 ms. The piece went back into the deck, so it
// must not rest in the cell (where it used to count, then vanish 200 ms
// later) nor lie on the table.
TEST_F(FairPlayE2E, SpaceWhileDroppingOnItsCellSendsThePieceBackForGood) {
  const int puzzle = 6;
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  e2e::PuzzleArt art(archive, puzzle);
  ASSERT_TRUE(art.ok());
  const PuzzleGeometry &g = art.geometry();
  e2e::Picture card = archive.picture(std::string(g.folder) + "/deck/base.xpm");
  ASSERT_TRUE(card.ok());
  run.play(puzzle, "Ann");
  dismiss_hints(run);
  // Cards until one shows a picture no other piece has (prices repeat).
  Point pulled = {g.deck_x + 4, g.deck_y + 4};
  int piece = -1;
  for (int card_turns = 0; card_turns < 8 && piece < 0; ++card_turns) {
    run.key("space");
    e2e::sleep_ms(500);
    ASSERT_TRUE(run.wait_still(g.deck_x - 20, g.deck_y - 20, card.width + 80, card.height + 60));
    run.click(g.deck_x + card.width / 2, g.deck_y + card.height / 2);
    e2e::wait_until(
        [&] {
          e2e::Screenshot shot = run.shot("space_drop_pulled");
          for (int j = 0; j < art.piece_count() && piece < 0; ++j)
            if (art.unique(j) && art.find_piece(shot, j, pulled.x - 1, pulled.y - 1, 3, 3).size() == 1) piece = j;
          return piece >= 0;
        },
        3000);
  }
  ASSERT_GE(piece, 0) << "a piece with a picture of its own lies on the top card";
  Point target = art.placed(piece, false);
  Point grab = {pulled.x + art.body().width / 2, pulled.y + art.body().height / 2};
  Point over = {grab.x + target.x - pulled.x, grab.y + target.y - pulled.y};
  e2e::move(run.x(), grab.x, grab.y);
  e2e::sleep_ms(100);
  e2e::button_down(run.x());
  for (int i = 1; i <= 8; ++i) {
    e2e::move(run.x(), grab.x + (over.x - grab.x) * i / 8, grab.y + (over.y - grab.y) * i / 8);
    e2e::sleep_ms(40);
  }
  e2e::sleep_ms(100);
  e2e::key_down(run.x(), "space");
  e2e::sleep_ms(40);
  e2e::button_up(run.x());
  e2e::sleep_ms(60);
  e2e::key_up(run.x(), "space");
  e2e::move(run.x(), e2e::AWAY_X, e2e::AWAY_Y);
  ASSERT_TRUE(run.wait_still(0, 90, 800, 510));
  e2e::Screenshot after = run.shot("space_drop_after");
  EXPECT_FALSE(art.shown_placed(after, piece, false)) << "the piece does not rest in its cell";
  // (The cards show the pieces' pictures too: the table ends above them.)
  EXPECT_TRUE(art.find_piece(after, piece, 0, 90, 800, g.deck_y - 100).empty()) << "nor anywhere on the table";
  // All but three pieces placed by the developer keys: no completion (which
  // would have entered the game in the scores file at once).
  for (const char *k : DEVELOPER_KEYS) run.key(k);
  run.key("ctrl+d");
  e2e::sleep_ms(1500);
  run.shot("space_drop_three_left");
  EXPECT_FALSE(scores_hold(medium, "Ann"));
  run.game().signal(SIGTERM);
  EXPECT_EQ(run.game().wait_exit(5000), 0);
}

// Escape pressed in the tick after the last placement: the completion
// dialog still comes, and the game is in the scores file.
TEST_F(FairPlayE2E, EscapeRightAfterTheLastPieceCannotReplaceTheCompletion) {
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  run.play(0, "Eve");
  dismiss_hints(run);
  place_all_but_one(run);
  e2e::key_down(run.x(), "ctrl+w");
  e2e::sleep_ms(30);
  e2e::key_down(run.x(), "Escape");
  e2e::sleep_ms(100);
  e2e::key_up(run.x(), "Escape");
  e2e::key_up(run.x(), "ctrl+w");
  e2e::sleep_ms(1500);
  EXPECT_TRUE(congratulations_shown(run, "escape_after_last"));
  EXPECT_TRUE(scores_hold(medium, "Eve")) << "saved at completion";
  run.key("n");  // the answer of a return question, had one come
  run.key("Return");
  e2e::sleep_ms(800);
  run.click(400, 300);
  run.click(400, 300);
  EXPECT_TRUE(e2e::wait_until([&] { return run.title_shown(); }, 5000)) << "OK led to the score table, then the title";
  run.quit_from_title();
  EXPECT_EQ(run.game().wait_exit(5000), 0);
}

// A quit signal (a logout) while "Congratulations" shows keeps the game.
TEST_F(FairPlayE2E, QuitSignalDuringTheCompletionDialogKeepsTheGame) {
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    e2e::Medium own;
    ASSERT_TRUE(own.ok());
    e2e::PuzzleRun run(own);
    ASSERT_TRUE(run.reach_title()) << run.game().output();
    run.play(0, "Sig");
    dismiss_hints(run);
    place_all_but_one(run);
    run.key("ctrl+w");
    ASSERT_TRUE(e2e::wait_until([&] { return congratulations_shown(run, "signal_dialog"); }, 4000));
    run.game().signal(signal);
    EXPECT_EQ(run.game().wait_exit(5000), 0);
    EXPECT_TRUE(scores_hold(own, "Sig"));
  }
}

// The close request: on the title the game ends at once with its saves; in
// a game it asks "Exit program?" first, where No goes back to the game.
TEST_F(FairPlayE2E, CloseRequestQuitsWithSavesAndAsksFirstDuringAGame) {
  {
    e2e::Medium own;
    ASSERT_TRUE(own.ok());
    e2e::PuzzleRun run(own);
    ASSERT_TRUE(run.reach_title()) << run.game().output();
    ASSERT_TRUE(request_close(run.x()));
    EXPECT_EQ(run.game().wait_exit(5000), 0);
    EXPECT_TRUE(e2e::file_exists(own.data("prefs")));
    EXPECT_TRUE(e2e::file_exists(own.data("scores")));
  }
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  run.play(9, "Cal");
  dismiss_hints(run);
  ASSERT_TRUE(request_close(run.x()));
  e2e::sleep_ms(1200);
  e2e::Screenshot question = run.shot("close_question");
  EXPECT_GT(question.count_near(250, 255, 300, 30, WHITE, 16), 20) << "Exit program?";
  EXPECT_TRUE(run.game().running());
  run.key("n");
  e2e::sleep_ms(800);
  EXPECT_GT(e2e::changed_pixels(question, run.shot("close_back"), 0, 90, 800, 400), 20000) << "back in the game";
  EXPECT_TRUE(run.game().running());
  ASSERT_TRUE(request_close(run.x()));
  e2e::sleep_ms(1200);
  run.key("y");
  EXPECT_EQ(run.game().wait_exit(5000), 0);
  EXPECT_TRUE(e2e::file_exists(medium.data("prefs")));
}

// A scores file that cannot be replaced (here a folder in its place): the
// completion dialog says so with the reason, and the game goes on.
TEST_F(FairPlayE2E, AFailedSaveIsToldOnTheCompletionDialog) {
  ASSERT_EQ(mkdir(medium.data("scores").c_str(), 0755), 0);
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  run.play(0, "Ro");
  dismiss_hints(run);
  place_all_but_one(run);
  run.key("ctrl+w");
  e2e::sleep_ms(1800);
  e2e::Screenshot dialog = run.shot("save_failed_dialog");
  EXPECT_GT(dialog.count_near(50, 336, 700, 14, YELLOW, 30), 20) << "the notice line below the master line";
  run.key("Return");
  e2e::sleep_ms(800);
  run.click(400, 300);
  run.click(400, 300);
  EXPECT_TRUE(e2e::wait_until([&] { return run.title_shown(); }, 5000));
  run.quit_from_title();
  EXPECT_EQ(run.game().wait_exit(5000), 0);
  EXPECT_NE(e2e::read_file(medium.bin("errorlog.log")).find("Could not write file"), std::string::npos);
}

// A data folder on a read-only mount (a mount namespace of the game's own,
// since permissions do not stop root): the game then keeps its saves in the
// player's own data folder, which here lies on the same read-only mount, so
// no save can be made anywhere. The title says so at start-up, and the
// completion dialog tells why the finished game could not be saved.
TEST_F(FairPlayE2E, AReadOnlyDataFolderIsToldOnTheTitleAndAfterAFinishedGame) {
  if (std::system("unshare -m true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespace for a read-only folder";
  // The game's program runs behind a wrapper that mounts the folder read-only;
  // exec keeps one process from the wrapper to the game.
  const std::string real = medium.bin("kalmio.real"), data = medium.data("");
  ASSERT_EQ(std::rename(medium.bin("kalmio").c_str(), real.c_str()), 0);
  ASSERT_EQ(std::system(("mkdir -p '" + data + "xdg/kalmio'").c_str()), 0);
  {
    std::ofstream wrapper(medium.bin("kalmio"));
    wrapper << "#!/bin/sh\nXDG_DATA_HOME='" << data << "xdg' exec unshare -m sh -c "
               "'mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && "
               "real=\"$2\" && shift 2 && exec \"$real\" \"$@\"' sh '"
            << data << "' '" << real << "' \"$@\"\n";
  }
  ASSERT_EQ(chmod(medium.bin("kalmio").c_str(), 0755), 0);
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  EXPECT_GT(run.shot("read_only_title").count_near(15, 520, 400, 20, YELLOW, 30), 50) << "the title's notice";
  run.play(0, "Ro");
  dismiss_hints(run);
  place_all_but_one(run);
  run.key("ctrl+w");
  e2e::sleep_ms(1800);
  EXPECT_GT(run.shot("read_only_dialog").count_near(50, 336, 700, 14, YELLOW, 30), 20) << "the dialog's notice";
  run.key("Return");
  e2e::sleep_ms(800);
  run.click(400, 300);
  run.click(400, 300);
  EXPECT_TRUE(e2e::wait_until([&] { return run.title_shown(); }, 5000));
  run.quit_from_title();
  EXPECT_EQ(run.game().wait_exit(5000), 0);
  // The error log lies in the same folder: the game says on standard error
  // that it cannot write it.
  EXPECT_NE(run.game().output().find("Could not open error log file"), std::string::npos);
}

// A box piece grabbed by its lower right corner and dragged to (0, 0) stays
// with enough of it on the screen to be grabbed there again.
TEST_F(FairPlayE2E, APieceDraggedIntoTheCornerCanBeGrabbedAgain) {
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  e2e::PuzzleArt art(archive, 0);
  ASSERT_TRUE(art.ok());
  run.play(0, "Kit");
  dismiss_hints(run);
  e2e::Screenshot start = run.shot("corner_start");
  int piece = -1;
  Point at = {};
  for (int j = 0; j < art.piece_count() && piece < 0; ++j) {
    if (!art.unique(j)) continue;
    std::vector<Point> found = art.find_piece(start, j, 60, 270, 640, 290);
    if (found.size() == 1) piece = j, at = found[0];
  }
  ASSERT_GE(piece, 0);
  run.drag({at.x + art.body().width - 2, at.y + art.body().height - 2}, {0, 0});
  run.drag({8, 8}, {400, 480});
  e2e::Screenshot moved = run.shot("corner_moved");
  Point expect = {400 - 8 + KEPT_ON_FRAME - art.body().width, 480 - 8 + KEPT_ON_FRAME - art.body().height};
  EXPECT_EQ(art.find_piece(moved, piece, expect.x - 2, expect.y - 2, 5, 5).size(), 1u) << "grabbed at (8, 8)";
  run.key("Escape");
  e2e::sleep_ms(1000);
  run.key("y");
  EXPECT_TRUE(e2e::wait_until([&] { return run.title_shown(); }, 3000));
  run.quit_from_title();
  EXPECT_EQ(run.game().wait_exit(5000), 0);
}

}  // namespace
