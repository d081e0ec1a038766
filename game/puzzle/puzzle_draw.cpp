// Drawing the board into the background, and the buttons, deck, pieces and
// effects onto each frame; the hint captions of the loaded puzzle.
#include "game/puzzle/puzzle_state.h"

#include <cstring>

#include "game/base/list.h"
#include "game/controls/button.h"
#include "game/controls/captions.h"
#include "game/display/draw.h"
#include "game/display/render_queue.h"
#include "game/effects/effect.h"
#include "game/images/image.h"
#include "game/puzzle/piece.h"
#include "game/puzzle/puzzle_ops.h"

namespace {

// A keyed draw limited to the clip rectangle, wiped again next frame.
void draw_clipped(Image *image, int x, int y, int cx, int cy, int cw, int ch) {
  if (!image) return;
  ClippedCommand clipped = {image, x, y, cx, cy, cw, ch};
  render_queue_add(CMD_DRAW_CLIPPED, &clipped);
  // Only the clip rectangle needs wiping, as the picture changed nothing outside it.
  RectCommand wipe = {cx, cy, cw, ch};
  render_queue_add_next(CMD_RESTORE, &wipe);
}

void draw_effect(Image *image, int x, int y, uint32_t flags, const uint8_t *colour) {
  if (!image) return;
  EffectCommand effect = {};
  effect.image = image;
  effect.x = x;
  effect.y = y;
  effect.flags = flags;
  std::memcpy(effect.colour, colour, 3);
  render_queue_add(CMD_DRAW_EFFECT, &effect);
}

// Slot 0 holds the screen under the bottom knob and slot 1 that under the right knob. The save
// must be queued before the body is drawn, or it would pick up the body instead.
void save_rect(int x, int y, int w, int h, int slot) {
  SaveCommand save = {x, y, w, h, slot};
  render_queue_add(CMD_SAVE_RECT, &save);
}

// The command names only the slot; its rectangle stays zero.
void restore_saved(int slot) {
  SaveCommand restore = {0, 0, 0, 0, slot};
  render_queue_add(CMD_RESTORE_SAVED, &restore);
}

void draw_erased(Image *image, int x, int y) {
  if (image) image_draw(image, x, y, true);
}

// A missing fragment counts as 0 wide and high, so the callers can compute rectangles without
// testing for it.
int width_of(const Image *image) { return image ? image->width : 0; }
int height_of(const Image *image) { return image ? image->height : 0; }

// The pictures stay at their final place while a window centred on the body opens over them. With
// a body 100 wide and a grow width of 20 the window starts 40 pixels in and shows the middle 20
// columns. Knobs are not drawn until the growth ends.
void draw_growing(const Piece *p, int xs, int ys) {
  int cx = p->x + p->width / 2 - p->grow_width / 2, cy = p->y + p->height / 2 - p->grow_height / 2;
  draw_clipped(p->body, p->x, p->y, cx, cy, p->grow_width, p->grow_height);
  if (p->symbol) draw_clipped(p->symbol, xs, ys, cx, cy, p->grow_width, p->grow_height);
}

void draw_revealing(const Piece *p, int xs, int ys) {
  const int *a = p->reveal_amount, *off = p->knob_offset;
  Image *const *f = p->fragment;
  int x = p->x, y = p->y, w = p->width, h = p->height;
  // The bottom and right knobs cut into the body, so the screen under the part shown so far is
  // saved before the body covers it. The same amount is used again for the restore further down.
  if (a[EDGE_BOTTOM] > 0) save_rect(x + off[EDGE_BOTTOM] - 1, y + h - a[EDGE_BOTTOM], width_of(f[EDGE_BOTTOM]), a[EDGE_BOTTOM], 0);
  if (a[EDGE_RIGHT] > 0) save_rect(x + w - a[EDGE_RIGHT], y + off[EDGE_RIGHT] - 1, a[EDGE_RIGHT], height_of(f[EDGE_RIGHT]), 1);
  draw_erased(p->body, x, y);
  if (a[EDGE_TOP] > 0) {
    int fx = x + off[EDGE_TOP] - 1;
    // The top knob keeps its final place and is uncovered from the body upward: with a size of 10
    // and an amount of 3, the picture starts at y - 9 but only rows y - 2 to y show.
    draw_clipped(f[EDGE_TOP], fx, y - p->knob_size[EDGE_TOP] + 1, fx, y - a[EDGE_TOP] + 1, width_of(f[EDGE_TOP]),
                 a[EDGE_TOP]);
  }
  if (a[EDGE_LEFT] > 0) {
    // The left knob slides instead: its picture starts at the edge of the window, so its leftmost
    // columns come out first. At the full amount it stands where draw_plain puts it.
    int fx = x - a[EDGE_LEFT], fy = y + off[EDGE_LEFT];
    draw_clipped(f[EDGE_LEFT], fx, fy, fx, fy, a[EDGE_LEFT], height_of(f[EDGE_LEFT]));
  }
  if (a[EDGE_BOTTOM] > 0) {
    restore_saved(0);
    int fx = x + off[EDGE_BOTTOM] - 1, fy = y + h - a[EDGE_BOTTOM];
    draw_clipped(f[EDGE_BOTTOM], fx, fy, fx, fy, width_of(f[EDGE_BOTTOM]), a[EDGE_BOTTOM]);
  }
  if (a[EDGE_RIGHT] > 0) {
    restore_saved(1);
    int fx = x + w - a[EDGE_RIGHT], fy = y + off[EDGE_RIGHT] - 1;
    draw_clipped(f[EDGE_RIGHT], fx, fy, fx, fy, a[EDGE_RIGHT], height_of(f[EDGE_RIGHT]));
  }
  if (p->symbol) {
    image_draw(p->symbol, xs, ys, false);
    uint8_t colour[3];
    for (int c = 0; c < 3; ++c) {
      // The colour counts down without a lower limit, so it must be clamped before it becomes a
      // byte. A top knob of 32 gives 257 ticks in the first phase alone and takes green and blue
      // below 0.
      int v = p->reveal_colour[c];
      colour[c] = uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
    // Fills the symbol just drawn with the fading colour, from white at the start of the reveal
    // toward the dark.
    draw_effect(p->symbol, xs, ys, EFFECT_FILL | EFFECT_NO_DIRTY, colour);
  }
}

// The normal case. The bottom and right knobs lie inside the body's
// rectangle: the screen under them is saved before the body is drawn and put
// back after, so their transparent pixels show what lies behind the piece.
void draw_plain(const Piece *p, int xs, int ys) {
  const int *off = p->knob_offset, *k = p->knob_size;
  Image *const *f = p->fragment;
  int x = p->x, y = p->y, w = p->width, h = p->height;
  bool tint = p->flags & PIECE_HIGHLIGHTED;
  const uint32_t TINT = EFFECT_TINT | EFFECT_NO_DIRTY;
  int bx = x + off[EDGE_BOTTOM] - 1, by = y + h - k[EDGE_BOTTOM];
  int rx = x + w - k[EDGE_RIGHT], ry = y + off[EDGE_RIGHT] - 1;
  save_rect(bx, by, width_of(f[EDGE_BOTTOM]), height_of(f[EDGE_BOTTOM]), 0);
  save_rect(rx, ry, width_of(f[EDGE_RIGHT]), height_of(f[EDGE_RIGHT]), 1);
  draw_erased(p->body, x, y);
  // The body is tinted before the symbol is drawn, so the symbol keeps its own colours.
  if (tint) draw_effect(p->body, x, y, TINT, p->colour);
  if (p->symbol) image_draw(p->symbol, xs, ys, false);
  // The top knob's last row overlaps the body's first row, while the left knob ends right beside
  // the body.
  int tx = x + off[EDGE_TOP] - 1, ty = y - k[EDGE_TOP] + 1;
  int lx = x - k[EDGE_LEFT], ly = y + off[EDGE_LEFT];
  draw_erased(f[EDGE_TOP], tx, ty);
  draw_erased(f[EDGE_LEFT], lx, ly);
  if (tint) {
    draw_effect(f[EDGE_TOP], tx, ty, TINT, p->colour);
    draw_effect(f[EDGE_LEFT], lx, ly, TINT, p->colour);
  }
  // Restoring after the body's tint also removes the tint from these two corners, so the knobs
  // drawn into them get their own tint below.
  restore_saved(0);
  draw_erased(f[EDGE_BOTTOM], bx, by);
  restore_saved(1);
  draw_erased(f[EDGE_RIGHT], rx, ry);
  if (tint) {
    draw_effect(f[EDGE_BOTTOM], bx, by, TINT, p->colour);
    draw_effect(f[EDGE_RIGHT], rx, ry, TINT, p->colour);
  }
}

void draw_pieces_and_effects(PuzzleState *s) {
  // The list order is the stacking order, which piece_at relies on when it searches from the end.
  // Effects follow in a second pass, so a glow or burn lies over the pieces.
  int it = list_first();
  while (Piece *p = static_cast<Piece *>(list_next(s->pieces, &it))) puzzle_draw_piece(p);
  it = list_first();
  while (Effect *e = static_cast<Effect *>(list_next(s->effects, &it))) effect_draw(e);
}

}  // namespace

void puzzle_draw_piece(const Piece *p) {
  // The blinking of a vanishing piece works through this flag alone.
  if (p->flags & PIECE_HIDDEN) return;
  int xs = 0, ys = 0;
  if (p->symbol) {
    // Centres the symbol on the body: 100 and 40 wide puts it 30 pixels in.
    xs = p->x + p->width / 2 - p->symbol->width / 2;
    ys = (p->flags & PIECE_SYMBOL_ON_TOP) ? p->y + 3 : p->y + p->height / 2 - p->symbol->height / 2;
  }
  // Growing comes before revealing, so a piece with both flags shows its knobs only after it has
  // reached full size.
  if (p->flags & PIECE_GROWING)
    draw_growing(p, xs, ys);
  else if (p->flags & PIECE_REVEALING)
    draw_revealing(p, xs, ys);
  else
    draw_plain(p, xs, ys);
}

void puzzle_draw_background(PuzzleState *s) {
  // The puzzle number indexes the label table below, so it must be tested first.
  if (s->puzzle == PUZZLE_NONE || !s->board) return;
  if (Image *bg = puzzle_background_picture()) image_draw_background(bg, 0, 0);
  image_draw_background(s->board, s->board_x, s->board_y);
  // An entry may be empty for a puzzle without labels. They go on before the cells, which may
  // cover them.
  if (PUZZLE_DRAW_LABELS[s->puzzle]) PUZZLE_DRAW_LABELS[s->puzzle](s);
  int it = list_first();
  // All bodies are drawn before the first knob, because a cell's top and left knobs reach into its
  // neighbours, and a body drawn later would cover them.
  while (Piece *cell = static_cast<Piece *>(list_next(s->cells, &it)))
    if (cell->body) image_draw_background(cell->body, s->board_x + cell->x, s->board_y + cell->y);
  // Knobs: each cell draws its top and left ones; the neighbours' cover the
  // inner bottom and right edges, so only the last row and column draw those.
  it = list_first();
  while (Piece *c = static_cast<Piece *>(list_next(s->cells, &it))) {
    int x = s->board_x + c->x, y = s->board_y + c->y;
    Image *const *f = c->fragment;
    const int *off = c->knob_offset, *k = c->knob_size;
    if (f[EDGE_TOP]) image_draw_background(f[EDGE_TOP], x + off[EDGE_TOP], y - k[EDGE_TOP] + 1);
    if (f[EDGE_LEFT]) image_draw_background(f[EDGE_LEFT], x - k[EDGE_LEFT] + 1, y + off[EDGE_LEFT]);
    if (c->row == s->rows - 1 && f[EDGE_BOTTOM])
      image_draw_background(f[EDGE_BOTTOM], x + off[EDGE_BOTTOM], y + c->height - k[EDGE_BOTTOM]);
    if (c->column == s->columns - 1 && f[EDGE_RIGHT])
      image_draw_background(f[EDGE_RIGHT], x + c->width - k[EDGE_RIGHT], y + off[EDGE_RIGHT]);
  }
  RectCommand board = {s->board_x, s->board_y, s->board_width, s->board_height};
  // The drawing above went into the background; this queues the board's rectangle to be brought up
  // from it.
  render_queue_add(CMD_RESTORE, &board);
  // The study view has no keypad, buttons or box; puzzle_draw_frame leaves out the buttons and
  // deck in the same way.
  if (s->state & PUZZLE_STUDY) return;
  if ((s->kind & KIND_KEYPAD) && s->keypad_base) image_draw_background_show(s->keypad_base, s->keypad_x, s->keypad_y);
  it = list_first();
  while (Button *b = static_cast<Button *>(list_next(s->buttons, &it))) button_draw_fixed(b);
  if ((s->kind & KIND_BOX) && s->box) image_draw_background_show(s->box, s->box_x, s->box_y);
}

void puzzle_draw_frame(PuzzleState *s) {
  if (s->puzzle == PUZZLE_NONE) return;
  // Later drawing lies on top, so buttons and cards come first and a dragged piece passes over
  // them.
  if (!(s->state & PUZZLE_STUDY)) {
    int it = list_first();
    while (Button *b = static_cast<Button *>(list_next(s->buttons, &it))) button_draw(b);
    if (s->kind & KIND_DECK) deck_draw_cards(s);
  }
  draw_pieces_and_effects(s);
}

void puzzle_show_hints(const PuzzleState *s) {
  // Captions still running are left to finish, so asking again does not restart them.
  if (s->puzzle == PUZZLE_NONE || captions_running()) return;
  captions_clear();
  // Called without a test for an empty entry, unlike the label table, so a puzzle that can be
  // loaded needs a function here.
  PUZZLE_SHOW_HINTS[s->puzzle]();
  captions_start();
}
