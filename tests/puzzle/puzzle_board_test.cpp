// Boards, pieces, placing, the clock, completion and the study view, on the
// real puzzles of the medium's archive.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>

#include "game/audio/sound.h"
#include "game/puzzle/puzzle_ops.h"
#include "tests/base/queued_commands.h"
#include "tests/puzzle/puzzle_fixture.h"

namespace {

using Board = PuzzleEnv;

// Grid, cell size, origin and row pitch of every board; picture per cell or per row.
struct BoardCase {
  int puzzle, columns, rows, cell_w, cell_h, origin_x, origin_y, pitch;
  bool picture_per_cell;
  // The expected board_y after start() and the expected state->top_study. The study view moves the
  // board to the latter, so the two may differ, as for puzzle 0 with 5 and 100.
  int top_play, top_study;
};
// The label test looks rows up as BOARDS[puzzle], so the entry for puzzle n must stay at index n.
const BoardCase BOARDS[] = {
    {0, 10, 5, 44, 34, 58, 76, 35, false, 5, 100},   {1, 10, 5, 44, 34, 60, 76, 35, false, 50, 100},
    {2, 10, 5, 44, 35, 65, 77, 35, false, 5, 100},   {3, 10, 5, 44, 34, 60, 76, 35, false, 50, 100},
    {4, 10, 5, 44, 34, 64, 80, 35, false, 100, 100}, {5, 10, 5, 44, 34, 62, 80, 35, false, 100, 100},
    {6, 6, 6, 67, 60, 76, 101, 61, true, 5, 5},      {7, 10, 4, 55, 50, 23, 45, 51, true, 100, 100},
    {8, 10, 10, 44, 34, 61, 75, 35, false, 5, 5},    {9, 6, 6, 55, 50, 77, 93, 51, true, 2, 2},
    {10, 8, 6, 67, 63, 16, 44, 64, true, 5, 5},
};

TEST_F(Board, CellsOfEveryBoardSitOnTheGridWithTheirPictures) {
  for (const BoardCase &b : BOARDS) {
    SCOPED_TRACE(b.puzzle);
    start(b.puzzle);
    ASSERT_EQ(state->cells->count, b.columns * b.rows);
    // The board is centred on a screen 800 pixels wide; an odd remainder is rounded down.
    EXPECT_EQ(state->board_x, (800 - state->board_width) / 2);
    EXPECT_EQ(state->board_y, b.top_play);
    EXPECT_EQ(state->top_study, b.top_study);
    for (int j = 0; j < b.rows; ++j)
      for (int i = 0; i < b.columns; ++i) {
        Piece *c = cell(i, j);
        ASSERT_NE(c, nullptr);
        // Columns are one pixel further apart than a cell is wide. On puzzle 0, column 3 starts at
        // 58 + 3 * 45 = 193.
        EXPECT_EQ(c->x, b.origin_x + i * (b.cell_w + 1));
        EXPECT_EQ(c->y, b.origin_y + j * b.pitch);  // puzzle 2's rows touch: pitch = cell height
        EXPECT_EQ(c->width, b.cell_w);
        EXPECT_EQ(c->height, b.cell_h);
        // With a picture per cell the index runs row by row: on puzzle 7, cell (3, 2) has picture
        // 10 * 2 + 3 = 23. Otherwise all cells of a row share the row's number.
        EXPECT_EQ(c->picture, b.picture_per_cell ? b.columns * j + i : j);
      }
    // A position off the grid gives null instead of a neighbouring row's cell. The knob test below
    // relies on this to find where the board ends.
    EXPECT_EQ(cell(-1, 0), nullptr);
    EXPECT_EQ(cell(b.columns, 0), nullptr);
    EXPECT_EQ(cell(0, b.rows), nullptr);
  }
}

// Column labels centred over columns on y = board y + a; row labels on
// x = board x + b, shifted by c. Extra: a second row-label column or repeats.
struct LabelCase {
  // columns_from and rows_from are the indices in label_pictures where each run of labels starts.
  // Puzzle 0 keeps its rows at 10 and up, after ten column labels; puzzle 6 uses the same pictures
  // from 0 for both.
  int puzzle, columns_from, a, rows_from, b, c;
};
const LabelCase LABELS[] = {
    {0, 0, 57, 10, 35, 2}, {1, 0, 59, 10, 38, 2}, {2, 0, 58, 10, 40, 4}, {3, 0, 58, 10, 35, 2},
    {4, 0, 64, 10, 39, 5}, {5, 0, 63, 10, 38, 4}, {6, 0, 66, 0, 42, 2},  {8, 0, 59, 0, 36, 2},
    {9, 0, 61, 0, 42, 1},
};

// Looks for one draw with exactly this image and top left corner. Further draws in the queue are
// ignored, so a match proves that a label is present, not that nothing else was drawn.
bool drawn_at(const std::vector<DrawCommand> &draws, const Image *image, int x, int y) {
  for (const DrawCommand &d : draws)
    if (d.image == image && d.x == x && d.y == y) return true;
  return false;
}

TEST_F(Board, LabelsAreCentredOnTheirColumnsAndRows) {
  for (const LabelCase &l : LABELS) {
    SCOPED_TRACE(l.puzzle);
    start(l.puzzle);
    // Emptied first, so that a label drawn for the previous puzzle cannot satisfy the checks on
    // this one.
    render_queue_reset();
    puzzle_draw_background(state);
    auto draws = queued_records<DrawCommand>(CMD_DRAW_BACKGROUND);
    const BoardCase &b = BOARDS[l.puzzle];
    int X = state->board_x, Y = state->board_y;
    for (int i = 0; i < b.columns; ++i) {
      Image *label = state->label_pictures[l.columns_from + i];
      // Draws are placed by their top left corner, so half the label's size comes off the centre.
      // On puzzle 0, column 0 is centred at 58 + 22 = 80 from the board's left. Each half is
      // rounded down on its own, and the drawing code has to round the same way to match to the
      // pixel.
      EXPECT_TRUE(drawn_at(draws, label, X + b.origin_x + i * (b.cell_w + 1) + b.cell_w / 2 - label->width / 2,
                           Y + l.a - label->height / 2))
          << "column " << i;
    }
    for (int j = 0; j < b.rows; ++j) {
      Image *label = state->label_pictures[l.rows_from + j];
      // On puzzle 0, row 0 is centred at 76 + 17 + 2 = 95 below the board's top, the 2 being the
      // row's shift c.
      EXPECT_TRUE(drawn_at(draws, label, X + l.b - label->width / 2,
                           Y + b.origin_y + j * b.pitch + b.cell_h / 2 - label->height / 2 + l.c))
          << "row " << j;
    }
  }
  // Consumer maths: a second row-label column at 523 with its own order.
  start(6);
  render_queue_reset();
  puzzle_draw_background(state);
  auto draws = queued_records<DrawCommand>(CMD_DRAW_BACKGROUND);
  // Entry j is the label picture beside row j, so the top row shows picture 2 and the bottom one
  // picture 3.
  const int order[6] = {2, 5, 1, 4, 0, 3};
  for (int j = 0; j < 6; ++j) {
    Image *label = state->label_pictures[order[j]];
    // These are puzzle 6's own numbers from the tables: origin 101, pitch 61, half a 60 pixel
    // cell, and the shift of 2. Only the 523 is particular to this column.
    EXPECT_TRUE(drawn_at(draws, label, state->board_x + 523 - label->width / 2,
                         state->board_y + 101 + j * 61 + 30 - label->height / 2 + 2))
        << j;
  }
  // Money: every label again along the bottom (427) and down the right (442).
  start(9);
  render_queue_reset();
  puzzle_draw_background(state);
  draws = queued_records<DrawCommand>(CMD_DRAW_BACKGROUND);
  for (int k = 0; k < 6; ++k) {
    Image *label = state->label_pictures[k];
    // 56 is the 55 pixel cell plus its one pixel gap, and 27 is half a cell rounded down.
    EXPECT_TRUE(drawn_at(draws, label, state->board_x + 77 + k * 56 + 27 - label->width / 2,
                         state->board_y + 427 - label->height / 2));
    EXPECT_TRUE(drawn_at(draws, label, state->board_x + 442 - label->width / 2,
                         state->board_y + 93 + k * 51 + 25 - label->height / 2 + 1));
  }
  // Fractions and time have no labels at all.
  for (int p : {7, 10}) {
    start(p);
    EXPECT_EQ(state->label_count, 0);
    EXPECT_EQ(PUZZLE_DRAW_LABELS[p], nullptr);
  }
}

// Neighbouring cells must agree on the offset of the edge they share, or their outlines would not
// meet there. Pieces must repeat their target cell's four offsets for the same reason.
TEST_F(Board, EveryEdgeCarriesOneKnobOffsetAndPiecesCopyTheirCells) {
  for (int p = 0; p < PUZZLE_COUNT; ++p) {
    SCOPED_TRACE(p);
    start(p);
    for (int j = 0; j < state->rows; ++j)
      for (int i = 0; i < state->columns; ++i) {
        Piece *c = cell(i, j);
        EXPECT_GE(c->knob_offset[EDGE_LEFT], 10);
        EXPECT_LE(c->knob_offset[EDGE_LEFT], 20);
        EXPECT_GE(c->knob_offset[EDGE_TOP], 10);
        EXPECT_LE(c->knob_offset[EDGE_TOP], 30);
        // The last column and row have no neighbour, so their outer offsets are not compared with
        // anything.
        if (Piece *right = cell(i + 1, j)) {
          EXPECT_EQ(c->knob_offset[EDGE_RIGHT], right->knob_offset[EDGE_LEFT]);
        }
        if (Piece *below = cell(i, j + 1)) {
          EXPECT_EQ(c->knob_offset[EDGE_BOTTOM], below->knob_offset[EDGE_TOP]);
        }
        // The board's outer edges use the positive set, inner ones the negative.
        bool last_row = j == state->rows - 1, last_column = i == state->columns - 1;
        EXPECT_EQ(c->fragment[EDGE_BOTTOM],
                  state->fragments[last_row ? FRAGMENTS_BOARD_POSITIVE : FRAGMENTS_BOARD_NEGATIVE][0]);
        EXPECT_EQ(c->fragment[EDGE_RIGHT],
                  state->fragments[last_column ? FRAGMENTS_BOARD_POSITIVE : FRAGMENTS_BOARD_NEGATIVE][3]);
      }
    ASSERT_EQ(state->pieces->count, state->piece_count);
    // Collecting the targets in a set drops duplicates: two pieces aimed at one cell would leave
    // the set smaller than the number of cells.
    std::set<std::pair<int, int>> targets;
    for (int k = 0; k < state->pieces->count; ++k) {
      Piece *q = piece(k);
      Piece *c = cell(q->target_column, q->target_row);
      ASSERT_NE(c, nullptr);
      for (int e = 0; e < 4; ++e) EXPECT_EQ(q->knob_offset[e], c->knob_offset[e]);
      targets.insert({q->target_column, q->target_row});
    }
    EXPECT_EQ(int(targets.size()), state->cells->count);  // one piece per cell
  }
}

// Where a dropped piece ends, by where its centre lies.
enum DropOutcome { SNAPS, FLIES_HOME, STAYS };

// A piece's centre at (dx, dy) from its cell's centre; the neighbour to the
// right may hold its own piece already.
struct SnapCase {
  int dx, dy;
  bool neighbour_placed;
  DropOutcome outcome;
};

TEST_F(Board, DropSnapsInsideItsOwnCellAndSendsAWrongCellsPieceHome) {
  // Counting 1-5: cells 44 x 34 at a pitch of 45 x 35, so the own cell spans
  // dx -22..22, dy -17..17 and the neighbours start one pixel further out.
  const SnapCase cases[] = {
      {0, 0, false, SNAPS},         {3, 4, false, SNAPS},         {-5, 0, false, SNAPS},
      {10, 0, false, SNAPS},        {22, 17, false, SNAPS},       {-22, -17, false, SNAPS},
      {23, 0, false, FLIES_HOME},   {45, 0, false, FLIES_HOME},   {45, 0, true, FLIES_HOME},
      {0, 18, false, FLIES_HOME},   {-23, -18, false, FLIES_HOME},
      {-300, 0, false, STAYS},      {0, -140, false, STAYS},
  };
  for (const SnapCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << (c.neighbour_placed ? " beside a placed piece" : ""));
    // A fresh start for each case brings wrong_drops back to zero and takes the previous case's
    // piece off the board.
    start(0);
    if (c.neighbour_placed) {
      // Cell (4, 2) lies directly right of the target, so the case with dx 45 drops the piece onto
      // a cell that is already filled.
      Piece *beside = piece_for(4, 2);
      beside->x = home_x(cell(4, 2));
      beside->y = home_y(cell(4, 2));
      ASSERT_EQ(piece_drop(state, beside), 1);
    }
    int placed_before = state->placed_count;
    Piece *q = piece_for(3, 2), *target = cell(3, 2);
    // A piece at rest lies one pixel right of and below the spot where its centre meets the
    // cell's, hence the -1. Cell (3, 2) is centred at x = 58 + 135 + 22 = 215 on the board, so dx
    // 23 gives 238, the first pixel of column 4.
    q->x = home_x(target) - 1 + c.dx;
    q->y = home_y(target) - 1 + c.dy;
    int x = q->x, y = q->y;
    // Cleared only now, because dropping the neighbour has already played a sound of its own.
    sounds_played.clear();
    // The result is 0 both for a wrong cell and for a drop outside the cells; wrong_drops tells
    // the two apart.
    EXPECT_EQ(piece_drop(state, q), c.outcome == SNAPS ? 1 : 0);
    EXPECT_EQ(state->wrong_drops, c.outcome == FLIES_HOME ? 1 : 0);
    if (c.outcome == SNAPS) {
      EXPECT_EQ(q->x, home_x(target));
      EXPECT_EQ(q->y, home_y(target));
      EXPECT_TRUE(q->flags & PIECE_PLACED);
      EXPECT_TRUE(q->flags & PIECE_FIXED);
      EXPECT_EQ(q->fragment[EDGE_TOP], state->fragments[FRAGMENTS_PIECE_IN][0]);
      EXPECT_EQ(state->placed_count, placed_before + 1);
      ASSERT_EQ(sounds_played.size(), 1u);
      // Any of the placing sounds will do, but exactly one must play.
      EXPECT_GE(sounds_played[0], SOUND_PIECE_PLACE1);
      EXPECT_LE(sounds_played[0], SOUND_PIECE_PLACE6);
      continue;
    }
    EXPECT_FALSE(q->flags & PIECE_PLACED);
    EXPECT_EQ(state->placed_count, placed_before);
    // These drops miss the grid altogether: dx -300 puts the centre at 215 - 300 = -85, left of
    // the board, and dy -140 puts it at 163 - 140 = 23, above the first row at 76. That counts as
    // laying the piece aside, not as a mistake.
    if (c.outcome == STAYS) {
      EXPECT_EQ(q->x, x);
      EXPECT_EQ(q->y, y);
      EXPECT_FALSE(q->flags & PIECE_FLYING);
      EXPECT_TRUE(sounds_played.empty());
      continue;
    }
    // Back to its place in the box, with the gentle sound only.
    EXPECT_EQ(sounds_played, std::vector<int>{SOUND_TRY_AGAIN});
    EXPECT_TRUE(q->flags & PIECE_FLYING);
    // The limit makes a flight that never lands fail the checks below instead of hanging the test.
    for (int t = 0; t < 200 && (q->flags & PIECE_FLYING); ++t) tick();
    EXPECT_EQ(q->x, q->home_x);
    EXPECT_EQ(q->y, q->home_y);
    // Without PIECE_FIXED the piece can be picked up again, since piece_at passes over fixed ones.
    EXPECT_FALSE(q->flags & (PIECE_FLYING | PIECE_FIXED | PIECE_HIDDEN));
    if (c.neighbour_placed) {
      EXPECT_EQ(piece_for(4, 2)->x, home_x(cell(4, 2))) << "the placed piece stays";
    }
  }
}

TEST_F(Board, RightDropGlowsBrieflyOverThePlacedPiece) {
  start(0);
  Piece *q = piece_for(1, 1), *target = cell(1, 1);
  // Off its resting place but well inside the cell, so the glow's position shows whether it was
  // taken after the snap.
  q->x = home_x(target) + 6;
  q->y = home_y(target) - 4;
  ASSERT_EQ(piece_drop(state, q), 1);
  // A new effect waits in new_effects until the next tick moves it to effects.
  tick();
  ASSERT_EQ(state->effects->count, 1);
  Effect *glow = static_cast<Effect *>(state->effects->items[0]);
  EXPECT_EQ(glow->kind, EFFECT_GLOW);
  EXPECT_EQ(glow->picture, q->body);
  EXPECT_EQ(glow->x, q->x);
  EXPECT_EQ(glow->y, q->y);
  int lasted = 1;
  while (state->effects->count > 0 && lasted < 100) {
    tick();
    ++lasted;
  }
  // A tick counts as 20 ms, so the glow may last at most 15 ticks, including the one already run
  // above.
  EXPECT_LE(lasted * 20, 300) << "ms";
}

TEST_F(Board, PickingSkipsFixedPiecesAndTakesTheTopmost) {
  start(0);
  Piece *under = piece(0), *over = piece(1);
  // The shift of 5 makes the point at (10, 10) lie on both pieces, while (1, 1) lies on the lower
  // one alone.
  over->x = under->x + 5;
  over->y = under->y + 5;
  EXPECT_EQ(piece_at(state, under->x + 10, under->y + 10), over);  // later in the list is on top
  EXPECT_EQ(piece_at(state, under->x + 1, under->y + 1), under);
  over->flags |= PIECE_FIXED;
  EXPECT_EQ(piece_at(state, under->x + 10, under->y + 10), under);
  // The piece above is fixed by now, so it no longer competes for this corner.
  EXPECT_EQ(piece_at(state, under->x + under->width, under->y + under->height), under);  // edges included
}

TEST_F(Board, SendHomeFliesBackWithTheReturnSound) {
  start(0);
  Piece *q = piece(0);
  int hx = q->home_x, hy = q->home_y;
  q->x = hx + 300;
  q->y = hy - 40;
  // The sound and the flag come at once, while the movement itself needs ticks.
  piece_send_home(q, HOME_SPEED_GRAB);
  EXPECT_EQ(count_sound(SOUND_PIECE_RETURN), 1);
  EXPECT_TRUE(q->flags & PIECE_FLYING);
  for (int i = 0; i < 200 && (q->flags & PIECE_FLYING); ++i) tick();
  EXPECT_FALSE(q->flags & (PIECE_FLYING | PIECE_FIXED));
  EXPECT_EQ(q->x, hx);
  EXPECT_EQ(q->y, hy);
  // Already home: silent, and the flight ends on the next tick.
  sounds_played.clear();
  piece_send_home(q, HOME_SPEED_GRAB);
  EXPECT_TRUE(sounds_played.empty());
  tick();
  EXPECT_FALSE(q->flags & PIECE_FLYING);
  // A placed piece never goes home.
  q->flags |= PIECE_PLACED;
  // Moved away from home so that there is a distance to fly; only the placed flag can be what
  // keeps it still.
  q->x += 50;
  piece_send_home(q, HOME_SPEED_GRAB);
  EXPECT_FALSE(q->flags & PIECE_FLYING);
}

TEST_F(Board, BoxAndMoneyDealsFillEveryPlaceOnceInADifferentOrder) {
  start(0);
  std::set<std::pair<int, int>> places;
  std::vector<std::pair<int, int>> first;
  for (int k = 0; k < state->pieces->count; ++k) {
    // Two pieces dealt to one place would collapse into one entry and leave fewer than 50.
    places.insert({piece(k)->x, piece(k)->y});
    first.push_back({piece(k)->target_column, piece(k)->target_row});
    EXPECT_FALSE(piece(k)->flags & (PIECE_HIDDEN | PIECE_FIXED));
    EXPECT_EQ(piece(k)->x, piece(k)->home_x);
  }
  EXPECT_EQ(places.size(), 50u);
  // Places in the box are given by their centre, here (126, 323), so half the piece's size comes
  // off.
  EXPECT_EQ(places.count({126 - piece(0)->width / 2, 323 - piece(0)->height / 2}), 1u);
  // Starting again deals anew. Two shuffles of 50 pieces practically never agree, so equal lists
  // would mean that the first deal was repeated.
  puzzle_start(state);
  std::vector<std::pair<int, int>> second;
  for (int k = 0; k < state->pieces->count; ++k) second.push_back({piece(k)->target_column, piece(k)->target_row});
  EXPECT_NE(first, second);

  start(9);
  places.clear();
  for (int k = 0; k < state->pieces->count; ++k) places.insert({piece(k)->x, piece(k)->y});
  EXPECT_EQ(places.size(), 36u);
  // Three sample places, given here as top left corners rather than centres.
  for (auto place : {std::make_pair(18, 100), std::make_pair(723, 450), std::make_pair(565, 545)})
    EXPECT_EQ(places.count(place), 1u);
  EXPECT_EQ(state->deck_count, 0);
}

TEST_F(Board, ClockStartsAtFirstTouchAndFreezesAfterTheLimit) {
  start(0);
  // The 50 seconds before the first touch must not appear on the clock.
  clock_ms += 50000;
  tick();
  EXPECT_STREQ(state->timer_text, "0:00");
  EXPECT_FALSE(puzzle_clock_running(state));
  piece(0)->flags |= PIECE_TOUCHED;
  // The clock starts on the tick that sees the touched flag, so the times below are counted from
  // here.
  tick();
  EXPECT_TRUE(puzzle_clock_running(state));
  // 150,999 ms are still 150 whole seconds, shown as 2:30; the one millisecond added next makes it
  // 151 and lowers the rank from 0 to 1.
  clock_ms += 150999;
  tick();
  EXPECT_STREQ(state->timer_text, "2:30");
  EXPECT_EQ(puzzle_state_rank(state), 0);
  clock_ms += 1;
  tick();
  EXPECT_EQ(state->elapsed, 151);
  EXPECT_EQ(puzzle_state_rank(state), 1);
  clock_ms += 210000;
  tick();
  EXPECT_EQ(puzzle_state_rank(state), -1);  // 361 s
  uint32_t start_ms = state->clock_start;
  // Measured from the stored start, so the jump lands exactly on the limit whatever time was added
  // before.
  clock_ms = start_ms + CLOCK_LIMIT_MS;
  tick();
  EXPECT_STREQ(state->timer_text, "99:59");
  clock_ms += 1000;
  tick();
  EXPECT_STREQ(state->timer_text, "99:59");
  // 99:59 is 99 * 60 + 59 = 5999 seconds; the elapsed time stops there along with the text.
  EXPECT_EQ(state->elapsed, 5999);
  // In a deck puzzle the first turn starts it.
  start(4);
  clock_ms += 7000;
  tick();
  EXPECT_FALSE(puzzle_clock_running(state));
  deck_turn(state);
  tick();
  EXPECT_TRUE(puzzle_clock_running(state));
  // The 7 seconds before the turn are left out: the text reads 0:02, not 0:09.
  clock_ms += 2000;
  tick();
  EXPECT_STREQ(state->timer_text, "0:02");
}

TEST_F(Board, VanishingPieceBlinksSlowerThenFasterAndCompletionShowsItAgain) {
  start(4);
  Piece *q = piece(0);
  // Puts the piece by hand into the state of one pulled from the deck and lying free, so that it
  // can be dropped without turning any cards.
  q->flags &= ~(PIECE_HIDDEN | PIECE_FIXED | PIECE_WAITING | PIECE_DEALT);
  q->flags |= PIECE_OUT;
  Piece *c = cell(q->target_column, q->target_row);
  q->x = home_x(c);
  q->y = home_y(c);
  ASSERT_EQ(piece_drop(state, q), 1);
  EXPECT_TRUE(q->flags & PIECE_VANISHING);
  std::vector<int> hidden;  // countdowns at which the piece was hidden
  sounds_played.clear();
  for (int i = 0; i < VANISH_TICKS + 5; ++i) {
    // Called directly instead of through tick(), so that each pass is one step of this piece's
    // countdown and nothing else in the puzzle moves.
    piece_animate(q, 0, 0);
    // Both flags are needed: once the countdown has ended the piece stays hidden for good, and
    // those steps are not blinks.
    if ((q->flags & PIECE_HIDDEN) && (q->flags & PIECE_VANISHING)) hidden.push_back(q->vanish_countdown);
  }
  EXPECT_EQ(count_sound(SOUND_SCORE_SHOW), 1);
  EXPECT_EQ(hidden.front(), 200);
  for (int n : hidden) {
    EXPECT_LE(n, 200);
    // The gap between blinks shrinks with the countdown: multiples of 4 above 100, of 3 from 100
    // down to 76, and of 2 from 75 on.
    EXPECT_EQ(n % (n > 100 ? 4 : (n > 75 ? 3 : 2)), 0) << n;
  }
  // One sample from each of the three bands (104 = 4 * 26, 99 = 3 * 33, 74 = 2 * 37), as the loop
  // above would also pass if a band had no blinks.
  EXPECT_TRUE(std::find(hidden.begin(), hidden.end(), 104) != hidden.end());
  EXPECT_TRUE(std::find(hidden.begin(), hidden.end(), 99) != hidden.end());
  EXPECT_TRUE(std::find(hidden.begin(), hidden.end(), 74) != hidden.end());
  EXPECT_TRUE((q->flags & PIECE_HIDDEN) && !(q->flags & PIECE_VANISHING));  // stays hidden
  // Completion (every piece placed, the others vanished too): every piece shows again.
  for (int k = 0; k < state->pieces->count; ++k) piece(k)->flags |= PIECE_PLACED | PIECE_FIXED | PIECE_HIDDEN;
  // Set by hand because the flags were written directly, without piece_drop, which does the
  // counting.
  state->placed_count = state->pieces->count;
  tick();
  EXPECT_TRUE(puzzle_complete(state));
  EXPECT_FALSE(q->flags & PIECE_HIDDEN);
}

// --- the study view ---

TEST_F(Board, StudyClickBurnsAShownPieceAndFliesAHiddenOneInFromAnEdge) {
  start(6);
  puzzle_study_view(state);
  EXPECT_EQ(state->board_y, 5);
  for (int k = 0; k < state->pieces->count; ++k) {
    Piece *q = piece(k);
    ASSERT_FALSE(q->flags & PIECE_HIDDEN);
    Piece *c = cell(q->target_column, q->target_row);
    EXPECT_EQ(q->x, home_x(c));
    EXPECT_EQ(q->y, home_y(c));
  }
  Piece *c = cell(2, 3), *q = piece_for(2, 3);
  // Cells are stored relative to the board, while clicks are in screen coordinates, so the board's
  // position is added.
  int cx = state->board_x + c->x + 10, cy = state->board_y + c->y + 10;
  puzzle_study_click(state, cx, cy);
  EXPECT_TRUE(q->flags & PIECE_HIDDEN);
  EXPECT_EQ(count_sound(SOUND_SCORE_SHOW), 1);
  EXPECT_EQ(state->new_effects->count, 1);
  EXPECT_EQ(static_cast<Effect *>(state->new_effects->items[0])->kind, EFFECT_BURN);
  // The burn appears in effects only after this tick, like the glow of a placed piece.
  tick();
  EXPECT_EQ(state->effects->count, 1);

  // Hidden: it flies in from just outside one of the four screen edges.
  for (int round = 0; round < 12; ++round) {
    // The flags are put back so that each click finds the piece hidden and at rest, although the
    // previous flight was never finished.
    q->flags |= PIECE_HIDDEN;
    q->flags &= ~PIECE_FLYING;
    puzzle_study_click(state, cx, cy);
    EXPECT_FALSE(q->flags & PIECE_HIDDEN);
    EXPECT_TRUE(q->flags & PIECE_FLYING);
    bool on_edge = q->y == 601 || q->y == 1 - q->height || q->x == 801 || q->x == 1 - q->width;
    EXPECT_TRUE(on_edge) << q->x << "," << q->y;
    int d = std::abs(q->home_x - q->x) + std::abs(q->home_y - q->y);
    int v = std::abs(q->velocity_x) + std::abs(q->velocity_y);
    // Speed is the sum of the horizontal and vertical steps, the same from any distance. The
    // tolerance of 2 leaves room for rounding in both parts.
    EXPECT_NEAR(v, HOME_SPEED_STUDY, 2) << d;
    EXPECT_EQ(q->home_x, home_x(c));
    EXPECT_EQ(q->home_y, home_y(c));
  }
  // Only the last round's flight is followed to its end, which must be the cell and not the box.
  for (int i = 0; i < 100 && (q->flags & PIECE_FLYING); ++i) tick();
  EXPECT_EQ(q->x, home_x(c));
  EXPECT_EQ(q->y, home_y(c));

  // Outside every cell nothing happens.
  sounds_played.clear();
  // Puzzle 6's cells begin at (76, 101), so this point lies on the board's border.
  puzzle_study_click(state, state->board_x + 2, state->board_y + 2);
  puzzle_study_click(state, 799, 599);
  EXPECT_TRUE(sounds_played.empty());
  for (int k = 0; k < state->pieces->count; ++k) EXPECT_FALSE(piece(k)->flags & PIECE_HIDDEN);

  // Filled first, so that the clearing has shown pieces to hide.
  puzzle_fill_board(state);
  puzzle_clear_board(state);
  for (int k = 0; k < state->pieces->count; ++k) EXPECT_TRUE(piece(k)->flags & PIECE_HIDDEN) << k;
}

}  // namespace
