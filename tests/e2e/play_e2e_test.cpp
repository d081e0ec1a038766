// The play screen in the real program under Xvfb, driven by real X input:
// every puzzle entered through the name entry with its board on screen, real
// drags of pieces found on the screen by their archive pictures in each kind
// of puzzle, the keypad by mouse and keyboard, a wrong drop, completion into
// the score table and the scores file, the return question, the hints on a
// player's first game only, and an archive that lacks a board picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/images/glyph_files.h"
#include "tests/e2e/puzzle_flow.h"

namespace {

using e2e::Point;

constexpr int CONSOLE_RETURN_X = 730 + 12, CONSOLE_RETURN_Y = 35 + 12;

// Hint captions end after one key per caption; "m" does nothing else anywhere.
void dismiss_hints(e2e::PuzzleRun &run) {
  e2e::sleep_ms(300);
  for (int i = 0; i < 8; ++i) run.key("m");
  e2e::sleep_ms(200);
}

void back_to_title(e2e::PuzzleRun &run) {
  run.key("Escape");
  e2e::sleep_ms(1000);
  run.key("y");
  EXPECT_TRUE(e2e::wait_until([&] { return run.title_shown(); }, 3000));
}

// The middle of a piece whose top-left corner is at p.
Point middle(const e2e::PuzzleArt &art, Point p) { return {p.x + art.body().width / 2, p.y + art.body().height / 2}; }

// The pieces whose picture shows at the piece position p.
std::vector<int> pieces_at(const e2e::PuzzleArt &art, const e2e::Screenshot &shot, Point p) {
  std::vector<int> found;
  for (int j = 0; j < art.piece_count(); ++j) {
    Point offset = art.symbol_offset(j);
    if (e2e::match_share(shot, art.symbol(j), p.x + offset.x, p.y + offset.y) > 0.97) found.push_back(j);
  }
  return found;
}

// Drags the loose piece at p onto the cells of the candidate pieces in turn,
// 2 pixels off each (within the snap radius), until it snaps into one.
// Returns the piece it turned out to be, or -1.
int place_piece(e2e::PuzzleRun &run, const e2e::PuzzleArt &art, Point p, const std::vector<int> &candidates,
                const std::string &name) {
  for (int j : candidates) {
    Point target = art.placed(j, false);
    Point off = {target.x + 2, target.y + 2};
    Point grab = middle(art, p);
    run.drag(grab, {grab.x + off.x - p.x, grab.y + off.y - p.y});
    e2e::sleep_ms(200);
    e2e::Screenshot shot = run.shot(name + "_" + std::to_string(j));
    if (art.shown_placed(shot, j, false)) return j;
    p = off;  // not its cell: it stays where it was dropped
  }
  return -1;
}

class PlayE2E : public e2e::PuzzleTest {};

// The board picture stands where the puzzle's geometry puts it: centred, at
// its play top. Most of its pixels show there and far fewer a little aside.
void expect_board(const e2e::PuzzleArt &art, const e2e::Screenshot &shot) {
  double here = art.board_share(shot, art.board_x(), art.board_y(false));
  double aside = art.board_share(shot, art.board_x() + 3, art.board_y(false) + 2);
  EXPECT_GT(here, 0.95) << "puzzle " << art.puzzle();
  EXPECT_LT(aside, here - 0.1) << "puzzle " << art.puzzle();
  // Cell pictures in the corners of the grid, where the puzzle puts them.
  const PuzzleGeometry &g = art.geometry();
  for (Point c : {Point{0, 0}, Point{g.columns - 1, g.rows - 1}}) {
    Point at = art.cell(c.x, c.y, false);
    EXPECT_GT(e2e::match_share(shot, art.cell_picture(c.x, c.y), at.x, at.y, 12), 0.8)
        << "puzzle " << art.puzzle() << " cell " << c.x << ", " << c.y;
  }
}

TEST_F(PlayE2E, EveryPuzzleIsEnteredFromTheTitleWithItsBoard) {
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  bool first = true;
  for (int puzzle : PUZZLE_LIST_ORDER) {
    e2e::PuzzleArt art(archive, puzzle);
    ASSERT_TRUE(art.ok()) << puzzle;
    run.play(puzzle, first ? "Ann" : "");
    first = false;
    dismiss_hints(run);
    expect_board(art, run.shot("play_board_" + std::to_string(puzzle)));
    back_to_title(run);
  }
  run.quit_from_title();
  EXPECT_EQ(run.game().wait_exit(5000), 0);
}

TEST_F(PlayE2E, ABoardAtDepth16) {
  e2e::PuzzleRun run(medium, 16);
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  e2e::PuzzleArt art(archive, 8);
  ASSERT_TRUE(art.ok());
  run.play(8, "Ann");
  dismiss_hints(run);
  expect_board(art, run.shot("play_board_8_depth16"));
  back_to_title(run);
  run.quit_from_title();
  EXPECT_EQ(run.game().wait_exit(5000), 0);
}

// Counting by 1's - 5's: the pieces lie in the box. A drop 6 pixels off
// stays; the same piece dropped 2 off snaps. Grabbing a second piece sends a
// loose first one back home.
TEST_F(PlayE2E, BoxPuzzleWrongDropStaysGrabSendsHomeAndRightDropPlaces) {
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  e2e::PuzzleArt art(archive, 0);
  ASSERT_TRUE(art.ok());
  run.play(0, "Bo");
  dismiss_hints(run);
  e2e::Screenshot start = run.shot("box_start");
  // Two pieces with pictures of their own, found in the box.
  std::vector<std::pair<int, Point>> loose;
  for (int j = 0; j < art.piece_count() && loose.size() < 2; ++j) {
    if (!art.unique(j)) continue;
    // A picture seen once only (a small number also shows inside larger ones).
    std::vector<Point> at = art.find_piece(start, j, 60, 270, 640, 290);
    if (at.size() == 1) loose.push_back({j, at[0]});
  }
  ASSERT_EQ(loose.size(), 2u) << "the box holds pieces with pictures of their own";
  auto [a, home_a] = loose[0];
  auto [b, home_b] = loose[1];

  Point target = art.placed(a, false);
  Point grab = middle(art, home_a);
  Point six_off = {target.x + 6, target.y};
  run.drag(grab, {grab.x + six_off.x - home_a.x, grab.y + six_off.y - home_a.y});
  e2e::Screenshot wrong = run.shot("box_six_off");
  EXPECT_FALSE(art.shown_placed(wrong, a, false));
  EXPECT_EQ(art.find_piece(wrong, a, six_off.x - 1, six_off.y - 1, 3, 3).size(), 1u) << "it stays where dropped";

  // Grabbing b sends a home to the box.
  Point grab_b = middle(art, home_b);
  run.drag(grab_b, {grab_b.x + 20, grab_b.y - 30});
  e2e::sleep_ms(1500);
  e2e::Screenshot sent = run.shot("box_sent_home");
  EXPECT_EQ(art.find_piece(sent, a, home_a.x - 1, home_a.y - 1, 3, 3).size(), 1u) << "the first piece flew home";

  // From home, a drop 2 pixels off its cell snaps it in.
  EXPECT_EQ(place_piece(run, art, home_a, {a}, "box_place"), a);
  back_to_title(run);
  run.quit_from_title();
  EXPECT_EQ(run.game().wait_exit(5000), 0);
}

// A picture deck: open the deck (Space, or the next button), click the top
// card to pull its piece, drag it onto its cell. In a vanish puzzle the
// placed piece blinks and disappears.
struct DeckCase {
  int puzzle;
  bool next_button;  // press the next button instead of Space
  bool vanishes;
};

class DeckE2E : public PlayE2E, public ::testing::WithParamInterface<DeckCase> {};

TEST_P(DeckE2E, PullAPieceOffTheTopCardAndPlaceIt) {
  const DeckCase c = GetParam();
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  e2e::PuzzleArt art(archive, c.puzzle);
  ASSERT_TRUE(art.ok());
  const PuzzleGeometry &g = art.geometry();
  e2e::Picture card = archive.picture(std::string(g.folder) + "/deck/base.xpm");
  e2e::Picture next = archive.picture(std::string(g.folder) + "/input/keys/004.xpm");
  ASSERT_TRUE(card.ok() && next.ok());
  run.play(c.puzzle, "Cy");
  dismiss_hints(run);
  if (c.next_button)
    run.click(g.deck_x - 60 + next.width / 2, g.deck_y + card.height / 2 + 4);
  else
    run.key("space");
  // The first turn fills the pile and turns once; then the top card is pulled.
  const int around_x = g.deck_x - 20, around_y = g.deck_y - 20, around_w = card.width + 80,
            around_h = card.height + 60;
  e2e::sleep_ms(500);
  ASSERT_TRUE(run.wait_still(around_x, around_y, around_w, around_h)) << "the deck comes to rest";
  run.click(g.deck_x + card.width / 2, g.deck_y + card.height / 2);
  Point pulled = {g.deck_x + 4, g.deck_y + 4};
  std::vector<int> candidates;
  e2e::wait_until(
      [&] {
        // The piece's knobs come out and its picture darkens in.
        candidates = pieces_at(art, run.shot("deck_pulled_" + std::to_string(c.puzzle)), pulled);
        return !candidates.empty();
      },
      8000);
  ASSERT_FALSE(candidates.empty()) << "a piece lies on the top card";
  int placed = place_piece(run, art, pulled, candidates, "deck_place_" + std::to_string(c.puzzle));
  ASSERT_GE(placed, 0) << "the piece snaps into its own cell";
  if (c.vanishes) {
    // 400 ticks of blinking, then it stays away.
    e2e::sleep_ms(7000);
    e2e::Screenshot gone;
    EXPECT_TRUE(e2e::wait_until(
        [&] {
          gone = run.shot("deck_vanished_" + std::to_string(c.puzzle));
          return !art.shown_placed(gone, placed, false);
        },
        8000))
        << "the placed piece vanished";
    e2e::sleep_ms(500);
    EXPECT_FALSE(art.shown_placed(run.shot("deck_vanished_later"), placed, false)) << "and stays away";
    Point cell = art.cell(placed % g.columns, placed / g.columns, false);
    EXPECT_GT(e2e::match_share(gone, art.cell_picture(placed % g.columns, placed / g.columns), cell.x, cell.y, 12),
              0.7)
        << "its space shows again";
  }
  back_to_title(run);
  run.quit_from_title();
  EXPECT_EQ(run.game().wait_exit(5000), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeckE2E,
                         ::testing::Values(DeckCase{10, false, false}, DeckCase{6, true, false},
                                           DeckCase{4, false, true}),
                         [](const ::testing::TestParamInfo<DeckCase> &info) {
                           return "puzzle" + std::to_string(info.param.puzzle);
                         });

// The problem on the keypad puzzle's top card, read from the deck symbol
// pictures ("3x7" gives 3 and 7); false when it cannot be read.
bool read_card(const e2e::ArchiveFile &archive, const e2e::Screenshot &shot, const PuzzleGeometry &g, int card_w,
               int card_h, int *a, int *b) {
  struct Hit {
    Point at;
    int symbol, size;
  };
  std::vector<Hit> hits;
  for (int s = 0; s < 11; ++s) {
    char name[64];
    std::snprintf(name, sizeof name, "%s/deck/symbols/%03d.xpm", g.folder, s + 1);
    e2e::Picture symbol = archive.picture(name);
    int size = int(std::count(symbol.opaque.begin(), symbol.opaque.end(), true));
    for (Point p : e2e::find_picture(shot, symbol, g.deck_x, g.deck_y, card_w, card_h, 0.99))
      hits.push_back({p, s, size});
  }
  // A digit whose strokes lie inside a larger one's is the larger one.
  std::sort(hits.begin(), hits.end(), [](const Hit &l, const Hit &r) { return l.size > r.size; });
  std::vector<Hit> kept;
  for (const Hit &h : hits) {
    bool covered = false;
    for (const Hit &k : kept)
      if (std::abs(k.at.x - h.at.x) < 6) covered = true;
    if (!covered) kept.push_back(h);
  }
  std::sort(kept.begin(), kept.end(), [](const Hit &l, const Hit &r) { return l.at.x < r.at.x; });
  std::string text;
  for (const Hit &h : kept) text += h.symbol == 10 ? 'x' : char('0' + h.symbol);
  return std::sscanf(text.c_str(), "%dx%d", a, b) == 2;
}

// Multiplication 1 - 5: the first answer is typed on the keypad with the
// mouse, the second with the keyboard's digit keys and Return.
TEST_F(PlayE2E, KeypadAnswersByMouseAndByKeyboardRevealPieces) {
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  e2e::PuzzleArt art(archive, 1);
  ASSERT_TRUE(art.ok());
  const PuzzleGeometry &g = art.geometry();
  e2e::Picture card = archive.picture(std::string(g.folder) + "/deck/base.xpm");
  e2e::Picture key = archive.picture(std::string(g.folder) + "/input/keys/001.xpm");
  ASSERT_TRUE(card.ok() && key.ok());
  run.play(1, "Di");
  dismiss_hints(run);
  run.key("space");
  e2e::sleep_ms(500);
  Point grown = {g.deck_x + 4, g.deck_y + 4};
  auto deck_still = [&] { return run.wait_still(g.deck_x - 20, g.deck_y - 20, card.width + 80, card.height + 60); };
  ASSERT_TRUE(deck_still()) << "the first turn ends";

  for (bool by_keyboard : {false, true}) {
    const std::string how = by_keyboard ? "keyboard" : "mouse";
    int a = 0, b = 0;
    ASSERT_TRUE(read_card(archive, run.shot("keypad_card_" + how), g, card.width, card.height, &a, &b)) << how;
    std::string answer = std::to_string(a * b);
    if (by_keyboard) {
      for (char d : answer) run.key(std::string(1, d));
      run.key("Return");
    } else {
      // Keys in reading order 1 2 3 / 4 5 6 / 7 8 9 / erase 0 submit.
      auto press = [&](int column, int row) {
        run.click(g.keypad_x + 3 + column * (key.width + 1) + key.width / 2,
                  g.keypad_y + 3 + row * (key.height + 3) + key.height / 2);
      };
      for (char d : answer) {
        int v = d - '0';
        if (v == 0)
          press(1, 3);
        else
          press((v - 1) % 3, (v - 1) / 3);
      }
      press(2, 3);
    }
    // The digits fly to the card, the piece grows out of it.
    int piece = (a - 1) * g.columns + (b - 1);  // the card "AxB" belongs to row A, column B
    EXPECT_TRUE(e2e::wait_until(
        [&] {
          std::vector<int> shown = pieces_at(art, run.shot("keypad_revealed_" + how), grown);
          return std::find(shown.begin(), shown.end(), piece) != shown.end();
        },
        8000))
        << how << ": " << a << "x" << b;
    EXPECT_EQ(place_piece(run, art, grown, {piece}, "keypad_place_" + how), piece) << how;
    ASSERT_TRUE(deck_still()) << "the next card comes up";
  }
  back_to_title(run);
  run.quit_from_title();
  EXPECT_EQ(run.game().wait_exit(5000), 0);
}

// Adding Money: every piece lies around the board from the start.
TEST_F(PlayE2E, MoneyPiecesAroundTheBoardArePlaced) {
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  e2e::PuzzleArt art(archive, 9);
  ASSERT_TRUE(art.ok());
  run.play(9, "Ed");
  dismiss_hints(run);
  e2e::Screenshot start = run.shot("money_start");
  int placed = 0;
  for (int j = 0; j < art.piece_count() && placed < 2; ++j) {
    std::vector<Point> at = art.find_piece(start, j, 0, 90, 800, 510);
    if (at.size() != 1) continue;
    std::vector<int> candidates = pieces_at(art, start, at[0]);
    EXPECT_NE(place_piece(run, art, at[0], candidates, "money_place"), -1) << j;
    ++placed;
  }
  EXPECT_EQ(placed, 2);
  back_to_title(run);
  run.quit_from_title();
  EXPECT_EQ(run.game().wait_exit(5000), 0);
}

// Developer mode (the hidden key sequence), Ctrl+D and Ctrl+W finish a box
// puzzle: the completion dialog with the master line, the score table with a
// log line, and the scores file with the player after quitting.
TEST_F(PlayE2E, CompletionShowsTheDialogTheScoreTableAndSavesTheScore) {
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  run.play(0, "Zed");
  dismiss_hints(run);
  for (const char *k : {"t", "q", "z", "v", "k", "r", "o", "w", "d", "n", "x"}) run.key(k);
  run.key("ctrl+d");
  e2e::sleep_ms(300);
  for (int i = 0; i < 3; ++i) {
    run.key("ctrl+w");
    e2e::sleep_ms(200);
  }
  e2e::sleep_ms(1500);  // the message drops in and settles
  e2e::Screenshot dialog = run.shot("completion_dialog");
  EXPECT_GT(dialog.count_near(250, 255, 300, 30, {255, 255, 255}, 16), 20) << "Congratulations";
  EXPECT_GT(dialog.count_near(150, 295, 500, 20, {255, 255, 0}, 30), 20) << "the completion line";
  EXPECT_GT(dialog.count_near(150, 316, 500, 20, {255, 255, 0}, 30), 20) << "the master line";
  run.key("Return");
  e2e::sleep_ms(800);
  run.click(400, 300);  // the whole table at once
  e2e::sleep_ms(400);
  e2e::Screenshot table = run.shot("completion_score_table");
  EXPECT_GT(table.count_near(375, 150, 425, 420, {230, 190, 0}, 30) + table.count_near(375, 150, 425, 420,
                                                                                         {200, 200, 200}, 20),
            100)
      << "a log line with the player and the time";
  run.click(400, 300);
  EXPECT_TRUE(e2e::wait_until([&] { return run.title_shown(); }, 5000));
  run.quit_from_title();
  EXPECT_EQ(run.game().wait_exit(5000), 0);
  std::string scores = e2e::read_file(medium.data("scores"));
  std::string scrambled;
  for (char c : std::string("Zed")) scrambled += char(uint8_t(c) + 0x4B);
  EXPECT_NE(scores.find(scrambled), std::string::npos) << "the scores file holds the player";
}

// Escape asks to return; No resumes the same game with the clock running
// (developer mode shows it), Yes goes to the title.
TEST_F(PlayE2E, EscapeNoResumesWithTheClockRunningAndYesGoesToTheTitle) {
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  e2e::PuzzleArt art(archive, 9);
  ASSERT_TRUE(art.ok());
  run.play(9, "Flo");
  dismiss_hints(run);
  for (const char *k : {"t", "q", "z", "v", "k", "r", "o", "w", "d", "n", "x"}) run.key(k);
  e2e::Screenshot start = run.shot("escape_start");
  int piece = -1;
  for (int j = 0; j < art.piece_count() && piece < 0; ++j) {
    std::vector<Point> at = art.find_piece(start, j, 0, 90, 800, 510);
    if (at.size() == 1) piece = place_piece(run, art, at[0], pieces_at(art, start, at[0]), "escape_place");
  }
  ASSERT_GE(piece, 0);
  run.key("Escape");
  e2e::sleep_ms(1000);
  e2e::Screenshot question = run.shot("escape_question");
  EXPECT_GT(question.count_near(200, 255, 400, 30, {255, 255, 255}, 16), 20) << "Return to the title screen?";
  run.key("n");
  e2e::sleep_ms(500);
  e2e::Screenshot resumed = run.shot("escape_resumed");
  EXPECT_TRUE(art.shown_placed(resumed, piece, false)) << "the same game";
  e2e::sleep_ms(1500);
  e2e::Screenshot later = run.shot("escape_later");
  EXPECT_GT(e2e::changed_pixels(resumed, later, 740, 530, 60, 25), 5) << "the clock runs on";
  // The console's return button asks the same question.
  run.click(CONSOLE_RETURN_X, CONSOLE_RETURN_Y);
  e2e::sleep_ms(1000);
  run.key("y");
  EXPECT_TRUE(e2e::wait_until([&] { return run.title_shown(); }, 3000));
  run.quit_from_title();
  EXPECT_EQ(run.game().wait_exit(5000), 0);
}

// The division hints come up on the player's first game of a puzzle only,
// also after the program was restarted.
TEST_F(PlayE2E, HintsComeUpOnAPlayersFirstGameOfAPuzzleOnly) {
  // The first caption sits left of the deck.
  const int left = 82, top = 390, w = 240, h = 25;
  e2e::Screenshot quiet;
  {
    e2e::PuzzleRun run(medium);
    ASSERT_TRUE(run.reach_title()) << run.game().output();
    run.play(4, "Gus");
    e2e::Screenshot hints = run.shot("hints_first");
    dismiss_hints(run);
    quiet = run.shot("hints_dismissed");
    EXPECT_GT(e2e::changed_pixels(hints, quiet, left, top, w, h), 300) << "the first game shows the hints";
    back_to_title(run);
    run.play(4);
    EXPECT_LT(e2e::changed_pixels(run.shot("hints_second"), quiet, left, top, w, h), 30) << "not the second";
    back_to_title(run);
    run.quit_from_title();
    EXPECT_EQ(run.game().wait_exit(5000), 0);
  }
  {
    e2e::PuzzleRun run(medium);
    ASSERT_TRUE(run.reach_title()) << run.game().output();
    run.play(4);
    EXPECT_LT(e2e::changed_pixels(run.shot("hints_after_restart"), quiet, left, top, w, h), 30)
        << "the seen mask was saved";
    back_to_title(run);
    run.play(4, "Hal");
    EXPECT_GT(e2e::changed_pixels(run.shot("hints_other_player"), quiet, left, top, w, h), 300)
        << "another player sees them";
    dismiss_hints(run);
    back_to_title(run);
    run.quit_from_title();
    EXPECT_EQ(run.game().wait_exit(5000), 0);
  }
}

// An archive without one puzzle's board picture: that puzzle is not entered,
// the game stays on the title with a line in the error log, and the other
// puzzles still play.
TEST_F(PlayE2E, AMissingBoardPictureLeavesTheGameOnTheTitle) {
  const std::string member = "xpm/puzzle/money/board/base.xpm";
  ASSERT_TRUE(archive.has(member));
  ASSERT_TRUE(archive.write_without(medium.data("data.dar"), member));
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  run.play(9, "Ivy");
  EXPECT_TRUE(e2e::wait_until([&] { return run.title_shown(); }, 3000)) << "back on the title";
  run.study(9);
  EXPECT_TRUE(e2e::wait_until([&] { return run.title_shown(); }, 3000)) << "study does not enter it either";
  std::string log = e2e::read_file(medium.bin("errorlog.log"));
  EXPECT_NE(log.find("puzzle/money/board/base.xpm"), std::string::npos) << log;
  e2e::PuzzleArt art(archive, 0);
  run.play(0);
  dismiss_hints(run);
  expect_board(art, run.shot("missing_board_other_puzzle"));
  back_to_title(run);
  run.quit_from_title();
  EXPECT_EQ(run.game().wait_exit(5000), 0);
}

}  // namespace

namespace {

// The smallest share of a glyph's pixels that shows where the game's font
// puts the text with its pen at x and its baseline row y (one line).
double text_shown(const e2e::ArchiveFile &archive, const e2e::Screenshot &shot, const std::string &text, int x,
                  int y) {
  double least = 1;
  for (char ch : text) {
    e2e::Picture glyph = archive.picture(glyph_member_name(static_cast<unsigned char>(ch)));
    if (!glyph.ok()) return 0;
    int top_blank = 0;
    while (top_blank < glyph.height &&
           std::none_of(glyph.opaque.begin() + top_blank * glyph.width,
                        glyph.opaque.begin() + (top_blank + 1) * glyph.width, [](bool o) { return o; }))
      ++top_blank;
    if (top_blank < glyph.height)
      least = std::min(least, e2e::match_share(shot, glyph, x, y + top_blank - glyph.height, 16));
    x += glyph.width + 1;
  }
  return least;
}

}  // namespace

// Every kind of puzzle shows its clock and how many pieces are placed (two,
// by the developer key) at the top-left corner; T hides and shows the clock.
// The hidden key sequence starts with T, so the clock is hidden after it.
TEST_F(PlayE2E, ClockAndPlacedCountShowInEveryKindAndTTogglesTheClock) {
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  constexpr int X = 8, CLOCK_Y = 20, COUNT_Y = 40;
  bool developer = false;
  for (int puzzle : {0, 1, 8, 9}) {  // box, keypad, picture deck, pieces around the board
    const PuzzleGeometry &g = PUZZLE_GEOMETRY[puzzle];
    const std::string name = "status_" + std::to_string(puzzle);
    run.play(puzzle, developer ? "" : "Gus");
    dismiss_hints(run);
    e2e::Screenshot start = run.shot(name + "_start");
    EXPECT_GT(text_shown(archive, start, "Time 0:00", X, CLOCK_Y), 0.9) << puzzle;
    EXPECT_GT(text_shown(archive, start, "Placed 0 / " + std::to_string(g.columns * g.rows), X, COUNT_Y), 0.9)
        << puzzle;
    if (!developer) {
      for (const char *k : {"t", "q", "z", "v", "k", "r", "o", "w", "d", "n", "x"}) run.key(k);
      developer = true;
      run.key("t");  // the sequence's T hid the clock
    }
    // Ctrl+W places the first piece the player could take: in a deck that
    // is the top card's (on a keypad deck once Ctrl+A revealed it), so the
    // deck is opened first and turns on after each piece.
    if (g.kind & KIND_DECK) {
      run.key("space");
      e2e::sleep_ms(500);
      run.wait_still(g.deck_x - 20, g.deck_y - 20, 200, 160);
    }
    e2e::Picture card = archive.picture(std::string(g.folder) + "/deck/base.xpm");
    for (int i = 0; i < 2; ++i) {
      if (g.kind & KIND_KEYPAD) {
        run.key("ctrl+a");
        e2e::sleep_ms(1000);
      } else if (g.kind & KIND_DECK) {
        run.click(g.deck_x + card.width / 2, g.deck_y + card.height / 2);  // pulls the top card's piece
        e2e::sleep_ms(1000);
      }
      run.key("ctrl+w");
      e2e::sleep_ms(200);
      if (g.kind & KIND_DECK) run.wait_still(g.deck_x - 20, g.deck_y - 20, 200, 160);
    }
    e2e::sleep_ms(300);
    e2e::Screenshot two = run.shot(name + "_two");
    EXPECT_GT(text_shown(archive, two, "Placed 2 / " + std::to_string(g.columns * g.rows), X, COUNT_Y), 0.9)
        << puzzle;
    EXPECT_GT(text_shown(archive, two, "Time 0:", X, CLOCK_Y), 0.9) << puzzle << ": T showed the clock again";
    run.key("t");
    e2e::sleep_ms(200);
    e2e::Screenshot hidden = run.shot(name + "_hidden");
    EXPECT_LT(text_shown(archive, hidden, "Time", X, CLOCK_Y), 0.5) << puzzle << ": T hides the clock";
    EXPECT_GT(text_shown(archive, hidden, "Placed 2", X, COUNT_Y), 0.9) << puzzle;
    run.key("t");
    e2e::sleep_ms(200);
    EXPECT_GT(text_shown(archive, run.shot(name + "_shown"), "Time", X, CLOCK_Y), 0.9) << puzzle << ": T shows it";
    back_to_title(run);
  }
  run.quit_from_title();
  EXPECT_EQ(run.game().wait_exit(5000), 0);
}

// Quit on the play and study screens asks "Exit program?" first; No goes
// back to the same screen, its board still there.
TEST_F(PlayE2E, QuitDuringPlayAndStudyAsksAndNoGoesBack) {
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  e2e::PuzzleArt art(archive, 9);
  e2e::Picture quit = archive.picture("title/048.xpm");
  ASSERT_TRUE(art.ok() && quit.ok());
  for (bool study : {false, true}) {
    if (study)
      run.study(9);
    else
      run.play(9, "Hal");
    dismiss_hints(run);
    int x = study ? 5 : 795 - quit.width;
    run.click(x + quit.width / 2, 595 - quit.height / 2);
    e2e::sleep_ms(1000);
    e2e::Screenshot asked = run.shot(study ? "quit_study" : "quit_play");
    EXPECT_GT(asked.count_near(300, 255, 200, 30, {255, 255, 255}, 16), 20) << "\"Exit program?\"";
    EXPECT_TRUE(run.game().running());
    run.key("n");
    e2e::sleep_ms(800);
    EXPECT_GT(art.board_share(run.shot(study ? "quit_no_study" : "quit_no_play"), art.board_x(), art.board_y(study)),
              0.95)
        << (study ? "study" : "play");
    if (study) {
      e2e::Picture back = archive.picture("study/001.xpm");  // the lowest button of the study column
      run.click(795 - back.width / 2, 595 - back.height / 2);
    } else {
      back_to_title(run);
    }
    EXPECT_TRUE(e2e::wait_until([&] { return run.title_shown(); }, 5000));
  }
  run.quit_from_title();
  EXPECT_EQ(run.game().wait_exit(5000), 0);
}
