// Command buffers and the dirty-rectangle list.
#include "game/display/render_queue.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>

#include "game/base/error_log.h"
#include "game/display/draw.h"
#include "game/display/video.h"

// Queues drawing commands as a byte stream of kind byte plus record in two growing buffers, and
// collects the screen areas those commands touch so that a small part of the frame goes to the
// window. A command goes either to the current buffer, which also wakes the waiting renderer, or
// silently to the other one. Dirty areas are clipped and merged as they are added; a flush then
// trims them against a copy of what was last sent, joins near neighbours, presents the result and
// empties the list. The copy stays useful only while it matches the window, so code that shows the
// whole frame by another route has to report it.
RenderQueue render_queue = {{{nullptr, 0, 0}, {nullptr, 0, 0}}, {0}, {0}, {1}};
DirtyList dirty_list = {nullptr, 0, 0};

namespace {

// What the window shows: the frame's pixels as last sent (black until
// dirty_rects_window_shows_frame says otherwise, like a new window).
struct ShownFrame {
  unsigned char *pixels;
  size_t bytes;
};
ShownFrame shown = {nullptr, 0};

// Two areas are sent as one when their union holds at most this many pixels
// more than both together: one request for both costs less than the extra
// pixels it carries.
constexpr long JOIN_SLACK_PIXELS = 64 * 64;

// Record sizes of the reserved kinds, which nothing queues (kept so that
// every kind number has a length).
constexpr int RESERVED_4 = 4, RESERVED_16 = 16, RESERVED_20 = 20, RESERVED_24 = 24, RESERVED_28 = 28;

// Indexed by kind number, so the entries must stay in enum order. A length of 0 (kinds 16 and 17)
// is valid and means the kind byte stands alone.
constexpr int RECORD_SIZES[CMD_KIND_COUNT] = {
    sizeof(DrawCommand),     // 0 CMD_DRAW
    sizeof(RectCommand),     // 1 CMD_RESTORE
    sizeof(EffectCommand),   // 2 CMD_DRAW_EFFECT
    sizeof(DrawCommand),     // 3 CMD_DRAW_BACKGROUND
    sizeof(RectCommand),     // 4 CMD_DIM
    RESERVED_4,              // 5
    sizeof(FillCommand),     // 6 CMD_FILL
    sizeof(RectCommand),     // 7 CMD_DIM_BACKGROUND
    RESERVED_24,             // 8
    RESERVED_16,             // 9
    sizeof(SaveCommand),     // 10 CMD_SAVE_RECT
    sizeof(SaveCommand),     // 11 CMD_RESTORE_SAVED
    sizeof(RectCommand),     // 12 CMD_GRAB_BACKGROUND
    sizeof(ClippedCommand),  // 13 CMD_DRAW_CLIPPED
    RESERVED_28,             // 14
    sizeof(FillCommand),     // 15 CMD_FRAME
    0,                       // 16
    0,                       // 17
    RESERVED_16,             // 18
    RESERVED_20,             // 19
    sizeof(LineCommand),     // 20 CMD_LINE
    sizeof(GlyphCommand),    // 21 CMD_GLYPH
};

// The classic record lengths count 4 bytes per image pointer; here a pointer
// takes its own size and the record is padded to the pointer's alignment.
constexpr int with_pointers(int classic, int pointers) {
  // With 8-byte pointers, with_pointers(40, 1) gives 40 + 4 = 44, rounded up to 48; with 4-byte
  // pointers it stays 40.
  int size = classic + pointers * (static_cast<int>(sizeof(void *)) - 4);
  int align = pointers ? static_cast<int>(alignof(void *)) : 4;
  return (size + align - 1) / align * align;
}
static_assert(sizeof(DrawCommand) == with_pointers(12, 1), "CMD_DRAW record");
static_assert(sizeof(RectCommand) == 16, "CMD_RESTORE record");
static_assert(sizeof(EffectCommand) == with_pointers(40, 1), "CMD_DRAW_EFFECT record");
static_assert(sizeof(FillCommand) == 24, "CMD_FILL record");
static_assert(sizeof(SaveCommand) == 20, "CMD_SAVE_RECT record");
static_assert(sizeof(ClippedCommand) == with_pointers(28, 1), "CMD_DRAW_CLIPPED record");
static_assert(sizeof(LineCommand) == 24, "CMD_LINE record");
static_assert(sizeof(GlyphCommand) == 28, "CMD_GLYPH record");

// Writes the kind byte and then the record directly behind it, which leaves records unaligned. A
// kind out of range is dropped without a message, and when memory runs out the command is dropped
// while those already queued stay intact.
void append(CommandBuffer *buffer, int kind, const void *record) {
  int n = record_size(kind);
  if (n < 0) return;
  int capacity = buffer->capacity;
  while (buffer->used + n + 1 >= capacity) capacity += COMMAND_BUFFER_STEP;
  if (capacity != buffer->capacity) {
    // The result goes into a separate pointer because a failed realloc leaves the old block valid
    // and still owned by the buffer.
    unsigned char *grown = static_cast<unsigned char *>(realloc(buffer->bytes, capacity));
    if (!grown) {
      error_log_out_of_memory();
      return;
    }
    buffer->bytes = grown;
    buffer->capacity = capacity;
  }
  buffer->bytes[buffer->used] = static_cast<unsigned char>(kind);
  if (n > 0) memcpy(buffer->bytes + buffer->used + 1, record, n);
  buffer->used += n + 1;
}

}  // namespace

// Returns -1 for an unknown kind. Callers have to test for a negative value, since 0 is a real
// length.
int record_size(int kind) {
  if (kind < 0 || kind >= CMD_KIND_COUNT) return -1;
  return RECORD_SIZES[kind];
}

void render_queue_add(int kind, const void *record) {
  // The record is appended before the pending flag is raised, so the flag does not announce a
  // command that is still being written.
  append(&render_queue.buffers[render_queue.current.load()], kind, record);
  render_queue_mark_pending();
}

void render_queue_mark_pending() {
  // The exchange makes only the change from 0 to 1 send a signal; further commands queued while
  // the flag is still set cost no extra wake-up. Without a condition variable the flag is set all
  // the same.
  if (render_queue.render_pending.exchange(1) == 0 && video.frame_ready) SDL_CondSignal(video.frame_ready);
}

void render_queue_add_next(int kind, const void *record) {
  // Goes into the buffer that is not current and leaves the pending flag alone, so this command by
  // itself wakes nobody.
  append(&render_queue.buffers[1 - render_queue.current.load()], kind, record);
}

void render_queue_reset() {
  for (CommandBuffer &buffer : render_queue.buffers) {
    free(buffer.bytes);
    // Null pointers with zero capacity let the next append allocate afresh, because realloc of
    // null acts as malloc.
    buffer = {nullptr, 0, 0};
  }
  render_queue.current.store(0);
  render_queue.render_pending.store(0);
  render_queue.render_idle.store(1);
}

void dirty_rect_add(int x, int y, int w, int h) {
  coordinates_limit(x, y, w, h);
  // A negative size describes no area; letting it through would wrap the
  // unsigned SDL size into a huge update.
  if (w < 0 || h < 0) return;
  if (x >= SCREEN_WIDTH || y >= SCREEN_HEIGHT || x + w < 0 || y + h < 0) return;
  int right = x + w - 1, bottom = y + h - 1;
  // Cutting off the left part shortens the width by the same amount: x = -10, w = 30 becomes x =
  // 0, w = 20.
  if (x < 0) { w = x + w; x = 0; }
  if (y < 0) { h = y + h; y = 0; }
  if (right >= SCREEN_WIDTH) { w = SCREEN_WIDTH - x; right = SCREEN_WIDTH - 1; }
  if (bottom >= SCREEN_HEIGHT) { h = SCREEN_HEIGHT - y; bottom = SCREEN_HEIGHT - 1; }
  right = x + w - 1;
  bottom = y + h - 1;

  bool merged = false;
  for (int i = 0; i < dirty_list.count;) {
    DirtyRect &e = dirty_list.rects[i];
    int ex = e.x, ey = e.y, ew = e.w, eh = e.h;
    int eright = ex + ew - 1, ebottom = ey + eh - 1;
    bool overlaps = ex <= right && ey <= bottom && eright >= x && ebottom >= y;
    if (!overlaps) {
      i++;
      continue;
    }
    // Leaving here loses nothing: entries removed earlier in this loop lay inside the new area,
    // which itself lies inside this entry.
    if (ex <= x && eright >= right && ey <= y && ebottom >= bottom) return;
    if (x <= ex && right >= eright && y <= ey && bottom >= ebottom) {
      // The last entry fills the gap, and i stays put so that the moved entry is tested too.
      dirty_list.rects[i] = dirty_list.rects[dirty_list.count - 1];
      dirty_list.count--;
      continue;
    }
    // Nearly equal areas, such as a sprite that moved a few pixels, become their union: 50 x 20 at
    // (100, 100) and at (104, 98) give 54 x 22 at (100, 98). The enlarged area is then compared
    // with the remaining entries.
    if (abs(x - ex) <= 10 && abs(y - ey) <= 10 && abs(w - ew) <= 10 && abs(h - eh) <= 10) {
      int ux = x < ex ? x : ex, uy = y < ey ? y : ey;
      int uright = right > eright ? right : eright, ubottom = bottom > ebottom ? bottom : ebottom;
      x = ux;
      y = uy;
      w = uright - ux + 1;
      h = ubottom - uy + 1;
      right = uright;
      bottom = ubottom;
      e = {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(w), static_cast<uint16_t>(h)};
      merged = true;
    }
    i++;
  }
  if (merged) return;
  // Capacity grows by one entry at a time and survives a flush, so later frames reuse the memory.
  if (dirty_list.count == dirty_list.capacity) {
    DirtyRect *grown = static_cast<DirtyRect *>(realloc(dirty_list.rects, (dirty_list.capacity + 1) * sizeof(DirtyRect)));
    if (!grown) {
      error_log_out_of_memory();
      return;
    }
    dirty_list.rects = grown;
    dirty_list.capacity++;
  }
  dirty_list.rects[dirty_list.count++] = {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(w),
                                          static_cast<uint16_t>(h)};
}

void dirty_rects_flush() {
  if (video.screen_surface && dirty_list.count > 0) {
    // Trimming comes before joining because it shrinks or removes areas, which changes which
    // unions are worth sending. The list may be empty by the time it is presented.
    dirty_rects_keep_changed();
    dirty_rects_join_close();
    video_present(dirty_list.rects, dirty_list.count);
  }
  // Runs even without a screen surface, so areas gathered then are discarded.
  dirty_list.count = 0;
}

// Trims unchanged rows from the top and bottom of each area and drops areas that did not change at
// all. Columns are not trimmed. If rows 105 to 107 are the changed ones in an area of y = 100, h =
// 20, it becomes y = 105, h = 3.
void dirty_rects_keep_changed() {
  const size_t bytes = static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT * video.bytes_per_pixel;
  if (!video.screen_pixels || bytes == 0) return;
  if (shown.bytes != bytes) {
    unsigned char *copy = static_cast<unsigned char *>(realloc(shown.pixels, bytes));
    if (!copy) return;  // without the copy every listed area is sent
    memset(copy, 0, bytes);
    shown = {copy, bytes};
  }
  const int shift = video.pixel_shift;
  for (int i = 0; i < dirty_list.count;) {
    DirtyRect &e = dirty_list.rects[i];
    const size_t row_bytes = static_cast<size_t>(e.w) << shift;
    auto at = [&](int row) { return (static_cast<size_t>(row) * SCREEN_WIDTH + e.x) << shift; };
    int first = e.y, last = e.y + e.h - 1;
    while (first <= last && memcmp(video.screen_pixels + at(first), shown.pixels + at(first), row_bytes) == 0) first++;
    while (last > first && memcmp(video.screen_pixels + at(last), shown.pixels + at(last), row_bytes) == 0) last--;
    // The upward scan stops at first, a row known to differ, so this holds only when the whole
    // area matched.
    if (first > last) {
      e = dirty_list.rects[--dirty_list.count];
      continue;
    }
    // Recording the rows now also lets a later overlapping entry in the same list find them
    // unchanged.
    for (int row = first; row <= last; row++) memcpy(shown.pixels + at(row), video.screen_pixels + at(row), row_bytes);
    e.y = static_cast<int16_t>(first);
    e.h = static_cast<uint16_t>(last - first + 1);
    i++;
  }
}

void dirty_rects_join_close() {
  auto area = [](long w, long h) { return w * h; };
  // Starts over after each join, since the larger area may now be close to one that was passed
  // before. Each join removes an entry, so the loop ends.
  for (bool joined = true; joined;) {
    joined = false;
    for (int i = 0; i < dirty_list.count && !joined; i++)
      for (int j = i + 1; j < dirty_list.count && !joined; j++) {
        DirtyRect &a = dirty_list.rects[i];
        const DirtyRect &b = dirty_list.rects[j];
        const int left = a.x < b.x ? a.x : b.x, top = a.y < b.y ? a.y : b.y;
        const int right = a.x + a.w > b.x + b.w ? a.x + a.w : b.x + b.w;
        const int bottom = a.y + a.h > b.y + b.h ? a.y + a.h : b.y + b.h;
        // Two 32 x 32 areas at x = 0 and x = 100 on the same rows have a union of 4224 pixels,
        // below 2048 + 4096, and are joined; at x = 200 the union is 7424 and they stay apart.
        if (area(right - left, bottom - top) > area(a.w, a.h) + area(b.w, b.h) + JOIN_SLACK_PIXELS) continue;
        a = {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<uint16_t>(right - left),
             static_cast<uint16_t>(bottom - top)};
        dirty_list.rects[j] = dirty_list.rects[--dirty_list.count];
        joined = true;
      }
  }
}

// Takes the entire current frame as what the window shows, so later flushes send only differences
// from it.
void dirty_rects_window_shows_frame() {
  const size_t bytes = static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT * video.bytes_per_pixel;
  if (!video.screen_pixels || bytes == 0) return;
  if (shown.bytes != bytes) {
    unsigned char *copy = static_cast<unsigned char *>(realloc(shown.pixels, bytes));
    if (!copy) {
      // The old copy no longer describes the window, so it is discarded; the next trim then starts
      // from a black one.
      free(shown.pixels);
      shown = {nullptr, 0};
      return;
    }
    shown = {copy, bytes};
  }
  memcpy(shown.pixels, video.screen_pixels, bytes);
}

void dirty_rects_free() {
  free(dirty_list.rects);
  dirty_list = {nullptr, 0, 0};
  free(shown.pixels);
  shown = {nullptr, 0};
}
