// The drawing command executors and their per-depth routines.
#include "game/display/draw.h"

#include <cstdlib>
#include <cstring>

#include "game/base/error_log.h"
#include "game/display/image_data.h"
#include "game/display/render_queue.h"
#include "game/display/video.h"

// x is -1 while a slot holds nothing to put back; its pixel block may still be allocated then and
// is reused by the next save.
SaveSlot save_slots[2] = {{nullptr, -1, 0, 0, 0}, {nullptr, -1, 0, 0, 0}};

namespace {

// A rectangle in pixels, right and bottom exclusive.
struct Area {
  int left, top, right, bottom;
  bool empty() const { return right <= left || bottom <= top; }
};

// Cuts a rectangle to the screen: x -10 and width 30 give left 0 and right 20. One lying wholly
// outside comes back with right at or before left, or bottom at or before top, which is what
// empty() tests.
Area screen_intersection(int x, int y, int w, int h) {
  Area a = {x, y, x + w, y + h};
  if (a.left < 0) a.left = 0;
  if (a.top < 0) a.top = 0;
  if (a.right > SCREEN_WIDTH) a.right = SCREEN_WIDTH;
  if (a.bottom > SCREEN_HEIGHT) a.bottom = SCREEN_HEIGHT;
  return a;
}

template <int BPP>
const PixelOps &ops() {
  return BPP == 2 ? PIXEL_OPS_16 : PIXEL_OPS_32;
}

// Walks an image's run list onto target at (x, y), handing every opaque run's
// visible part (inside area) to run(destination, source, bytes). Rows above
// area.top are stepped over in the run list; the walk ends at area.bottom.
template <int BPP, class RunFn>
void walk_runs(unsigned char *target, const Image *image, int x, int y, Area area, RunFn run) {
  if (!image || !image->runs || !image->pixels || area.empty()) return;
  constexpr int STRIDE = SCREEN_WIDTH * BPP;
  const int32_t *r = image->runs;
  const int32_t *end = image->runs + image->run_count;
  const long source_stride = static_cast<long>(image->width) * BPP;
  int row = 0;
  // Rows differ in how many numbers they hold, so the first visible row can only be reached by
  // reading past the row-end markers above it. An image at y -5 has five rows stepped over when
  // area.top is 0.
  while (y + row < area.top) {
    while (r < end && *r != RUN_END_OF_ROW && *r != RUN_END_OF_IMAGE) r++;
    if (r >= end || *r == RUN_END_OF_IMAGE) return;
    r++;
    row++;
  }
  const long limit_left = static_cast<long>(area.left) * BPP, limit_right = static_cast<long>(area.right) * BPP;
  const long row_start = static_cast<long>(x) * BPP;
  while (y + row < area.bottom && row < image->height) {
    unsigned char *dst_row = target + static_cast<long>(y + row) * STRIDE;
    const unsigned char *src_row = image->pixels + row * source_stride;
    long p = row_start;
    // A row's numbers are byte counts that alternate between skipping and copying, starting with a
    // skip. At 4 bytes a pixel and x 10, the numbers 8, 20 move p from 40 to 48 and then copy 20
    // bytes to offsets 48 to 67, taken from source offset 8.
    bool copy = false;
    for (; r < end; r++) {
      int32_t n = *r;
      if (n == RUN_END_OF_IMAGE) return;
      if (n == RUN_END_OF_ROW) {
        r++;
        break;
      }
      if (copy) {
        // Cutting the left end moves the source by the same amount. At 4 bytes a pixel and x -2,
        // row_start is -8; a run of 24 bytes from there is cut to offsets 0 to 15 and read from
        // source offset 8.
        long a = p < limit_left ? limit_left : p;
        long b = p + n > limit_right ? limit_right : p + n;
        if (b > a) run(dst_row + a, src_row + (a - row_start), static_cast<int>(b - a));
      }
      p += n;
      copy = !copy;
    }
    if (r >= end) return;
    row++;
  }
}

// Also stops a null image, whose size the executors would otherwise read. A picture that only
// touches the left or top edge from outside passes, and the walk then finds nothing to copy.
bool image_guard(const Image *image, int x, int y) {
  return image && !(x + image->width < 0 || y + image->height < 0 || x >= SCREEN_WIDTH || y >= SCREEN_HEIGHT);
}

const Area SCREEN_AREA = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};

template <int N>
inline void move_bytes(unsigned char *d, const unsigned char *s) {
  unsigned char v[N];
  memcpy(v, s, N);
  memcpy(d, v, N);
}

// One move from the front and one ending at the last byte, so n must lie between N and 2 * N. With
// N 8 and n 12 they write bytes 0 to 7 and 4 to 11; a larger n leaves a gap, a smaller one writes
// before d.
template <int N>
inline void move_pair(unsigned char *d, const unsigned char *s, int n) {
  move_bytes<N>(d, s);
  move_bytes<N>(d + n - N, s + n - N);
}

// Copies one opaque run (an even number of bytes). Runs up to 64 bytes, most
// of a sprite's, take two fixed-size moves that may overlap in the middle
// instead of a loop or a library call; longer ones take memcpy's vector moves.
inline void copy_run(unsigned char *d, const unsigned char *s, int n) {
  if (n > 64) {
    memcpy(d, s, n);
  } else if (n >= 32) {
    move_pair<32>(d, s, n);
  } else if (n >= 16) {
    move_pair<16>(d, s, n);
  } else if (n >= 8) {
    move_pair<8>(d, s, n);
  } else if (n >= 4) {
    move_pair<4>(d, s, n);
  } else if (n >= 2) {
    move_bytes<2>(d, s);
  }
}

// The largest span of each length class, the last class taking any longer one.
constexpr int32_t SPAN_CLASS_LIMITS[SPAN_CLASSES] = {3, 7, 15, 31, 64, INT32_MAX};

// The limits have to match the moves in keyed_spans: 12 bytes fall in class 2, which is copied
// with a pair of 8-byte moves. 64 goes to class 4 and 65 to class 5, whose limit always ends the
// loop.
int span_class(int32_t bytes) {
  int c = 0;
  while (bytes > SPAN_CLASS_LIMITS[c]) c++;
  return c;
}

// Calls span(row, offset, bytes) for every opaque run of the list, cut to the
// row's width so that a faulty list can never reach past the picture.
template <class SpanFn>
void for_each_opaque_run(const Image *image, int bytes_per_pixel, SpanFn span) {
  const long row_bytes = static_cast<long>(image->width) * bytes_per_pixel;
  int row = 0;
  long p = 0;
  bool copy = false;
  for (int32_t i = 0; i < image->run_count && row < image->height; i++) {
    const int32_t n = image->runs[i];
    if (n == RUN_END_OF_IMAGE) return;
    if (n == RUN_END_OF_ROW) {
      row++;
      p = 0;
      copy = false;
      continue;
    }
    if (n < 0) return;
    // A row of 10 pixels at 2 bytes holds 20 bytes: the numbers 16, 8 would reach 24, so the span
    // is cut to 4. Spans under 2 bytes, such as an empty run, are left out, because the smallest
    // class moves 2 bytes whatever the count.
    const long end = p + n < row_bytes ? p + n : row_bytes;
    if (copy && end - p >= 2) span(row, p, static_cast<int32_t>(end - p));
    p = end;
    copy = !copy;
  }
}

// A picture wholly on the frame: every opaque span copied straight, one loop
// per length class, so no loop decides anything per span but where it ends.
template <int BPP>
void keyed_spans(unsigned char *origin, const Image *image) {
  const unsigned char *pixels = image->pixels;
  const ImageSpan *span = image->spans;
  // span_ends holds the index just past each class's last span. span is not reset between the
  // loops, so each one starts where the one before stopped; this relies on draw_build_spans
  // storing the classes in rising order.
  const ImageSpan *end = image->spans + image->span_ends[0];
  for (; span < end; span++) move_bytes<2>(origin + span->target, pixels + span->source);
  for (end = image->spans + image->span_ends[1]; span < end; span++)
    move_pair<4>(origin + span->target, pixels + span->source, span->bytes);
  for (end = image->spans + image->span_ends[2]; span < end; span++)
    move_pair<8>(origin + span->target, pixels + span->source, span->bytes);
  for (end = image->spans + image->span_ends[3]; span < end; span++)
    move_pair<16>(origin + span->target, pixels + span->source, span->bytes);
  for (end = image->spans + image->span_ends[4]; span < end; span++)
    move_pair<32>(origin + span->target, pixels + span->source, span->bytes);
  for (end = image->spans + image->span_ends[5]; span < end; span++)
    memcpy(origin + span->target, pixels + span->source, span->bytes);
}

template <int BPP>
void keyed(unsigned char *target, const Image *image, int x, int y) {
  // Span targets are fixed byte offsets from the picture's top-left corner, worked out for full
  // screen rows, so they hold only when no edge cuts the picture. With an edge crossed, or no
  // spans built, the run walk does the clipping instead.
  if (image && image->spans && image->pixels && x >= 0 && y >= 0 && x + image->width <= SCREEN_WIDTH &&
      y + image->height <= SCREEN_HEIGHT) {
    keyed_spans<BPP>(target + (static_cast<long>(y) * SCREEN_WIDTH + x) * BPP, image);
    return;
  }
  walk_runs<BPP>(target, image, x, y, SCREEN_AREA, copy_run);
}

template <int BPP>
void keyed_clipped(unsigned char *target, const Image *image, int x, int y, Area clip) {
  walk_runs<BPP>(target, image, x, y, clip, copy_run);
}

template <int BPP>
void keyed_effect(unsigned char *target, const Image *image, int x, int y, uint32_t flags, const uint8_t *colour) {
  const PixelOps &o = ops<BPP>();
  unsigned char packed[4] = {0, 0, 0, 0};
  // The colour is packed before the flags are looked at, so it has to point to three readable
  // bytes even for a blend. Of several flags the first one tested wins: fill, then tint, then
  // blend; with none of them the picture is drawn plainly.
  o.pack(packed, colour[0], colour[1], colour[2]);
  if (flags & EFFECT_FILL) {
    walk_runs<BPP>(target, image, x, y, SCREEN_AREA, [&](unsigned char *d, const unsigned char *, int n) {
      for (int i = 0; i < n; i += BPP) memcpy(d + i, packed, BPP);
    });
  } else if (flags & EFFECT_TINT) {
    walk_runs<BPP>(target, image, x, y, SCREEN_AREA, [&](unsigned char *d, const unsigned char *, int n) {
      for (int i = 0; i < n; i += BPP) o.average(d + i, packed);
    });
  } else if (flags & EFFECT_BLEND) {
    walk_runs<BPP>(target, image, x, y, SCREEN_AREA, [&](unsigned char *d, const unsigned char *s, int n) {
      for (int i = 0; i < n; i += BPP) o.average(d + i, s + i);
    });
  } else {
    keyed<BPP>(target, image, x, y);
  }
}

template <int BPP>
void copy_area(unsigned char *to, const unsigned char *from, Area a) {
  constexpr int STRIDE = SCREEN_WIDTH * BPP;
  // An empty area can have right below left, and the subtraction cast to size_t would then give a
  // huge byte count.
  if (a.empty()) return;
  size_t bytes = static_cast<size_t>(a.right - a.left) * BPP;
  if (a.left == 0 && a.right == SCREEN_WIDTH) {  // whole rows are one block
    size_t offset = static_cast<size_t>(a.top) * STRIDE;
    memcpy(to + offset, from + offset, bytes * (a.bottom - a.top));
    return;
  }
  for (int y = a.top; y < a.bottom; y++) {
    size_t offset = static_cast<size_t>(y) * STRIDE + static_cast<size_t>(a.left) * BPP;
    memcpy(to + offset, from + offset, bytes);
  }
}

template <int BPP>
void fill_area(unsigned char *target, Area a, const uint8_t *colour) {
  constexpr int STRIDE = SCREEN_WIDTH * BPP;
  if (a.empty()) return;
  unsigned char packed[4] = {0, 0, 0, 0};
  ops<BPP>().pack(packed, colour[0], colour[1], colour[2]);
  unsigned char *row0 = target + static_cast<size_t>(a.top) * STRIDE + static_cast<size_t>(a.left) * BPP;
  size_t bytes = static_cast<size_t>(a.right - a.left) * BPP;
  for (size_t i = 0; i < bytes; i += BPP) memcpy(row0 + i, packed, BPP);
  for (int y = a.top + 1; y < a.bottom; y++) memcpy(row0 + static_cast<size_t>(y - a.top) * STRIDE, row0, bytes);
}

template <int BPP>
void dim_area(unsigned char *target, Area a) {
  constexpr int STRIDE = SCREEN_WIDTH * BPP;
  for (int y = a.top; y < a.bottom; y++) {
    unsigned char *p = target + static_cast<size_t>(y) * STRIDE + static_cast<size_t>(a.left) * BPP;
    for (int x = a.left; x < a.right; x++, p += BPP) {
      if (BPP == 2) {
        uint16_t v;
        memcpy(&v, p, 2);
        // The mask clears the bits that the shift moved from one channel into the top of the next,
        // bits 10 and 4. White 0xFFFF becomes 0x7FFF after the shift and 0x7BEF after the mask, so
        // channels of 31, 63 and 31 turn into 15, 31 and 15.
        v = static_cast<uint16_t>((v >> 1) & 0x7BEF);
        memcpy(p, &v, 2);
      } else {
        uint32_t v;
        memcpy(&v, p, 4);
        v = (v >> 1) & 0x7F7F7F7F;
        memcpy(p, &v, 4);
      }
    }
  }
}

template <int BPP>
void plot(unsigned char *target, int x, int y, const unsigned char *packed) {
  if (x < 0 || y < 0 || x >= SCREEN_WIDTH || y >= SCREEN_HEIGHT) return;
  memcpy(target + (static_cast<size_t>(y) * SCREEN_WIDTH + x) * BPP, packed, BPP);
}

template <int BPP>
void frame(unsigned char *target, int x, int y, int w, int h, const uint8_t *colour) {
  if (w <= 0 || h <= 0) return;
  fill_area<BPP>(target, screen_intersection(x, y, w, 1), colour);
  fill_area<BPP>(target, screen_intersection(x, y + h - 1, w, 1), colour);
  unsigned char packed[4] = {0, 0, 0, 0};
  ops<BPP>().pack(packed, colour[0], colour[1], colour[2]);
  // The corners belong to the top and bottom rows, so the sides take the rows between: y 10 and h
  // 5 give rows 11 to 13. Limiting them to the screen saves looping over rows that plot would
  // reject.
  const int first = y + 1 > 0 ? y + 1 : 0, end = y + h - 1 < SCREEN_HEIGHT ? y + h - 1 : SCREEN_HEIGHT;
  for (int row = first; row < end; row++) {
    plot<BPP>(target, x, row, packed);
    plot<BPP>(target, x + w - 1, row, packed);
  }
}

int clamp(int v, int low, int high) { return v < low ? low : (v > high ? high : v); }

template <int BPP>
void line(unsigned char *target, int x0, int y0, int x1, int y1, const uint8_t *colour) {
  unsigned char packed[4] = {0, 0, 0, 0};
  ops<BPP>().pack(packed, colour[0], colour[1], colour[2]);
  // Ends outside the screen are moved to its edge, so such a line can change its slope instead of
  // being cut where it leaves.
  x0 = clamp(x0, 0, SCREEN_WIDTH - 1);
  x1 = clamp(x1, 0, SCREEN_WIDTH - 1);
  y0 = clamp(y0, 0, SCREEN_HEIGHT - 1);
  y1 = clamp(y1, 0, SCREEN_HEIGHT - 1);
  int dx = x1 - x0, dy = y1 - y0;
  int adx = abs(dx), ady = abs(dy);
  int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
  int x = x0, y = y0, error = 0;
  // Steps along the longer axis and moves on the shorter one when the summed error reaches the
  // longer distance. From (0, 0) to (6, 3) it plots (0, 0), (1, 0), (2, 1), (3, 1), (4, 2) and (5,
  // 2). The end point itself is not plotted, and equal ends draw nothing.
  if (adx > ady) {
    while (x != x1) {
      plot<BPP>(target, x, y, packed);
      x += sx;
      error += ady;
      while (error >= adx) {
        error -= adx;
        y += sy;
      }
    }
  } else {
    while (y != y1) {
      plot<BPP>(target, x, y, packed);
      y += sy;
      error += adx;
      while (error >= ady) {
        error -= ady;
        x += sx;
      }
    }
  }
}

// Per-depth routine tables.
struct KeyedRoutines {
  void (*draw)(unsigned char *target, const Image *image, int x, int y);
  void (*clipped)(unsigned char *target, const Image *image, int x, int y, Area clip);
  void (*effect)(unsigned char *target, const Image *image, int x, int y, uint32_t flags, const uint8_t *colour);
};
struct PrimitiveRoutines {
  void (*copy)(unsigned char *to, const unsigned char *from, Area a);
  void (*fill)(unsigned char *target, Area a, const uint8_t *colour);
  void (*dim)(unsigned char *target, Area a);
  void (*frame)(unsigned char *target, int x, int y, int w, int h, const uint8_t *colour);
  void (*line)(unsigned char *target, int x0, int y0, int x1, int y1, const uint8_t *colour);
};

constexpr KeyedRoutines KEYED_16 = {keyed<2>, keyed_clipped<2>, keyed_effect<2>};
constexpr KeyedRoutines KEYED_32 = {keyed<4>, keyed_clipped<4>, keyed_effect<4>};
constexpr PrimitiveRoutines PRIMITIVES_16 = {copy_area<2>, fill_area<2>, dim_area<2>, frame<2>, line<2>};
constexpr PrimitiveRoutines PRIMITIVES_32 = {copy_area<4>, fill_area<4>, dim_area<4>, frame<4>, line<4>};

// Both stay null until a depth is selected, and until then the draw functions below leave the
// frames untouched. They are chosen separately, by draw_select_keyed and draw_select_primitives.
const KeyedRoutines *keyed_routines = nullptr;
const PrimitiveRoutines *primitive_routines = nullptr;

// Records follow a one-byte kind in a packed buffer and so can start at an odd address; copying
// into a local avoids reading them through a misaligned pointer.
template <class T>
T read_record(const void *record) {
  T value;
  memcpy(&value, record, sizeof value);
  return value;
}

int execute_draw(const void *record) {
  DrawCommand c = read_record<DrawCommand>(record);
  coordinates_limit(c.x, c.y);
  // The guard has to pass before the dirty rectangle is added, because that reads the image's
  // size.
  if (image_guard(c.image, c.x, c.y)) {
    draw_image(c.image, c.x, c.y);
    dirty_rect_add(c.x, c.y, c.image->width, c.image->height);
  }
  return sizeof c;
}

int execute_restore(const void *record) {
  RectCommand c = read_record<RectCommand>(record);
  coordinates_limit(c.x, c.y, c.w, c.h);
  draw_restore(c.x, c.y, c.w, c.h);
  dirty_rect_add(c.x, c.y, c.w, c.h);
  return sizeof c;
}

int execute_draw_effect(const void *record) {
  EffectCommand c = read_record<EffectCommand>(record);
  coordinates_limit(c.x, c.y);
  if (image_guard(c.image, c.x, c.y)) {
    draw_image_effect(c.image, c.x, c.y, c.flags, c.colour);
    if (!(c.flags & EFFECT_NO_DIRTY)) dirty_rect_add(c.x, c.y, c.image->width, c.image->height);
  }
  return sizeof c;
}

int execute_draw_background(const void *record) {
  DrawCommand c = read_record<DrawCommand>(record);
  coordinates_limit(c.x, c.y);
  draw_image_background(c.image, c.x, c.y);
  return sizeof c;
}

int execute_dim(const void *record) {
  RectCommand c = read_record<RectCommand>(record);
  coordinates_limit(c.x, c.y, c.w, c.h);
  draw_dim(c.x, c.y, c.w, c.h, false);
  dirty_rect_add(c.x, c.y, c.w, c.h);
  return sizeof c;
}

int execute_dim_background(const void *record) {
  RectCommand c = read_record<RectCommand>(record);
  coordinates_limit(c.x, c.y, c.w, c.h);
  draw_dim(c.x, c.y, c.w, c.h, true);
  dirty_rect_add(c.x, c.y, c.w, c.h);
  return sizeof c;
}

int execute_fill(const void *record) {
  FillCommand c = read_record<FillCommand>(record);
  coordinates_limit(c.x, c.y, c.w, c.h);
  draw_fill(c.x, c.y, c.w, c.h, c.colour);
  if (c.mark_dirty) dirty_rect_add(c.x, c.y, c.w, c.h);
  return sizeof c;
}

int execute_save_rect(const void *record) {
  SaveCommand c = read_record<SaveCommand>(record);
  coordinates_limit(c.x, c.y, c.w, c.h);
  if (c.slot < 0 || c.slot > 1 || !video.screen_pixels) return sizeof c;
  SaveSlot &slot = save_slots[c.slot];
  int x = c.x, y = c.y, w = c.w, h = c.h;
  if (x < 0) { w += x; x = 0; }
  if (y < 0) { h += y; y = 0; }
  if (x + w > SCREEN_WIDTH) w = SCREEN_WIDTH - x;
  if (y + h > SCREEN_HEIGHT) h = SCREEN_HEIGHT - y;
  if (w <= 0 || h <= 0) {
    // Nothing visible to save: the slot is marked empty so that a later restore cannot bring back
    // older pixels, while its block is kept for reuse.
    slot.x = -1;
    return sizeof c;
  }
  const int bpp = video.bytes_per_pixel;
  unsigned char *pixels = static_cast<unsigned char *>(realloc(slot.pixels, static_cast<size_t>(w) * h * bpp));
  // A failed realloc leaves the old block allocated, so it is freed here before the slot is reset.
  if (!pixels) {
    error_log_out_of_memory();
    free(slot.pixels);
    slot = {nullptr, -1, 0, 0, 0};
    return sizeof c;
  }
  // Rows are stored without gaps, w * bpp bytes each, and the depth is not recorded: the pixels
  // must be put back at the depth they were saved with.
  slot = {pixels, x, y, w, h};
  for (int row = 0; row < h; row++)
    memcpy(pixels + static_cast<size_t>(row) * w * bpp,
           video.screen_pixels + (static_cast<size_t>(y + row) * SCREEN_WIDTH + x) * bpp, static_cast<size_t>(w) * bpp);
  return sizeof c;
}

int execute_restore_saved(const void *record) {
  SaveCommand c = read_record<SaveCommand>(record);
  coordinates_limit(c.x, c.y, c.w, c.h);
  if (c.slot < 0 || c.slot > 1 || !video.screen_pixels) return sizeof c;
  // Position and size come from the slot; of the command only the slot number counts. No clipping
  // is needed, as the save stored a rectangle already cut to the screen.
  const SaveSlot &slot = save_slots[c.slot];
  if (!slot.pixels || slot.x == -1) return sizeof c;
  const int bpp = video.bytes_per_pixel;
  for (int row = 0; row < slot.h; row++)
    memcpy(video.screen_pixels + (static_cast<size_t>(slot.y + row) * SCREEN_WIDTH + slot.x) * bpp,
           slot.pixels + static_cast<size_t>(row) * slot.w * bpp, static_cast<size_t>(slot.w) * bpp);
  return sizeof c;
}

int execute_grab_background(const void *record) {
  RectCommand c = read_record<RectCommand>(record);
  coordinates_limit(c.x, c.y, c.w, c.h);
  draw_grab(c.x, c.y, c.w, c.h);
  return sizeof c;
}

int execute_draw_clipped(const void *record) {
  ClippedCommand c = read_record<ClippedCommand>(record);
  coordinates_limit(c.x, c.y, c.clip_x, c.clip_y, c.clip_w, c.clip_h);
  draw_image_clipped(c.image, c.x, c.y, c.clip_x, c.clip_y, c.clip_w, c.clip_h);
  dirty_rect_add(c.clip_x, c.clip_y, c.clip_w, c.clip_h);
  return sizeof c;
}

int execute_frame(const void *record) {
  FillCommand c = read_record<FillCommand>(record);
  coordinates_limit(c.x, c.y, c.w, c.h);
  draw_frame(c.x, c.y, c.w, c.h, c.colour);
  // Four one-pixel strips instead of the whole rectangle, so that the inside is not reported as
  // changed.
  if (c.mark_dirty) {
    dirty_rect_add(c.x, c.y, c.w, 1);
    dirty_rect_add(c.x, c.y, 1, c.h);
    dirty_rect_add(c.x + c.w - 1, c.y, 1, c.h);
    dirty_rect_add(c.x, c.y + c.h - 1, c.w, 1);
  }
  return sizeof c;
}

int execute_line(const void *record) {
  LineCommand c = read_record<LineCommand>(record);
  coordinates_limit(c.x0, c.y0, c.x1, c.y1);
  draw_line(c.x0, c.y0, c.x1, c.y1, c.colour);
  if (c.mark_dirty)
    dirty_rect_add(c.x0 < c.x1 ? c.x0 : c.x1, c.y0 < c.y1 ? c.y0 : c.y1, abs(c.x1 - c.x0) + 1, abs(c.y1 - c.y0) + 1);
  return sizeof c;
}

// Indexed by the kind byte, so the positions have to keep to the command numbers. A null entry
// makes draw_execute_buffer log the kind and drop the rest of the buffer, until draw_set_executor
// fills it.
CommandExecutor executors[CMD_KIND_COUNT] = {
    execute_draw,            // 0
    execute_restore,         // 1
    execute_draw_effect,     // 2
    execute_draw_background, // 3
    execute_dim,             // 4
    nullptr,                 // 5
    execute_fill,            // 6
    execute_dim_background,  // 7
    nullptr,                 // 8
    nullptr,                 // 9
    execute_save_rect,       // 10
    execute_restore_saved,   // 11
    execute_grab_background, // 12
    execute_draw_clipped,    // 13
    nullptr,                 // 14
    execute_frame,           // 15
    nullptr,                 // 16
    nullptr,                 // 17
    nullptr,                 // 18
    nullptr,                 // 19
    execute_line,            // 20
    nullptr,                 // 21: the font installs its glyph executor
};

}  // namespace

int draw_select_primitives() {
  if (video.bits_per_pixel == 32) {
    primitive_routines = &PRIMITIVES_32;
  } else if (video.bits_per_pixel == 16) {
    primitive_routines = &PRIMITIVES_16;
  } else {
    error_log_write("Unsupported color depth: %i\n", video.bits_per_pixel);
    return -1;
  }
  return 1;
}

int draw_select_keyed(int bits_per_pixel) {
  if (bits_per_pixel == 32) {
    keyed_routines = &KEYED_32;
  } else if (bits_per_pixel == 16) {
    keyed_routines = &KEYED_16;
  } else {
    return -1;
  }
  return 1;
}

// Turns the run list into a flat span list sorted by length class: one pass counts each class, a
// second puts the spans in place. Offsets are in bytes at the given depth, so a change of depth or
// runs calls for a new build. On failure spans stays null and keyed falls back to the run walk.
void draw_build_spans(Image *image, int bytes_per_pixel) {
  free(image->spans);
  image->spans = nullptr;
  memset(image->span_ends, 0, sizeof image->span_ends);
  if (!image->runs || image->width > SCREEN_WIDTH || image->height > SCREEN_HEIGHT) return;
  int32_t starts[SPAN_CLASSES] = {};
  for_each_opaque_run(image, bytes_per_pixel, [&](int, long, int32_t bytes) { starts[span_class(bytes)]++; });
  int32_t total = 0;
  // Turns the counts into the index where each class starts: counts of 2, 0 and 3 become 0, 2 and
  // 2.
  for (int32_t &start : starts) {
    const int32_t count = start;
    start = total;
    total += count;
  }
  // At least one element is allocated, so that a picture without opaque pixels still gets a
  // non-null list and keyed can take its short path.
  ImageSpan *spans = static_cast<ImageSpan *>(malloc(sizeof(ImageSpan) * (total ? total : 1)));
  if (!spans) {
    error_log_out_of_memory();
    return;
  }
  const long source_stride = static_cast<long>(image->width) * bytes_per_pixel;
  const long target_stride = static_cast<long>(SCREEN_WIDTH) * bytes_per_pixel;
  for_each_opaque_run(image, bytes_per_pixel, [&](int row, long offset, int32_t bytes) {
    spans[starts[span_class(bytes)]++] = {static_cast<int32_t>(row * target_stride + offset),
                                          static_cast<int32_t>(row * source_stride + offset), bytes};
  });
  image->spans = spans;
  // Placing the spans has moved each start to the end of its class: 0, 2 and 2 from the example
  // are now 2, 2 and 5.
  for (int c = 0; c < SPAN_CLASSES; c++) image->span_ends[c] = starts[c];
}

void draw_set_executor(int kind, CommandExecutor executor) {
  if (kind >= 0 && kind < CMD_KIND_COUNT) executors[kind] = executor;
}

void draw_execute_buffer(const unsigned char *bytes, int used) {
  int offset = 0;
  while (offset < used) {
    int kind = bytes[offset];
    CommandExecutor executor = kind < CMD_KIND_COUNT ? executors[kind] : nullptr;
    int size = record_size(kind);
    // The walk has to stop at an unknown kind, because without its size the next record cannot be
    // found, and at a record that would run past used, before its executor reads it.
    if (!executor || size < 0 || offset + 1 + size > used) {
      error_log_write("Unknown drawing command %i\n", kind);
      return;
    }
    executor(bytes + offset + 1);
    offset += 1 + size;
  }
}

// The accepted kinds give the same pixels when run again, since they overwrite from sources that
// the buffer leaves alone. A dim would halve again, and a grab or a background draw would change
// what the restores copy from. An empty buffer counts as repeatable.
bool draw_buffer_repeatable(const unsigned char *bytes, int used) {
  int offset = 0;
  while (offset < used) {
    const int kind = bytes[offset];
    const int size = record_size(kind);
    if (size < 0 || offset + 1 + size > used) return false;
    switch (kind) {
      case CMD_DRAW:
      case CMD_RESTORE:
      case CMD_DRAW_CLIPPED:
      case CMD_FILL:
      case CMD_FRAME:
      case CMD_LINE:
        break;
      case CMD_GLYPH:
        if (read_record<GlyphCommand>(bytes + offset + 1).to_background) return false;
        break;
      default:
        return false;
    }
    offset += 1 + size;
  }
  return true;
}

void draw_image(const Image *image, int x, int y) {
  coordinates_limit(x, y);
  if (keyed_routines && video.screen_pixels && image_guard(image, x, y))
    keyed_routines->draw(video.screen_pixels, image, x, y);
}

void draw_image_background(const Image *image, int x, int y) {
  coordinates_limit(x, y);
  if (keyed_routines && video.background_frame && image_guard(image, x, y))
    keyed_routines->draw(video.background_frame, image, x, y);
}

void draw_image_clipped(const Image *image, int x, int y, int clip_x, int clip_y, int clip_w, int clip_h) {
  coordinates_limit(x, y, clip_x, clip_y, clip_w, clip_h);
  if (!keyed_routines || !video.screen_pixels || !image_guard(image, x, y)) return;
  if (clip_x < 0) clip_x = 0;
  if (clip_y < 0) clip_y = 0;
  if (clip_x + clip_w > SCREEN_WIDTH) clip_w = SCREEN_WIDTH - clip_x;
  if (clip_y + clip_h > SCREEN_HEIGHT) clip_h = SCREEN_HEIGHT - clip_y;
  keyed_routines->clipped(video.screen_pixels, image, x, y, Area{clip_x, clip_y, clip_x + clip_w, clip_y + clip_h});
}

void draw_image_effect(const Image *image, int x, int y, uint32_t flags, const uint8_t *colour) {
  coordinates_limit(x, y);
  if (keyed_routines && video.screen_pixels && image_guard(image, x, y))
    keyed_routines->effect(video.screen_pixels, image, x, y, flags, colour);
}

void draw_restore(int x, int y, int w, int h) {
  coordinates_limit(x, y, w, h);
  if (!primitive_routines || !video.screen_pixels || !video.background_frame) return;
  // A negative corner moves to 0 and keeps its size, as producers rely on.
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  primitive_routines->copy(video.screen_pixels, video.background_frame, screen_intersection(x, y, w, h));
}

void draw_grab(int x, int y, int w, int h) {
  coordinates_limit(x, y, w, h);
  if (!primitive_routines || !video.screen_pixels || !video.background_frame) return;
  // Here a negative corner is cut off, not moved as in draw_restore: x -10 and w 30 grab columns 0
  // to 19, where a restore copies 0 to 29.
  primitive_routines->copy(video.background_frame, video.screen_pixels, screen_intersection(x, y, w, h));
}

void draw_fill(int x, int y, int w, int h, const uint8_t *colour) {
  coordinates_limit(x, y, w, h);
  if (primitive_routines && video.screen_pixels)
    primitive_routines->fill(video.screen_pixels, screen_intersection(x, y, w, h), colour);
}

// Dimming halves what is there, so two calls over the same area leave about a quarter of the
// brightness.
void draw_dim(int x, int y, int w, int h, bool background) {
  coordinates_limit(x, y, w, h);
  unsigned char *target = background ? video.background_frame : video.screen_pixels;
  if (primitive_routines && target) primitive_routines->dim(target, screen_intersection(x, y, w, h));
}

void draw_frame(int x, int y, int w, int h, const uint8_t *colour) {
  coordinates_limit(x, y, w, h);
  if (primitive_routines && video.screen_pixels) primitive_routines->frame(video.screen_pixels, x, y, w, h, colour);
}

void draw_line(int x0, int y0, int x1, int y1, const uint8_t *colour) {
  coordinates_limit(x0, y0, x1, y1);
  if (primitive_routines && video.screen_pixels) primitive_routines->line(video.screen_pixels, x0, y0, x1, y1, colour);
}

void draw_free_save_slots() {
  for (SaveSlot &slot : save_slots) {
    // Resetting the slot along with freeing its block makes a later restore do nothing and a later
    // save allocate anew.
    free(slot.pixels);
    slot = {nullptr, -1, 0, 0, 0};
  }
}
