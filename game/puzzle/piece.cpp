// Board cells and playing pieces: creation, picking, placing, animations and
// the study view's operations.
#include "game/puzzle/piece.h"

#include <cstdlib>
#include <new>

#include "game/audio/sound.h"
#include "game/base/error_log.h"
#include "game/base/list.h"
#include "game/base/text.h"
#include "game/controls/button.h"
#include "game/display/video.h"
#include "game/effects/effect.h"
#include "game/images/image.h"
#include "game/puzzle/puzzle_state.h"

namespace {

// Pictures and knob sizes have to change together, because drawing places each knob by its size.
// Swapping the pictures without the recount would leave them at the old offsets.
void take_fragments(Piece *piece, Image *const *set) {
  for (int edge = 0; edge < 4; ++edge) piece->fragment[edge] = set[edge];
  piece_knob_sizes(piece);
}

// Gives null when the target lies outside the grid or that cell is not in the list, so callers
// must test the result: a drop then does nothing and puzzle_fill_board leaves the piece hidden.
Piece *target_cell(const PuzzleState *state, const Piece *piece) {
  Piece *cell = cell_at(state, piece->target_column, piece->target_row);
  if (!cell) error_log_write("Error: Piece has no target!\n");
  return cell;
}

// One coordinate of a flight: hundredths accumulate, whole pixels move, and
// the piece stops at home instead of passing it.
void fly_axis(int *position, int *velocity, int *remainder, int home) {
  // The old position shows on which side home lay, so a step that jumps over it is caught. At 525
  // hundredths per tick the piece moves 5 pixels and carries 25; on the fourth tick the sum is 600
  // and it moves 6.
  int before = *position;
  *remainder += *velocity;
  *position += *remainder / 100;
  if ((before < home && *position > home) || (before > home && *position < home)) *position = home;
  // Zero velocity marks this axis as finished. piece_animate ends the flight only when both axes
  // are at zero.
  if (*position == home) *velocity = 0;
  *remainder %= 100;
}

// Starts the flight home; false when the piece is there already (the flight
// then ends on the next tick).
bool start_flight_home(Piece *piece, int speed) {
  // Fixed keeps the player from grabbing the piece in mid-flight. The flags are set even for a
  // zero distance, so that piece_animate still carries out the arrival with its hide and wait
  // flags.
  piece->flags |= PIECE_FLYING | PIECE_FIXED;
  piece->remainder_x = piece->remainder_y = 0;
  int dx = piece->home_x - piece->x, dy = piece->home_y - piece->y;
  int d = std::abs(dx) + std::abs(dy);
  // Also keeps the divisions below from dividing by zero.
  if (d == 0) {
    piece->velocity_x = piece->velocity_y = 0;
    return false;
  }
  // The speed is split in proportion to the distances, so both axes reach home at about the same
  // time. With dx 300, dy -100 and speed 700, d is 400 and the velocities are 525 and -175. The
  // 64-bit product cannot overflow.
  piece->velocity_x = int(int64_t(dx) * speed / d);
  piece->velocity_y = int(int64_t(dy) * speed / d);
  return true;
}

// A piece let go over a space that is not its own goes back where it came
// from, with a gentle "try again" instead of the return swoosh. A grown keypad
// piece has left the deck for good: it waits where it grew instead of hiding
// in the pile.
void reject_drop(PuzzleState *state, Piece *piece) {
  state->wrong_drops += 1;
  if (state->kind & KIND_KEYPAD) piece->flags &= ~(PIECE_HIDE_ON_ARRIVAL | PIECE_WAIT_ON_ARRIVAL);
  start_flight_home(piece, HOME_SPEED_GRAB);
  controls_play_sound(SOUND_TRY_AGAIN);
}

void highlight_step(Piece *p) {
  if (p->flags & PIECE_HIGHLIGHT_COUNTDOWN) {
    if (--p->highlight_countdown < 1) p->flags &= ~PIECE_HIGHLIGHTED;
  }
  // Each channel moves 5 per tick toward the target, and the pulse turns round one tick after all
  // three have arrived. From 0 to 12 a channel goes 5, 10, 12, and the fourth tick flips the
  // direction.
  const uint8_t *target = p->highlight_direction >= 1 ? p->colour_b : p->colour_a;
  bool all_done = true;
  for (int c = 0; c < 3; ++c) {
    int value = p->colour[c], goal = target[c];
    if (value == goal) continue;
    all_done = false;
    value += value < goal ? 5 : -5;
    // True when the step crossed the goal: from 98 toward 100 the value becomes 103, above the
    // goal while the old colour was below it, so it is set to 100.
    if ((value > goal) == (p->colour[c] < goal)) value = goal;  // stop at the target
    p->colour[c] = uint8_t(value < 0 ? 0 : (value > 255 ? 255 : value));
  }
  if (all_done) p->highlight_direction = -p->highlight_direction;
}

// Phase 0 sets up, phase 1 slides the knobs out while the symbol's fill colour darkens, phase 2
// darkens it for 20 more ticks, and the tick after that clears the flag.
void reveal_step(Piece *p) {
  bool done = --p->reveal_countdown <= 0;
  // Setup runs on into phase 1 within the same tick. The new countdown replaces the one tested
  // above, so done is worked out again; without a top knob it is 0 and phase 1 ends at once.
  if (p->reveal_phase == 0) {
    p->reveal_countdown = p->knob_size[EDGE_TOP] * 8;
    for (int &amount : p->reveal_amount) amount = 0;
    for (int &c : p->reveal_colour) c = 255;
    p->reveal_phase = 1;
    done = p->reveal_countdown <= 0;
  }
  if (p->reveal_phase == 1) {
    // The remainder shares out the ticks: 0 to 3 pick the edge with that index, so a knob grows
    // one pixel in 8 ticks up to its own size. Red drops only on odd remainders, half as fast as
    // green and blue. A top knob of 10 counts from 80 to 0, which is 81 ticks, and leaves green at
    // 174 and red at 215.
    int i = p->reveal_countdown % 8;
    if (i < 4 && p->reveal_amount[i] < p->knob_size[i]) p->reveal_amount[i] += 1;
    if (i & 1) p->reveal_colour[0] -= 1;
    p->reveal_colour[1] -= 1;
    p->reveal_colour[2] -= 1;
    if (done) {
      p->reveal_countdown = 20;
      p->reveal_phase = 2;
    }
    return;
  }
  if (p->reveal_phase == 2) {
    if (p->reveal_countdown & 1) p->reveal_colour[0] -= 1;
    p->reveal_colour[1] -= 1;
    p->reveal_colour[2] -= 1;
    if (done) p->reveal_phase = 3;
    return;
  }
  p->flags &= ~PIECE_REVEALING;
}

// Counts 399 to 201 change nothing on screen, which leaves time for the placement to be seen. The
// sound and the blinking start at 200, and at 0 the piece stays hidden.
void vanish_step(Piece *p) {
  int count = --p->vanish_countdown;
  if (count < 1) {
    p->flags = (p->flags & ~PIECE_VANISHING) | PIECE_HIDDEN;
    return;
  }
  if (count == 200) controls_play_sound(SOUND_SCORE_SHOW);
  if (count > 200) return;
  // The blinking quickens: off on every fourth count down to 101, on every third down to 76, then
  // on every second.
  int period = count > 100 ? 4 : (count > 75 ? 3 : 2);
  if (count % period == 0)
    p->flags |= PIECE_HIDDEN;
  else
    p->flags &= ~PIECE_HIDDEN;
}

}  // namespace

// A piece rests one pixel right of and below the cell's corner. Dropping, filling the board and
// the study fly-in all take the place from here, so they agree to the pixel.
void cell_place(const PuzzleState *state, const Piece *cell, int *x, int *y) {
  *x = state->board_x + cell->x + 1;
  *y = state->board_y + cell->y + 1;
}

Piece *piece_new() {
  Piece *piece = new (std::nothrow) Piece();
  if (!piece) error_log_out_of_memory();
  return piece;
}

void piece_free(void *piece) {
  Piece *p = static_cast<Piece *>(piece);
  if (!p) return;
  // The text is released with free, so it has to come from malloc or a relative, not from new. The
  // pictures are not owned and are left alone.
  free(p->text);
  delete p;
}

Piece *cell_build(PuzzleState *state, int column, int row, int picture, int row_pitch) {
  Piece *cell = piece_new();
  if (!cell) return nullptr;
  cell->picture = picture;
  cell->column = column;
  cell->row = row;
  // Columns are one pixel apart, while the caller decides the row distance. With a cell width of
  // 80, column 2 starts 162 pixels right of the origin.
  cell->x = state->origin_x + column * (state->cell_width + 1);
  cell->y = state->origin_y + row * row_pitch;
  // Every shared edge carries one offset that both cells use; the right and
  // lower neighbours do not exist yet in the order cells are built.
  Piece *left = cell_at(state, column - 1, row), *right = cell_at(state, column + 1, row);
  Piece *above = cell_at(state, column, row - 1), *below = cell_at(state, column, row + 1);
  // A border edge or a neighbour not yet built gives null and so a random offset. Because all four
  // sides are looked up, shared edges match in whatever order the cells are built.
  cell->knob_offset[EDGE_LEFT] = left ? left->knob_offset[EDGE_RIGHT] : random_range(10, 20);
  cell->knob_offset[EDGE_RIGHT] = right ? right->knob_offset[EDGE_LEFT] : random_range(10, 20);
  cell->knob_offset[EDGE_TOP] = above ? above->knob_offset[EDGE_BOTTOM] : random_range(10, 30);
  cell->knob_offset[EDGE_BOTTOM] = below ? below->knob_offset[EDGE_TOP] : random_range(10, 30);
  cell_make(state, cell);
  return cell;
}

void cell_make(PuzzleState *state, Piece *cell) {
  // An index out of range or a missing picture table gives a cell without a body and with size 0.
  // It is then not drawn, and cell_under can hit it at a single point only.
  Image *body = cell->picture >= 0 && cell->picture < state->cell_count && state->cell_pictures
                    ? state->cell_pictures[cell->picture]
                    : nullptr;
  cell->body = body;
  cell->width = body ? body->width : 0;
  cell->height = body ? body->height : 0;
  Image *const *negative = state->fragments[FRAGMENTS_BOARD_NEGATIVE];
  Image *const *positive = state->fragments[FRAGMENTS_BOARD_POSITIVE];
  cell->fragment[EDGE_TOP] = negative[0];
  // An inner bottom edge takes the picture the cell below uses for its top, index 0, and an inner
  // right edge the one its neighbour uses for its left, index 3. Only the last row and column,
  // with no neighbour there, get the positive set.
  cell->fragment[EDGE_BOTTOM] = cell->row < state->rows - 1 ? negative[0] : positive[0];
  cell->fragment[EDGE_LEFT] = negative[3];
  cell->fragment[EDGE_RIGHT] = cell->column < state->columns - 1 ? negative[3] : positive[3];
  piece_knob_sizes(cell);
  if (list_append(state->cells, cell) < 0) piece_free(cell);
}

// The list takes over the piece. When the append fails the piece is freed here, so the caller's
// pointer must not be used afterwards.
void piece_make(PuzzleState *state, Piece *piece) {
  piece->body = state->piece_body;
  piece->width = state->piece_body ? state->piece_body->width : 0;
  piece->height = state->piece_body ? state->piece_body->height : 0;
  take_fragments(piece, state->fragments[FRAGMENTS_PIECE_OUT]);
  if (list_append(state->pieces, piece) < 0) piece_free(piece);
}

// The size is how far a knob reaches across its edge: the picture's height at top and bottom, its
// width at the sides, 0 without a picture.
void piece_knob_sizes(Piece *piece) {
  Image *const *f = piece->fragment;
  piece->knob_size[EDGE_TOP] = f[EDGE_TOP] ? f[EDGE_TOP]->height : 0;
  piece->knob_size[EDGE_BOTTOM] = f[EDGE_BOTTOM] ? f[EDGE_BOTTOM]->height : 0;
  piece->knob_size[EDGE_LEFT] = f[EDGE_LEFT] ? f[EDGE_LEFT]->width : 0;
  piece->knob_size[EDGE_RIGHT] = f[EDGE_RIGHT] ? f[EDGE_RIGHT]->width : 0;
}

Piece *cell_at(const PuzzleState *state, int column, int row) {
  // This test lets callers ask for neighbours beyond the border, such as column -1, without
  // checking first.
  if (column < 0 || row < 0 || column >= state->columns || row >= state->rows) return nullptr;
  int it = list_first();
  while (Piece *cell = static_cast<Piece *>(list_next(state->cells, &it)))
    if (cell->column == column && cell->row == row) return cell;
  return nullptr;
}

Piece *cell_under(const PuzzleState *state, int x, int y) {
  // Cells are stored relative to the board, so only the point is converted, and moving the board
  // needs no change to the cells.
  int bx = x - state->board_x, by = y - state->board_y;
  int it = list_first();
  while (Piece *c = static_cast<Piece *>(list_next(state->cells, &it)))
    if (c->x <= bx && bx <= c->x + c->width && c->y <= by && by <= c->y + c->height) return c;
  return nullptr;
}

Piece *piece_at(const PuzzleState *state, int x, int y) {
  // Pieces are drawn from first to last, so walking backwards meets the one seen on top first. A
  // fixed piece is passed over and does not block a loose one beneath it.
  int it = list_last(state->pieces);
  while (Piece *p = static_cast<Piece *>(list_prev(state->pieces, &it))) {
    if (p->flags & PIECE_FIXED) continue;
    if (p->x <= x && x <= p->x + p->width && p->y <= y && y <= p->y + p->height) return p;
  }
  return nullptr;
}

// Both colours are copied, so the caller's arrays may go away afterwards. The pulse starts at a
// and heads for b; a countdown of 0 or less drops an earlier countdown and lets it run until it is
// switched off.
void piece_highlight(Piece *piece, const uint8_t *a, const uint8_t *b, int countdown) {
  piece->flags |= PIECE_HIGHLIGHTED;
  for (int c = 0; c < 3; ++c) {
    piece->colour_a[c] = a[c];
    piece->colour[c] = a[c];
    piece->colour_b[c] = b[c];
  }
  piece->highlight_direction = 1;
  if (countdown > 0) {
    piece->flags |= PIECE_HIGHLIGHT_COUNTDOWN;
    piece->highlight_countdown = countdown;
  } else {
    piece->flags &= ~PIECE_HIGHLIGHT_COUNTDOWN;
  }
}

void piece_unhighlight(Piece *piece) { piece->flags &= ~PIECE_HIGHLIGHTED; }

void piece_to_front(Piece *piece) { piece->flags |= PIECE_TO_FRONT; }

void piece_send_home(Piece *piece, int speed) {
  // A flight clears the fixed flag on arrival, which would let the player pick a placed piece out
  // of its cell.
  if (piece->flags & PIECE_PLACED) return;
  if (start_flight_home(piece, speed)) controls_play_sound(SOUND_PIECE_RETURN);
}

void piece_grow(Piece *piece) {
  // A second call during the growth would start it again from nothing and repeat the sound.
  if (piece->flags & PIECE_GROWING) return;
  piece->flags |= PIECE_GROWING | PIECE_FIXED;
  piece->grow_width = piece->grow_height = 0;
  controls_play_sound(SOUND_PIECE_EMERGE);
}

void piece_reveal(Piece *piece) {
  if (piece->flags & PIECE_REVEALING) return;
  // reveal_step sets the countdown, amounts and colour itself when it finds phase 0.
  piece->reveal_phase = 0;
  piece->flags |= PIECE_REVEALING;
}

void piece_hide_after(Piece *piece, int ticks) {
  piece->hide_countdown = ticks;
  piece->flags |= PIECE_HIDE_COUNTDOWN | PIECE_FIXED;
  controls_play_sound(SOUND_PIECE_DISAPPEAR);
}

void piece_follow(Piece *piece, int ticks, int mouse_x, int mouse_y) {
  // Storing the pointer here makes the piece move by the mouse's later movement and keep its
  // distance from it, instead of jumping to the pointer.
  piece->last_mouse_x = mouse_x;
  piece->last_mouse_y = mouse_y;
  piece->follow_countdown = ticks;
  piece->flags |= PIECE_FOLLOWING;
}

void piece_vanish(Piece *piece) {
  piece->vanish_countdown = VANISH_TICKS;
  piece->flags |= PIECE_VANISHING;
}

void piece_stop_animations(Piece *piece) {
  // Hidden is cleared as well, or a piece stopped between two blinks would stay invisible. The
  // countdowns keep their values, which have no effect without their flags.
  piece->flags &= ~(PIECE_VANISHING | PIECE_REVEALING | PIECE_HIDDEN | PIECE_HIGHLIGHTED);
}

bool piece_droppable(const Piece *piece) {
  return !(piece->flags & (PIECE_PLACED | PIECE_HIDDEN | PIECE_HIDE_COUNTDOWN));
}

void piece_keep_on_frame(Piece *piece) {
  // For a piece 100 wide the left limit is -84, which leaves 16 pixels on the screen.
  int min_x = FRAME_GRIP - piece->width, max_x = SCREEN_WIDTH - FRAME_GRIP;
  int min_y = FRAME_GRIP - piece->height, max_y = SCREEN_HEIGHT - FRAME_GRIP;
  piece->x = piece->x < min_x ? min_x : (piece->x > max_x ? max_x : piece->x);
  piece->y = piece->y < min_y ? min_y : (piece->y > max_y ? max_y : piece->y);
}

int piece_drop(PuzzleState *state, Piece *piece) {
  if (!piece_droppable(piece)) return 0;
  piece_keep_on_frame(piece);
  Piece *cell = target_cell(state, piece);
  if (!cell) return 0;
  int centre_x = piece->x + piece->width / 2, centre_y = piece->y + piece->height / 2;
  // The cell's centre is relative to the board and the piece's is on screen, hence the board
  // offset.
  int dx = centre_x - (cell->x + cell->width / 2) - state->board_x;
  int dy = centre_y - (cell->y + cell->height / 2) - state->board_y;
  // Comparing squares avoids a root, and the radius itself still counts: with radius 20, an offset
  // of 12 and 16 gives 400 and snaps in.
  bool near_centre = dx * dx + dy * dy <= state->snap_radius * state->snap_radius;
  Piece *under = cell_under(state, centre_x, centre_y);
  // The snap radius comes first, so a piece close to its own centre is accepted even when its
  // centre lies over a neighbouring cell.
  if (!near_centre && under != cell) {
    if (under) reject_drop(state, piece);
    return 0;
  }
  // Placed for good: out of the deck, and nothing moves it out of its cell
  // again (the follow after a pull may still run when it is let go at once).
  piece->flags = (piece->flags & ~(PIECE_FOLLOWING | PIECE_WAITING)) | PIECE_PLACED | PIECE_FIXED | PIECE_OUT;
  cell_place(state, cell, &piece->x, &piece->y);
  take_fragments(piece, state->fragments[FRAGMENTS_PIECE_IN]);
  // Counted before the comparison with the number of pieces below, so the last piece leaves no
  // burn on the deck.
  state->placed_count += 1;
  // Picks one of six sounds with consecutive numbers.
  controls_play_sound(SOUND_PIECE_PLACE1 + rand() % 6);
  // The glow is only decoration: when no effect can be created, the piece still counts as placed.
  if (Effect *glow = effect_create(EFFECT_GLOW)) {
    effect_set_picture(glow, piece->body);
    puzzle_add_effect(state, glow, piece->x, piece->y);
  }
  if (state->kind & KIND_VANISH) piece_vanish(piece);
  if ((state->kind & KIND_DECK) && (piece->flags & PIECE_DEALT)) {
    deck_turn_forward(state);
    if (state->placed_count < state->pieces->count && state->card)
      puzzle_add_burn(state, state->slot_x[SLOT_TOP], state->slot_y[SLOT_TOP], state->card->width,
                      state->card->height);
  }
  return 1;
}

// Each animation has its own flag, so several can run in the same tick.
void piece_animate(Piece *p, int mouse_x, int mouse_y) {
  if (p->flags & PIECE_HIGHLIGHTED) highlight_step(p);
  if (p->flags & PIECE_HIDE_COUNTDOWN) {
    if (p->flags & PIECE_PLACED) {
      p->flags &= ~PIECE_HIDE_COUNTDOWN;  // a placed piece stays in its cell for good
    } else if (--p->hide_countdown < 1) {
      p->flags = (p->flags & ~PIECE_HIDE_COUNTDOWN) | PIECE_FIXED | PIECE_HIDDEN;
      // Moved home while unseen, so it is in its place when it is next shown.
      p->x = p->home_x;
      p->y = p->home_y;
    }
  }
  if (p->flags & PIECE_FOLLOWING) {
    p->follow_countdown -= 1;
    p->x += mouse_x - p->last_mouse_x;
    p->y += mouse_y - p->last_mouse_y;
    p->last_mouse_x = mouse_x;
    p->last_mouse_y = mouse_y;
    if (p->follow_countdown < 1) p->flags &= ~PIECE_FOLLOWING;
  }
  if (p->flags & PIECE_FLYING) {
    fly_axis(&p->x, &p->velocity_x, &p->remainder_x, p->home_x);
    fly_axis(&p->y, &p->velocity_y, &p->remainder_y, p->home_y);
    if (p->velocity_x == 0 && p->velocity_y == 0) {
      // Arrival first makes the piece free to pick, then the hide flag fixes it again. In the
      // other order a hidden piece could be picked, since piece_at tests only the fixed flag.
      p->flags &= ~(PIECE_FLYING | PIECE_FIXED);
      if (p->flags & PIECE_HIDE_ON_ARRIVAL) p->flags |= PIECE_FIXED | PIECE_HIDDEN;
      if (p->flags & PIECE_WAIT_ON_ARRIVAL) p->flags |= PIECE_WAITING;
    }
  }
  if (p->flags & PIECE_GROWING) {
    // Tested before the step, so growth ends one tick after full size is reached. A width of 101
    // takes 51 steps to 102, and the 52nd tick can clear the flags.
    bool width_done = p->grow_width >= p->width, height_done = p->grow_height >= p->height;
    if (!width_done) p->grow_width += 2;
    if (!height_done) p->grow_height += 2;
    if (width_done && height_done) p->flags &= ~(PIECE_GROWING | PIECE_FIXED);
  }
  if (p->flags & PIECE_REVEALING) reveal_step(p);
  if (p->flags & PIECE_VANISHING) vanish_step(p);
}

void puzzle_study_view(PuzzleState *state) {
  // The board has to move first, because filling it places the pieces by board_y.
  state->board_y = state->top_study;
  state->state |= PUZZLE_STUDY;
  puzzle_fill_board(state);
}

void puzzle_fill_board(PuzzleState *state) {
  int it = list_first();
  while (Piece *p = static_cast<Piece *>(list_next(state->pieces, &it))) {
    // Otherwise a piece flying in during the study view would hide itself on arrival.
    p->flags &= ~(PIECE_HIDE_ON_ARRIVAL | PIECE_WAIT_ON_ARRIVAL);
    // Hidden until it has its place, so a piece without a target cell stays out of sight.
    p->flags |= PIECE_FIXED | PIECE_HIDDEN;
    Piece *cell = target_cell(state, p);
    if (!cell) continue;
    cell_place(state, cell, &p->x, &p->y);
    take_fragments(p, state->fragments[FRAGMENTS_PIECE_IN]);
    p->flags &= ~PIECE_HIDDEN;
  }
}

void puzzle_clear_board(PuzzleState *state) {
  int it = list_first();
  while (Piece *p = static_cast<Piece *>(list_next(state->pieces, &it))) p->flags |= PIECE_FIXED | PIECE_HIDDEN;
}

void puzzle_study_click(PuzzleState *state, int x, int y) {
  if (!(state->state & PUZZLE_STUDY)) return;
  Piece *cell = cell_under(state, x, y);
  if (!cell) return;
  Piece *piece = nullptr;
  int it = list_first();
  while (Piece *p = static_cast<Piece *>(list_next(state->pieces, &it))) {
    if (p->target_column == cell->column && p->target_row == cell->row) {
      piece = p;
      break;
    }
  }
  if (!piece) return;
  if (piece->flags & PIECE_HIDDEN) {
    // The cell becomes the piece's home, so the ordinary flight home carries it into its space.
    cell_place(state, cell, &piece->home_x, &piece->home_y);
    // One coin toss picks top or bottom against the sides, the next picks which of the two. The
    // start lies at the very edge: a piece 90 high coming from above starts at -89, with one row
    // on the screen.
    if (rand() % 2) {
      piece->x = rand() % SCREEN_WIDTH;
      piece->y = rand() % 2 ? SCREEN_HEIGHT + 1 : 1 - piece->height;
    } else {
      piece->x = rand() % 2 ? SCREEN_WIDTH + 1 : 1 - piece->width;
      piece->y = rand() % SCREEN_HEIGHT;
    }
    piece_send_home(piece, HOME_SPEED_STUDY);
    piece_to_front(piece);
    piece->flags &= ~PIECE_HIDDEN;
  } else if (!(piece->flags & PIECE_FLYING)) {
    // The piece goes at once and the burn plays over the place it held. A piece still in flight is
    // left alone.
    piece->flags |= PIECE_HIDDEN;
    puzzle_add_burn(state, piece->x, piece->y, piece->width, piece->height);
    controls_play_sound(SOUND_SCORE_SHOW);
  }
}
