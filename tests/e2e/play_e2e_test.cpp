// The play screen in the real program under Xvfb, driven by real X input:
// every puzzle entered through the name entry with its board on screen, real
// drags of pieces found on the screen by their archive pictures in each kind
// of puzzle, the keypad by mouse and keyboard, a wrong drop flying home with
// its sound and a forgiving right one, completion into
// the score table and the scores file, the return question, the hints on a
// player's first game only, and an archive that lacks a board picture.
#include <gtest/gtest.h>

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/base/list.h"
#include "game/images/glyph_files.h"
#include "game/records/scores.h"
#include "tests/e2e/puzzle_flow.h"

namespace {

using e2e::back_to_title;
using e2e::dismiss_hints;
using e2e::middle;
using e2e::pieces_at;
using e2e::read_card;
using e2e::Point;

constexpr int CONSOLE_RETURN_X = 730 + 12, CONSOLE_RETURN_Y = 35 + 12;

// Drags the loose piece at p onto the cells of the candidate pieces in turn,
// 2 pixels off each, until it snaps into one. Returns the piece it turned
// out to be, or -1.
int place_piece(e2e::PuzzleRun &run, const e2e::PuzzleArt &art, Point p, const std::vector<int> &candidates,
                const std::string &name) {
  for (int j : candidates) {
    Point target = art.placed(j, false);
    Point off = {target.x + 2, target.y + 2};
    Point grab = middle(art, p);
    run.drag(grab, {grab.x + off.x - p.x, grab.y + off.y - p.y});
    if (e2e::shown_placed_soon(run, art, j, name + "_" + std::to_string(j))) return j;
    // Not its space: it flies back to p. A deck's piece goes back onto its
    // card there, to be pulled off again.
    e2e::sleep_ms(1500);
    if ((art.geometry().kind & KIND_DECK) && !(art.geometry().kind & KIND_KEYPAD)) {
      run.click(grab.x, grab.y);
      e2e::sleep_ms(1000);
    }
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

// The title list in three parts, one game each, so that the parts run side by side.
class EveryPuzzleE2E : public e2e::PuzzleTest, public ::testing::WithParamInterface<int> {};
constexpr int LIST_PARTS = 3;

TEST_P(EveryPuzzleE2E, IsEnteredFromTheTitleWithItsBoard) {
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  bool first = true;
  const int rows = PUZZLE_COUNT, part = GetParam();
  for (int row = rows * part / LIST_PARTS; row < rows * (part + 1) / LIST_PARTS; ++row) {
    int puzzle = PUZZLE_LIST_ORDER[row];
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
INSTANTIATE_TEST_SUITE_P(ListParts, EveryPuzzleE2E, ::testing::Range(0, LIST_PARTS));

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

// The decoded samples of a sound of the archive, as the game's mixer hands
// them to the device at full volume (16-bit little-endian stereo).
std::string decoded_sound(const e2e::ArchiveFile &archive, const std::string &member) {
  struct Source {
    std::string bytes;
    size_t at = 0;
  } source{archive.member(member)};
  ov_callbacks callbacks = {[](void *to, size_t size, size_t count, void *from) -> size_t {
                              Source *s = static_cast<Source *>(from);
                              size_t n = std::min(size * count, s->bytes.size() - s->at);
                              std::memcpy(to, s->bytes.data() + s->at, n);
                              s->at += n;
                              return size ? n / size : 0;
                            },
                            nullptr, nullptr, nullptr};
  OggVorbis_File file;
  std::string samples;
  if (source.bytes.empty() || ov_open_callbacks(&source, &file, nullptr, 0, callbacks) != 0) return samples;
  char block[4096];
  int section = 0;
  long got;
  while ((got = ov_read(&file, block, sizeof block, 0, 2, 1, &section)) > 0) samples.append(block, size_t(got));
  ov_clear(&file);
  return samples;
}

// Counting by 1's - 5's, played with real drags and the sound written to a
// file: a piece let go over another piece's space flies back to its place in
// the box with the "try again" sound; one let go beside the board stays, and
// grabbing a second piece sends it home; from home, a drop 10 pixels off its
// space's centre snaps in.
TEST_F(PlayE2E, BoxPuzzleWrongDropFliesHomeAndAForgivingDropSnaps) {
  const std::string audio = medium.root() + "/audio.raw";
  e2e::PuzzleRun run(medium, 24, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audio, "SDL_DISKAUDIODELAY=20"});
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  e2e::PuzzleArt art(archive, 0);
  ASSERT_TRUE(art.ok());
  std::string try_again = decoded_sound(archive, "ogg/try_again.ogg");
  ASSERT_GT(try_again.size(), 4096u);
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

  // Held over b's space (outlined), then let go there.
  Point wrong = art.placed(b, false);
  Point grab = middle(art, home_a);
  Point over = {grab.x + wrong.x - home_a.x, grab.y + wrong.y - home_a.y};
  e2e::move(run.x(), grab.x, grab.y);
  e2e::sleep_ms(100);
  e2e::button_down(run.x());
  e2e::sleep_ms(100);
  for (int i = 1; i <= 8; ++i) {
    e2e::move(run.x(), grab.x + (over.x - grab.x) * i / 8, grab.y + (over.y - grab.y) * i / 8);
    e2e::sleep_ms(40);
  }
  e2e::sleep_ms(200);
  e2e::Screenshot held = run.shot("wrong_drop_before");
  const PuzzleGeometry &g = art.geometry();
  EXPECT_GT(held.count_near(wrong.x - 3, wrong.y - 3, g.cell_w + 5, g.cell_h + 5, {255, 240, 120}, 20), 100)
      << "the space under the piece is outlined";
  e2e::button_up(run.x());
  e2e::sleep_ms(100);
  e2e::move(run.x(), e2e::AWAY_X, e2e::AWAY_Y);
  e2e::sleep_ms(2000);
  e2e::Screenshot back = run.shot("wrong_drop_after");
  EXPECT_EQ(art.find_piece(back, a, home_a.x - 1, home_a.y - 1, 3, 3).size(), 1u) << "back in its box slot";
  EXPECT_FALSE(art.shown_placed(back, a, false));
  EXPECT_FALSE(art.shown_placed(back, b, false)) << "b's space stays free";
  // The device received the sound's samples as they are (nothing else played).
  EXPECT_TRUE(e2e::wait_until(
      [&] {
        std::string written = e2e::read_file(audio);
        return written.find(try_again.substr(0, 4096)) != std::string::npos;
      },
      3000))
      << "the try-again sound was played";

  // Left of the board it stays; grabbing b sends it home.
  ASSERT_GT(art.board_x(), 100);
  Point beside = {50 - art.body().width / 2, 150 - art.body().height / 2};
  run.drag(grab, {50, 150});
  EXPECT_EQ(art.find_piece(run.shot("box_beside"), a, beside.x - 1, beside.y - 1, 3, 3).size(), 1u)
      << "it stays where dropped";
  Point grab_b = middle(art, home_b);
  run.drag(grab_b, {grab_b.x + 20, grab_b.y - 30});
  e2e::sleep_ms(1500);
  e2e::Screenshot sent = run.shot("box_sent_home");
  EXPECT_EQ(art.find_piece(sent, a, home_a.x - 1, home_a.y - 1, 3, 3).size(), 1u) << "the first piece flew home";

  // From home, a drop 10 pixels right of its space's centre snaps it in.
  Point target = art.placed(a, false);
  run.drag(grab, {grab.x + target.x + 10 - home_a.x, grab.y + target.y - home_a.y});
  EXPECT_TRUE(e2e::shown_placed_soon(run, art, a, "box_snapped"));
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
    // 400 ticks, the last 200 blinking every few ticks, then it stays away:
    // gone on three looks over 200 ms is past the blinking.
    e2e::sleep_ms(7000);
    e2e::Screenshot gone;
    int gone_looks = 0;
    EXPECT_TRUE(e2e::wait_until(
        [&] {
          gone = run.shot("deck_vanished_" + std::to_string(c.puzzle));
          gone_looks = art.shown_placed(gone, placed, false) ? 0 : gone_looks + 1;
          e2e::sleep_ms(100);
          return gone_looks >= 3;
        },
        10000))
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

// Multiplication 1 - 5: the first answer is typed on the keypad with the
// mouse, the second with the keyboard's digit keys and Return.
// Where the keypad puzzles write "Try again": the answer line, right of the deck.
constexpr int TRY_AGAIN_X = 395, TRY_AGAIN_Y = 345, TRY_AGAIN_W = 120, TRY_AGAIN_H = 40;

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

  // A wrong answer first: the keypad says "Try again" for a second.
  {
    int a = 0, b = 0;
    e2e::Screenshot before = run.shot("keypad_card_wrong");
    ASSERT_TRUE(read_card(archive, before, g, card.width, card.height, &a, &b));
    for (char d : std::to_string(a * b + 1)) run.key(std::string(1, d));
    run.key("Return");
    e2e::sleep_ms(500);
    e2e::Screenshot told = run.shot("keypad_try_again");
    EXPECT_GT(e2e::changed_pixels(before, told, TRY_AGAIN_X, TRY_AGAIN_Y, TRY_AGAIN_W, TRY_AGAIN_H), 100)
        << "Try again";
    e2e::sleep_ms(1500);
    EXPECT_LT(e2e::changed_pixels(before, run.shot("keypad_try_again_gone"), TRY_AGAIN_X, TRY_AGAIN_Y, TRY_AGAIN_W,
                                  TRY_AGAIN_H),
              10)
        << "gone after a second";
  }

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
  // The completion dialog is the one with a lone OK button: no Yes of a question.
  const e2e::Picture ok = archive.picture("dialog/007.xpm"), ok_hovered = archive.picture("dialog/008.xpm");
  const e2e::Picture yes = archive.picture("dialog/001.xpm");
  ASSERT_TRUE(ok.ok() && ok_hovered.ok() && yes.ok());
  EXPECT_EQ(e2e::find_picture(dialog, ok, 200, 250, 400, 250).size() +
                e2e::find_picture(dialog, ok_hovered, 200, 250, 400, 250).size(),
            1u)
      << "the completion dialog's OK button";
  EXPECT_TRUE(e2e::find_picture(dialog, yes, 0, 0, 800, 600).empty()) << "no question";
  EXPECT_GT(dialog.count_near(250, 255, 300, 30, {255, 255, 255}, 16), 20) << "Congratulations";
  EXPECT_GT(dialog.count_near(150, 295, 500, 20, {255, 255, 0}, 30), 20) << "the completion line";
  EXPECT_GT(dialog.count_near(150, 316, 500, 20, {255, 255, 0}, 30), 20) << "the time taken";
  EXPECT_GT(dialog.count_near(150, 336, 500, 20, {255, 255, 0}, 30), 20) << "the master line";
  EXPECT_GT(dialog.count_near(368, 190, 64, 64, {255, 210, 40}, 60), 600) << "the large Master's star";
  run.key("Return");
  e2e::sleep_ms(800);
  run.click(400, 300);  // the whole table at once
  e2e::sleep_ms(400);
  e2e::Screenshot table = run.shot("completion_score_table");
  EXPECT_TRUE(e2e::find_picture(table, ok, 0, 0, 800, 600).empty()) << "the dialog has gone";
  EXPECT_FALSE(run.title_shown()) << "the score table shows, not the title";
  EXPECT_GT(table.count_near(375, 150, 425, 420, {230, 190, 0}, 30) + table.count_near(375, 150, 425, 420,
                                                                                         {200, 200, 200}, 20),
            100)
      << "a log line with the player and the time";
  EXPECT_GT(table.count_near(369, 159, 427, 20, {255, 255, 255}, 16), 1000) << "the new line's white rim";
  EXPECT_GT(table.count_near(250, 575, 300, 20, {255, 255, 255}, 16), 30) << "Click to go on";
  run.click(400, 300);
  EXPECT_TRUE(e2e::wait_until([&] { return run.title_shown(); }, 5000));
  run.quit_from_title();
  EXPECT_EQ(run.game().wait_exit(5000), 0);
  // Only a completion writes a log entry: the player's first visit alone
  // (which stores the player with the hints seen) does not.
  scores_init(nullptr);
  ASSERT_EQ(scores_load_file(medium.data("scores").c_str()), 1);
  const ScoreTable *table0 = scores_table(0);
  ASSERT_NE(table0, nullptr);
  ASSERT_EQ(table0->log ? table0->log->count : 0, 1) << "one finished game in the log";
  const ScoreEntry *entry = static_cast<const ScoreEntry *>(table0->log->items[0]);
  EXPECT_STREQ(entry->name, "Zed");
  EXPECT_GE(entry->seconds, 0);
  EXPECT_NE(entry->date[0], 0) << "dated";
  scores_free();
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
  // The board is asked over as it stands: the placed piece shows, darkened.
  e2e::Picture dimmed = art.symbol(piece);
  for (e2e::Rgb &c : dimmed.pixels) c = {c.r / 2, c.g / 2, c.b / 2};
  Point at = art.placed(piece, false), offset = art.symbol_offset(piece);
  EXPECT_GT(e2e::match_share(question, dimmed, at.x + offset.x, at.y + offset.y, 12), 0.9) << "the placed piece";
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
  // The first caption sits left of the deck and below it.
  const int left = 10, top = 472, w = 250, h = 60;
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
// by the developer key) at the top-left corner, each a label over its value;
// T hides and shows the clock.
// The hidden key sequence starts with T, so the clock is hidden after it.
TEST_F(PlayE2E, ClockAndPlacedCountShowInEveryKindAndTTogglesTheClock) {
  e2e::PuzzleRun run(medium);
  ASSERT_TRUE(run.reach_title()) << run.game().output();
  constexpr int X = 6, CLOCK_Y = 21, TIME_Y = 45, COUNT_Y = 71, PLACED_Y = 95;
  bool developer = false;
  for (int puzzle : {0, 1, 8, 9}) {  // box, keypad, picture deck, pieces around the board
    const PuzzleGeometry &g = PUZZLE_GEOMETRY[puzzle];
    const std::string name = "status_" + std::to_string(puzzle);
    run.play(puzzle, developer ? "" : "Gus");
    dismiss_hints(run);
    e2e::Screenshot start = run.shot(name + "_start");
    EXPECT_GT(text_shown(archive, start, "Time", X, CLOCK_Y), 0.9) << puzzle;
    EXPECT_GT(text_shown(archive, start, "0:00", X, TIME_Y), 0.9) << puzzle;
    EXPECT_GT(text_shown(archive, start, "Placed", X, COUNT_Y), 0.9) << puzzle;
    EXPECT_GT(text_shown(archive, start, "0 / " + std::to_string(g.columns * g.rows), X, PLACED_Y), 0.9) << puzzle;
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
    EXPECT_GT(text_shown(archive, two, "2 / " + std::to_string(g.columns * g.rows), X, PLACED_Y), 0.9) << puzzle;
    EXPECT_GT(text_shown(archive, two, "0:", X, TIME_Y), 0.9) << puzzle << ": T showed the clock again";
    run.key("t");
    e2e::sleep_ms(200);
    e2e::Screenshot hidden = run.shot(name + "_hidden");
    EXPECT_LT(text_shown(archive, hidden, "Time", X, CLOCK_Y), 0.5) << puzzle << ": T hides the clock";
    EXPECT_GT(text_shown(archive, hidden, "Placed", X, COUNT_Y), 0.9) << puzzle;
    EXPECT_GT(text_shown(archive, hidden, "2 / ", X, PLACED_Y), 0.9) << puzzle;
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
