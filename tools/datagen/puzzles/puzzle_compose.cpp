/*
 * Turns XPM text into keyed pixel images and stacks them with blit into an RGB frame, so later
 * pictures cover earlier ones and the order of drawing decides what is seen. A composed puzzle
 * goes down as ground, background, board, labels, cells, sockets, screen furniture, pieces and
 * finally the begin prompt. The sockets and the pieces read the same knob offsets, made once per
 * puzzle from a fixed seed, which is what makes tabs and notches line up. Loose-piece sheets
 * rebuild those offsets from the same seed.
 */
#include "tools/datagen/puzzles/puzzle_compose.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "tools/datagen/puzzles/puzzle_art.h"

namespace puzzles {

namespace {

// The quoted strings of an XPM file, in order.
std::vector<std::string> quoted(const std::string &text) {
  // Quotes are paired strictly in order with no escapes, so a pixel symbol must not itself be a
  // quote. Everything between one closing quote and the next opening one is skipped.
  std::vector<std::string> out;
  size_t pos = 0;
  while ((pos = text.find('"', pos)) != std::string::npos) {
    size_t end = text.find('"', pos + 1);
    if (end == std::string::npos) throw std::runtime_error("xpm: unterminated string");
    out.push_back(text.substr(pos + 1, end - pos - 1));
    pos = end + 1;
  }
  return out;
}

// May hang over the frame's edge; saving and restoring both skip the part outside.
struct Rect {
  int x, y, w, h;
};

// Pixels outside the frame are stored as 0. That value never reaches the frame, because
// restore_rect applies the same bounds test.
std::vector<uint32_t> save_rect(const Frame &f, Rect r) {
  std::vector<uint32_t> saved(size_t(r.w) * r.h, 0);
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      int sx = r.x + x, sy = r.y + y;
      if (sx >= 0 && sy >= 0 && sx < f.w && sy < f.h) saved[size_t(y) * r.w + x] = f.px[size_t(sy) * f.w + sx];
    }
  return saved;
}

// Needs the same rectangle that was given to save_rect, since the saved pixels are indexed by its
// width.
void restore_rect(Frame &f, Rect r, const std::vector<uint32_t> &saved) {
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      int sx = r.x + x, sy = r.y + y;
      if (sx >= 0 && sy >= 0 && sx < f.w && sy < f.h) f.px[size_t(sy) * f.w + sx] = saved[size_t(y) * r.w + x];
    }
}

// Both ends of the range can come up, and hi must not be below lo. The low 8 bits are dropped
// because the low bits of such a generator repeat after very short cycles.
struct Lcg {
  uint32_t state;
  int range(int lo, int hi) {
    state = state * 1664525u + 1013904223u;
    return lo + int((state >> 8) % uint32_t(hi - lo + 1));
  }
};

// One piece with its knobs, as the game draws a piece that is neither growing
// nor revealing: the screen under the two notches is saved before the body
// is drawn and put back before the notch pictures go over it.
void draw_piece(Frame &f, const PuzzlePictures &pics, const KnobOffsets &k, int x, int y, bool placed,
                const KeyedImage *symbol, bool symbol_on_top) {
  // Fragments are indexed top, right, bottom, left. The top and left ones are tabs that stick out
  // of the body; the right and bottom ones are notches cut into it.
  const KeyedImage *frag = pics.fragments[placed ? 1 : 0];
  const int w = pics.body.w, h = pics.body.h;
  // Offsets count from the cell's corner, while a placed piece starts one pixel inside it, hence
  // the - 1. With the cell at X, x is X + 1 and the notch lands at X + k.bottom, the column where
  // the cell below has its top socket.
  Rect bottom{x + k.bottom - 1, y + h - frag[2].h, frag[2].w, frag[2].h};
  Rect right{x + w - frag[1].w, y + k.right - 1, frag[1].w, frag[1].h};
  // Must run before the body is drawn, or the notches would show the piece's own face instead of
  // what lies under it.
  std::vector<uint32_t> under_bottom = save_rect(f, bottom), under_right = save_rect(f, right);
  blit(f, pics.body, x, y);
  if (symbol) {
    int xs = x + w / 2 - symbol->w / 2;
    int ys = symbol_on_top ? y + 3 : y + h / 2 - symbol->h / 2;
    blit(f, *symbol, xs, ys);
  }
  // The top tab's last row overlaps the body's first row, while the left tab ends just outside the
  // body.
  blit(f, frag[0], x + k.top - 1, y - frag[0].h + 1);
  blit(f, frag[3], x - frag[3].w, y + k.left);
  // Restoring also wipes any part of the symbol that reached into the notch. The notch picture
  // then adds its outline, and its transparent pixels leave the restored ground visible.
  restore_rect(f, bottom, under_bottom);
  blit(f, frag[2], bottom.x, bottom.y);
  restore_rect(f, right, under_right);
  blit(f, frag[1], right.x, right.y);
}

void fill(Frame &f, uint32_t rgb) { std::fill(f.px.begin(), f.px.end(), rgb); }

// Labels as the game paints them: each centred on its point.
void draw_labels(Frame &f, const PuzzleLayout &l, const PuzzlePictures &pics, int bx, int by) {
  const LabelPlacement &lp = l.labels;
  // A zero position means the label line is absent; a zero column_y switches off the row labels as
  // well.
  if (lp.column_y == 0) return;
  // Must agree with cell_y: rows that do not touch have a one-pixel seam between them.
  int pitch = l.rows_touch ? l.cell_h : l.cell_h + 1;
  auto column = [&](int i, int a) {
    const KeyedImage &img = pics.labels[i];
    blit(f, img, bx + l.origin_x + i * (l.cell_w + 1) + l.cell_w / 2 - img.w / 2, by + a - img.h / 2);
  };
  auto row = [&](int j, int picture, int b) {
    const KeyedImage &img = pics.labels[picture];
    blit(f, img, bx + b - img.w / 2, by + l.origin_y + j * pitch + l.cell_h / 2 - img.h / 2 + lp.row_dy);
  };
  for (int i = 0; i < l.columns; ++i) {
    column(i, lp.column_y);
    if (lp.bottom_y) column(i, lp.bottom_y);
  }
  for (int j = 0; j < l.rows; ++j) {
    row(j, lp.first_row_label + j, lp.row_x);
    // This order is also used by puzzle_content to add up the prices of puzzle 6, so the coins
    // shown here match the sums on the pieces.
    if (lp.second_row_x) row(j, CONSUMER_RIGHT_ORDER[j], lp.second_row_x);
    if (lp.right_x) row(j, lp.first_row_label + j, lp.right_x);
  }
}

void draw_board_background(Frame &f, const PuzzleLayout &l, const PuzzlePictures &pics,
                           const std::vector<KnobOffsets> &knobs, int bx, int by) {
  blit(f, pics.board, bx, by);
  draw_labels(f, l, pics, bx, by);
  for (int j = 0; j < l.rows; ++j)
    for (int i = 0; i < l.columns; ++i) blit(f, pics.cells[cell_picture(l, i, j)], bx + cell_x(l, i), by + cell_y(l, j));
  // Sockets need a second pass over the cells, because they reach into the neighbours above and to
  // the left and a cell drawn later would cover them.
  const KeyedImage *neg = pics.fragments[2], *pos = pics.fragments[3];
  for (int j = 0; j < l.rows; ++j)
    for (int i = 0; i < l.columns; ++i) {
      const KnobOffsets &k = knobs[size_t(j) * l.columns + i];
      int X = bx + cell_x(l, i), Y = by + cell_y(l, j);
      blit(f, neg[0], X + k.top, Y - neg[0].h + 1);
      blit(f, neg[3], X - neg[3].w + 1, Y + k.left);
      // The last row has no cell below to draw a socket up into it, so its bottom edge gets its
      // own picture; the last column does the same for its right edge.
      if (j == l.rows - 1) blit(f, pos[0], X + k.bottom, Y + l.cell_h - pos[0].h);
      if (i == l.columns - 1) blit(f, pos[3], X + l.cell_w - pos[3].w, Y + k.right);
    }
}

}  // namespace

KeyedImage keyed_from_xpm(const std::string &xpm) {
  std::vector<std::string> s = quoted(xpm);
  if (s.empty()) throw std::runtime_error("xpm: no header");
  int w, h, colours, cpp;
  if (std::sscanf(s[0].c_str(), "%d %d %d %d", &w, &h, &colours, &cpp) != 4 || cpp < 1 || cpp > 2)
    throw std::runtime_error("xpm: bad header");
  // One header, one string per colour and one per row: 5 colours and 30 rows make 36 strings.
  if (s.size() != size_t(1 + colours + h)) throw std::runtime_error("xpm: wrong number of strings");
  std::map<std::string, uint32_t> table;
  for (int c = 0; c < colours; ++c) {
    const std::string &line = s[1 + c];
    size_t hash = line.find("c #", size_t(cpp));  // the symbol itself may hold a #
    // Moves from the c to the #. In "a c #FF0000" the match is at 2, so hash becomes 4 and the six
    // digits start at 5.
    if (hash != std::string::npos) hash += 2;
    if (hash == std::string::npos || line.size() < size_t(cpp)) throw std::runtime_error("xpm: bad colour line");
    uint32_t rgb;
    try { rgb = uint32_t(std::stoul(line.substr(hash + 1, 6), nullptr, 16)); } catch (...) { throw std::runtime_error("xpm colour line: " + line); }
    // The opaque top byte keeps real black, 0xFF000000, distinct from the transparent 0.
    table[line.substr(0, cpp)] = rgb == 0xEA008A ? 0 : 0xFF000000u | rgb;
  }
  KeyedImage img;
  img.w = w;
  img.h = h;
  img.px.reserve(size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    const std::string &row = s[1 + colours + y];
    if (row.size() != size_t(w) * cpp) throw std::runtime_error("xpm: bad row length");
    for (int x = 0; x < w; ++x) {
      auto it = table.find(row.substr(size_t(x) * cpp, cpp));
      if (it == table.end()) throw std::runtime_error("xpm: undefined symbol");
      img.px.push_back(it->second);
    }
  }
  return img;
}

// Clips at all four edges, so negative positions are allowed. Transparent pixels leave the frame
// as it was, and the opaque marker is stripped to fit the frame's 0x00RRGGBB format.
void blit(Frame &frame, const KeyedImage &image, int x, int y) {
  for (int j = 0; j < image.h; ++j) {
    int sy = y + j;
    if (sy < 0 || sy >= frame.h) continue;
    for (int i = 0; i < image.w; ++i) {
      int sx = x + i;
      uint32_t p = image.px[size_t(j) * image.w + i];
      if (sx < 0 || sx >= frame.w || !(p & 0xFF000000u)) continue;
      frame.px[size_t(sy) * frame.w + sx] = p & 0xFFFFFF;
    }
  }
}

// The scan must go row by row from the top left, since each cell copies its left offset from the
// neighbour's right and its top from the bottom of the cell above. The first cell draws four
// numbers and an inner cell two, so changing the order of the draws changes the whole pattern.
std::vector<KnobOffsets> knob_offsets(const PuzzleLayout &l, uint32_t seed) {
  Lcg rng{seed};
  std::vector<KnobOffsets> k(size_t(l.columns) * l.rows);
  for (int j = 0; j < l.rows; ++j)
    for (int i = 0; i < l.columns; ++i) {
      KnobOffsets &c = k[size_t(j) * l.columns + i];
      c.left = i > 0 ? k[size_t(j) * l.columns + i - 1].right : rng.range(10, 20);
      c.right = rng.range(10, 20);
      c.top = j > 0 ? k[size_t(j - 1) * l.columns + i].bottom : rng.range(10, 30);
      c.bottom = rng.range(10, 30);
    }
  return k;
}

Frame compose_puzzle(int p, const PuzzlePictures &pics, const KeyedImage *background, View view, bool study) {
  const PuzzleLayout &l = puzzle_layout(p);
  PuzzleContent content = puzzle_content(p);
  Frame f;
  fill(f, 0xE9F1F4);
  if (background) blit(f, *background, 0, 0);
  // Centred with the half pixel dropped: a board 527 wide starts at 136.
  int bx = (800 - pics.board.w) / 2, by = study ? l.top_study : l.top_play;
  std::vector<KnobOffsets> knobs = knob_offsets(l, 0xC0FFEE00u + uint32_t(p));
  draw_board_background(f, l, pics, knobs, bx, by);

  // The solved view gets this furniture too, but leaves the top card blank.
  if (view != View::empty_board && !study) {
    // The parts of the play screen around the board.
    if (l.kind & KIND_KEYPAD) {
      blit(f, pics.keypad, l.keypad_x, l.keypad_y);
      // Symbol numbers by key position, three to a row: n = 10 is the middle of the last row and
      // shows 0, between erase (10) and enter (11).
      static const int VALUES[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 11};
      for (int n = 0; n < 12; ++n) {
        int kx = l.keypad_x + KEYPAD_INSET + (n % 3) * (pics.keys[0].w + KEY_GAP_X),
            ky = l.keypad_y + KEYPAD_INSET + (n / 3) * (pics.keys[0].h + KEY_GAP_Y);
        blit(f, pics.keys[0], kx, ky);
        const KeyedImage &sym = pics.key_symbols[VALUES[n]];
        blit(f, sym, kx + pics.keys[0].w / 2 - sym.w / 2, ky + pics.keys[0].h / 2 - sym.h / 2);
      }
    }
    if (l.kind & KIND_BOX) blit(f, pics.box, l.box_x, l.box_y);
    blit(f, pics.console[0], CONSOLE_X, CONSOLE_Y[0]);
    blit(f, pics.console[1], CONSOLE_X, CONSOLE_Y[1]);
    if (l.kind & KIND_DECK) {
      blit(f, pics.keys[3], l.deck_x + NEXT_BUTTON_DX, l.deck_y + pics.card.h / 2 - pics.keys[3].h / 2 + NEXT_BUTTON_DY);
      // Back to front, so the card at the deck's own position ends on top and the others peek out
      // to the lower left.
      for (int slot = 2; slot >= 0; --slot)
        blit(f, pics.card, l.deck_x - DECK_SLOT_STEP * slot, l.deck_y + DECK_SLOT_STEP * slot);
      if (view == View::play) {
        // The top card's face: the first piece's picture, or its problem.
        const Piece &first = content.pieces[0];
        if (l.kind & KIND_DECK_TEXT) {
          // The text may hold only digits and x, as any other character would give a wrong index.
          // The total counts a one-pixel gap after every symbol, including the last.
          int total = 0, tallest = 0;
          for (char ch : first.text) {
            const KeyedImage &s = pics.deck_symbols[ch == 'x' ? 10 : ch - '0'];
            total += s.w + 1;
            tallest = std::max(tallest, s.h);
          }
          int x = l.deck_x + pics.card.w / 2 - total / 2;
          for (char ch : first.text) {
            const KeyedImage &s = pics.deck_symbols[ch == 'x' ? 10 : ch - '0'];
            // Symbols stand on a common baseline: with a tallest of 20, one 14 high is drawn 6
            // pixels lower.
            blit(f, s, x, l.deck_y + pics.card.h / 2 - tallest / 2 + tallest - s.h);
            x += s.w + 1;
          }
        } else {
          const KeyedImage &s = pics.symbols[0];
          blit(f, s, l.deck_x + pics.card.w / 2 - s.w / 2 + l.card_dx, l.deck_y + pics.card.h / 2 - s.h / 2 + l.card_dy);
        }
      }
    }
  }

  // Empty for a deck puzzle without a box, whose play view therefore shows no loose pieces.
  std::vector<std::pair<int, int>> places = laid_out_places(l);
  for (int j = 0; j < l.piece_count; ++j) {
    // Pieces are stored in cell order: with 10 columns, piece 23 belongs in column 3 of row 2.
    int i = j % l.columns, r = j / l.columns;
    const KnobOffsets &k = knobs[size_t(r) * l.columns + i];
    bool on_top = p == 10;
    if (view == View::solved) {
      draw_piece(f, pics, k, bx + cell_x(l, i) + 1, by + cell_y(l, r) + 1, true, &pics.symbols[j], on_top);
    } else if (view == View::play && !places.empty()) {
      // A fixed shuffle stands in for the game's random deal.
      size_t place = (size_t(j) * 7 + 3) % places.size();
      // The piece keeps the knobs of its home cell wherever it lies. Steps of 7 reach every place
      // before repeating unless the number of places is a multiple of 7; with 40 places, pieces 0
      // and 40 would both take place 3.
      draw_piece(f, pics, k, places[place].first, places[place].second, false, &pics.symbols[j], on_top);
    }
  }
  // Drawn last so that no loose piece covers it.
  if (view == View::play && !study) blit(f, pics.begin, (800 - pics.begin.w) / 2, 595 - pics.begin.h);
  return f;
}

Frame compose_loose_pieces(int p, const PuzzlePictures &pics) {
  const PuzzleLayout &l = puzzle_layout(p);
  std::vector<KnobOffsets> knobs = knob_offsets(l, 0xC0FFEE00u + uint32_t(p));
  // The 24 spare pixels leave room for tabs. A body 45 wide gives a pitch of 69 and 11 pieces per
  // row; one wider than 776 would make per_row zero and break the divisions below.
  const int pitch_x = pics.body.w + 24, pitch_y = pics.body.h + 24, per_row = 800 / pitch_x;
  Frame f;
  // Rounds the row count up: 50 pieces at 11 per row need 5 rows. The pixels must be reassigned
  // afterwards, because a new Frame is sized for 600 rows.
  f.h = 20 + ((l.piece_count + per_row - 1) / per_row) * pitch_y;
  f.px.assign(size_t(f.w) * f.h, 0xD9B48A);
  for (int j = 0; j < l.piece_count; ++j) {
    int x = 14 + (j % per_row) * pitch_x, y = 16 + (j / per_row) * pitch_y;
    draw_piece(f, pics, knobs[size_t(j)], x, y, false, &pics.symbols[j], p == 10);
  }
  return f;
}

}  // namespace puzzles
