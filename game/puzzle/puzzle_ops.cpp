// The per-puzzle operations: configure, labels, board, deal and hints, one
// table each. Most puzzles share a variant with their own constants.
#include "game/puzzle/puzzle_ops.h"

#include <cstdlib>

#include "game/base/list.h"
#include "game/base/text.h"
#include "game/controls/captions.h"
#include "game/images/font.h"
#include "game/images/image.h"
#include "game/puzzle/piece.h"
#include "game/puzzle/puzzle_state.h"

namespace {

constexpr int BACKGROUND_NUMBER = 1;

// --- configure: the puzzle's constants into the state ---

template <int P>
int configure(PuzzleState *s) {
  const PuzzleGeometry &g = PUZZLE_GEOMETRY[P];
  if (text_copy(&s->folder, g.folder) < 0) return -1;
  puzzle_background_set(BACKGROUND_NUMBER);
  s->piece_count = g.piece_count;
  s->cell_count = g.cell_count;
  s->label_count = g.label_count;
  s->columns = g.columns;
  s->rows = g.rows;
  s->cell_width = g.cell_w;
  s->cell_height = g.cell_h;
  s->rows_touch = g.rows_touch;
  s->top_play = g.top_play;
  s->top_study = g.top_study;
  s->origin_x = g.origin_x;
  s->origin_y = g.origin_y;
  s->kind = g.kind;
  s->deck_x = g.deck_x;
  s->deck_y = g.deck_y;
  s->keypad_x = g.keypad_x;
  s->keypad_y = g.keypad_y;
  s->answer->x = g.answer_x;
  s->answer->y = g.answer_y;
  s->answer->slide_to_x = g.answer_to_x;
  s->answer->slide_to_y = g.answer_to_y;
  s->box_x = g.box_x;
  s->box_y = g.box_y;
  s->deck_symbol_count = g.deck_symbols;
  if (g.kind & KIND_DECK_TEXT) {
    for (int d = 0; d <= 9; ++d) s->symbol_map['0' + d] = d;
    s->symbol_map['x'] = 10;
  }
  s->card_dx = g.card_dx;
  s->card_dy = g.card_dy;
  for (int i = 0; i < 2; ++i) {
    s->console_x[i] = CONSOLE_X;
    s->console_y[i] = CONSOLE_Y[i];
  }
  s->snap_radius = SNAP_RADIUS;
  return 1;
}

// --- labels, painted into the background ---

int row_pitch(const PuzzleState *s) { return s->rows_touch ? s->cell_height : s->cell_height + 1; }

void draw_label(const PuzzleState *s, int picture, bool column, int place, int a, int c) {
  if (picture < 0 || picture >= s->label_count || !s->label_pictures || !s->label_pictures[picture]) return;
  Image *label = s->label_pictures[picture];
  int x, y;
  if (column)
    label_column_position(s, label->width, label->height, place, a, &x, &y);
  else
    label_row_position(s, label->width, label->height, place, a, c, &x, &y);
  image_draw_background(label, x, y);
}

// Column labels 0 .. columns-1 along y = a; row labels from first_row down
// x = b. Consumer maths has a second row-label column, money repeats both.
template <int P>
void draw_labels(PuzzleState *s) {
  const LabelPlacement &l = PUZZLE_GEOMETRY[P].labels;
  for (int i = 0; i < s->columns; ++i) {
    draw_label(s, i, true, i, l.column_y, 0);
    if (l.bottom_y) draw_label(s, i, true, i, l.bottom_y, 0);
  }
  for (int j = 0; j < s->rows; ++j) {
    draw_label(s, l.first_row_label + j, false, j, l.row_x, l.row_dy);
    if (l.right_x) draw_label(s, l.first_row_label + j, false, j, l.right_x, l.row_dy);
  }
  if (l.second_row_x) {
    for (int j = 0; j < s->rows && j < 6; ++j) draw_label(s, SECOND_ROW_LABELS[j], false, j, l.second_row_x, l.row_dy);
  }
}

// --- the board's cells ---

// One cell picture per row (tables) or one per cell.
template <bool PER_CELL>
void build_board(PuzzleState *s) {
  for (int j = 0; j < s->rows; ++j)
    for (int i = 0; i < s->columns; ++i) cell_build(s, i, j, PER_CELL ? s->columns * j + i : j, row_pitch(s));
}

// --- the deal ---

// Playing piece j, belonging in cell (j % columns, j / columns), with the
// cell's knob offsets. None when memory runs out.
Piece *new_piece(PuzzleState *s, int j) {
  Piece *p = piece_new();
  if (!p) return nullptr;
  p->target_column = j % s->columns;
  p->target_row = j / s->columns;
  p->symbol = s->piece_pictures ? s->piece_pictures[j] : nullptr;
  if (Piece *cell = cell_at(s, p->target_column, p->target_row))
    for (int e = 0; e < 4; ++e) p->knob_offset[e] = cell->knob_offset[e];
  return p;
}

// Into the deck: every piece hidden and waiting. Keypad puzzles get a
// problem text and its answer (row factor from first_row).
template <int FIRST_ROW>
void deal_into_deck(PuzzleState *s) {
  for (int j = 0; j < s->piece_count; ++j) {
    Piece *p = new_piece(s, j);
    if (!p) return;
    p->home_x = s->deck_x + CARD_INSET;
    p->home_y = s->deck_y + CARD_INSET;
    uint32_t flags = PIECE_WAITING | PIECE_HIDE_ON_ARRIVAL | PIECE_HIDDEN | PIECE_FIXED;
    if (s->kind & KIND_KEYPAD) {
      flags |= PIECE_WAIT_ON_ARRIVAL;
      int row = p->target_row + FIRST_ROW, column = p->target_column + 1;
      text_format(&p->text, "%ix%i", row, column);
      p->answer = row * column;
    } else {
      flags |= PIECE_DEALT;
    }
    p->flags = flags;
    piece_make(s, p);
    deck_add(s->deck, p);
  }
}

void deal_time(PuzzleState *s) {
  deal_into_deck<0>(s);
  int it = list_first();
  while (Piece *p = static_cast<Piece *>(list_next(s->pieces, &it))) p->flags |= PIECE_SYMBOL_ON_TOP;
}

// Laid out on the table: the pieces in a shuffled order onto the places
// (top-left corners, or centres), visible and movable from the start.
void lay_out(PuzzleState *s, const int (*places)[2], int count, bool centred) {
  Deck *order = deck_create();
  if (!order) return;
  for (int j = 0; j < s->piece_count; ++j) {
    Piece *p = new_piece(s, j);
    if (!p || deck_add(order, p) < 0) {
      piece_free(p);
      break;
    }
  }
  int w = s->piece_body ? s->piece_body->width : 0, h = s->piece_body ? s->piece_body->height : 0;
  int n = deck_size(order);
  for (int k = 0; k < n; ++k) {
    Piece *p = deck_draw(order);
    const int *place = places[k % count];
    p->x = p->home_x = centred ? place[0] - w / 2 : place[0];
    p->y = p->home_y = centred ? place[1] - h / 2 : place[1];
    piece_make(s, p);
  }
  deck_free(order);
}

template <bool TOUCHING>
void deal_box(PuzzleState *s) {
  int places[BOX_PLACE_ROWS * BOX_PLACE_COLUMNS][2];
  int x0 = TOUCHING ? BOX_PLACE_X0_TOUCHING : BOX_PLACE_X0, y0 = TOUCHING ? BOX_PLACE_Y0_TOUCHING : BOX_PLACE_Y0;
  for (int r = 0; r < BOX_PLACE_ROWS; ++r)
    for (int k = 0; k < BOX_PLACE_COLUMNS; ++k) {
      places[r * BOX_PLACE_COLUMNS + k][0] = x0 + BOX_PLACE_DX * k;
      places[r * BOX_PLACE_COLUMNS + k][1] = y0 + BOX_PLACE_DY * r;
    }
  lay_out(s, places, BOX_PLACE_ROWS * BOX_PLACE_COLUMNS, true);
}

void deal_around(PuzzleState *s) {
  int places[6 * AROUND_PER_LINE][2];
  int n = 0;
  for (int x : AROUND_COLUMN_X)
    for (int m = 0; m < AROUND_PER_LINE; ++m) {
      places[n][0] = x;
      places[n++][1] = AROUND_COLUMN_Y0 + AROUND_COLUMN_DY * m;
    }
  for (int y : AROUND_ROW_Y)
    for (int m = 0; m < AROUND_PER_LINE; ++m) {
      places[n][0] = AROUND_ROW_X0 + AROUND_ROW_DX * m;
      places[n++][1] = y;
    }
  lay_out(s, places, n, false);
}

// --- hints ---

// A caption: its text wrapped to width, its frame's top-left corner at (x, top)
// (x CAPTION_RIGHT_ALIGNED: ending at the right edge), and up to three points
// it points at. Every puzzle's captions are laid out so that, once all have
// come up, none covers another or what another points at.
struct HintPoint {
  int x, y;
};
struct Hint {
  const char *text;
  int x, top, width;
  int start;
  int point_count;
  HintPoint points[CAPTION_MAX_LINES];
};
constexpr int RIGHT = CAPTION_RIGHT_ALIGNED;
constexpr int WIDE = 780;  // wide enough for any one-line caption

template <size_t N>
void queue_hints(const Hint (&hints)[N]) {
  for (const Hint &h : hints) {
    HintCaption *c = caption_create();
    if (!c) return;
    if (caption_place(c, h.text, h.x, h.top, h.width) < 0) {
      caption_free(c);
      return;
    }
    c->start = h.start;
    for (int k = 0; k < h.point_count; ++k) caption_point_at(c, h.points[k].x, h.points[k].y);
    if (captions_add(c) < 0) return;
  }
}

constexpr const char *MANY_PIECES = "Many pieces have numbers that could answer more than one problem.";
constexpr const char *SOME_PIECES = "Some pieces have numbers that could answer more than one problem.";
constexpr const char *SHAPES = "You can use the pieces' shapes to determine their correct positions.";
constexpr const char *NEXT_PIECE = "Click the button (or press Space) to show the next piece.";
constexpr const char *DRAG_PIECE = "Drag or click the piece to its position on the board.\nKeys: Tab to it, Enter, the arrows, Enter.";

// The box puzzles: the board above, the box of pieces below.
void hints_counting_15() {
  static constexpr Hint H[] = {
      {"Complete the puzzle by adding 1-5 to itself 10 times.", 10, 271, WIDE, 0, 1, {{100, 354}}},
      {"Drag or click each piece to its position on the board.\nKeys: Tab to it, Enter, the arrows, Enter.", RIGHT,
       205, WIDE, 75, 1, {{470, 175}}},
      {MANY_PIECES, RIGHT, 500, WIDE, 150, 0, {}},
      {SHAPES, RIGHT, 526, WIDE, 150, 0, {}},
  };
  queue_hints(H);
}

void hints_counting_610() {
  static constexpr Hint H[] = {
      {"Complete the puzzle by adding 6-10 to itself 10 times.", 10, 271, WIDE, 0, 1, {{100, 354}}},
      {"Drag or click each piece to its place on the board.\nKeys: Tab to it, Enter, the arrows, Enter.", RIGHT, 205,
       WIDE, 75, 1, {{470, 175}}},
      {MANY_PIECES, RIGHT, 500, WIDE, 150, 0, {}},
      {SHAPES, RIGHT, 526, WIDE, 150, 0, {}},
  };
  queue_hints(H);
}

// The keypad puzzles: the deck and its button left of the keypad, the answer
// right of the card.
void hints_keypad() {
  static constexpr Hint H[] = {
      {"Click the button (or press Space) to show the next problem.", 5, 410, 300, 0, 1, {{292, 386}}},
      {"Enter your answer on the keypad.", 468, 470, 320, 75, 1, {{452, 478}}},
      {"A correct answer reveals the piece.", 468, 396, 320, 150, 1, {{378, 383}}},
      {DRAG_PIECE, RIGHT, 268, WIDE, 225, 1, {{520, 250}}},
      {"Remember the problem to help find the piece's position.", 5, 2, WIDE, 300, 2, {{216, 104}, {174, 139}}},
  };
  queue_hints(H);
}

// Division: the board from y = 100, the deck below it.
void hints_division() {
  static constexpr Hint H[] = {
      {NEXT_PIECE, 5, 468, 300, 0, 1, {{335, 456}}},
      {"Solve the problem shown on the piece.", 450, 468, 330, 75, 1, {{420, 455}}},
      {"Find the quotient of the problem and place it in line with its divisor.", 5, 50, 560, 150, 2,
       {{214, 160}, {172, 198}}},
      {DRAG_PIECE, RIGHT, 322, WIDE, 225, 1, {{500, 300}}},
      {"Correctly placed pieces disappear after a short time.", RIGHT, 226, 400, 300, 1, {{453, 190}}},
  };
  queue_hints(H);
}

// Consumer maths: the board fills the top, the deck below it.
void hints_consumer() {
  static constexpr Hint H[] = {
      {NEXT_PIECE, 5, 490, 280, 0, 1, {{300, 520}}},
      {"Find the three coins adding up to the value shown on the piece.", 70, 2, 650, 75, 3,
       {{380, 56}, {158, 122}, {640, 124}}},
      {DRAG_PIECE, RIGHT, 290, WIDE, 150, 1, {{530, 370}}},
      {SOME_PIECES, RIGHT, 392, WIDE, 225, 0, {}},
      {SHAPES, RIGHT, 418, WIDE, 225, 0, {}},
  };
  queue_hints(H);
}

// Fractions: the board from y = 100, the deck below it.
void hints_fraction() {
  static constexpr Hint H[] = {
      {NEXT_PIECE, 5, 400, 295, 0, 1, {{312, 428}}},
      {"Determine what fraction of the shape is colored and simplify if necessary.", 445, 395, 345, 75, 1,
       {{433, 425}}},
      {"Find the space containing the resulting fraction.", 5, 52, WIDE, 150, 1, {{139, 163}}},
      {DRAG_PIECE, 180, 2, 540, 225, 1, {{559, 256}}},
      {"Some pieces have pictures that could answer more than one problem.", RIGHT, 490, WIDE, 300, 0, {}},
      {SHAPES, RIGHT, 516, WIDE, 300, 0, {}},
  };
  queue_hints(H);
}

// Factors: the ten-row board fills the top, the deck below it.
void hints_factor() {
  static constexpr Hint H[] = {
      {NEXT_PIECE, 5, 452, 300, 0, 1, {{326, 505}}},
      {"Find the two factors of the product on the piece.", 5, 2, WIDE, 75, 2, {{170, 98}, {216, 64}}},
      {DRAG_PIECE, RIGHT, 330, WIDE, 150, 1, {{500, 300}}},
      {MANY_PIECES, RIGHT, 380, WIDE, 225, 0, {}},
      {SHAPES, RIGHT, 406, WIDE, 225, 0, {}},
  };
  queue_hints(H);
}

// Money: the pieces lie around the board.
void hints_money() {
  static constexpr Hint H[] = {
      {"Add the four coins in line with an item and find the piece showing the total.", 5, 2, 420, 0, 2,
       {{201, 112}, {261, 62}}},
      {DRAG_PIECE, RIGHT, 200, WIDE, 75, 1, {{505, 313}}},
      {SOME_PIECES, RIGHT, 516, WIDE, 150, 0, {}},
      {SHAPES, RIGHT, 542, WIDE, 150, 0, {}},
  };
  queue_hints(H);
}

// Time: the board fills the top, the deck below it.
void hints_time() {
  static constexpr Hint H[] = {
      {NEXT_PIECE, 5, 455, 295, 0, 1, {{312, 514}}},
      {"Find the space containing the time shown on the piece.", 5, 2, WIDE, 75, 1, {{150, 60}}},
      {DRAG_PIECE, RIGHT, 250, WIDE, 150, 1, {{480, 320}}},
  };
  queue_hints(H);
}

}  // namespace

void label_column_position(const PuzzleState *s, int w, int h, int i, int a, int *x, int *y) {
  *x = s->board_x + s->origin_x + i * (s->cell_width + 1) + s->cell_width / 2 - w / 2;
  *y = s->board_y + a - h / 2;
}

void label_row_position(const PuzzleState *s, int w, int h, int j, int b, int c, int *x, int *y) {
  *x = s->board_x + b - w / 2;
  *y = s->board_y + s->origin_y + j * row_pitch(s) + s->cell_height / 2 - h / 2 + c;
}

const PuzzleConfigure PUZZLE_CONFIGURE[PUZZLE_COUNT] = {
    configure<0>, configure<1>, configure<2>, configure<3>, configure<4>,  configure<5>,
    configure<6>, configure<7>, configure<8>, configure<9>, configure<10>,
};

const PuzzleOperation PUZZLE_DRAW_LABELS[PUZZLE_COUNT] = {
    draw_labels<0>, draw_labels<1>, draw_labels<2>, draw_labels<3>, draw_labels<4>, draw_labels<5>,
    draw_labels<6>, nullptr,        draw_labels<8>, draw_labels<9>, nullptr,
};

const PuzzleOperation PUZZLE_BUILD_BOARD[PUZZLE_COUNT] = {
    build_board<false>, build_board<false>, build_board<false>, build_board<false>,
    build_board<false>, build_board<false>, build_board<true>,  build_board<true>,
    build_board<false>, build_board<true>,  build_board<true>,
};

const PuzzleOperation PUZZLE_DEAL_PIECES[PUZZLE_COUNT] = {
    deal_box<false>,    deal_into_deck<1>, deal_box<true>,     deal_into_deck<6>, deal_into_deck<0>, deal_into_deck<0>,
    deal_into_deck<0>, deal_into_deck<0>, deal_into_deck<0>, deal_around,       deal_time,
};

const PuzzleHints PUZZLE_SHOW_HINTS[PUZZLE_COUNT] = {
    hints_counting_15, hints_keypad,   hints_counting_610, hints_keypad, hints_division, hints_division,
    hints_consumer,    hints_fraction, hints_factor,       hints_money,  hints_time,
};
