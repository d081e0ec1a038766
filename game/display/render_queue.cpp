// Command buffers and the dirty-rectangle list.
#include "game/display/render_queue.h"

#include <cstdlib>
#include <cstring>

#include "game/base/error_log.h"
#include "game/display/draw.h"
#include "game/display/video.h"

RenderQueue render_queue = {{{nullptr, 0, 0}, {nullptr, 0, 0}}, {0}, {0}, {1}};
DirtyList dirty_list = {nullptr, 0, 0};

namespace {

// Record sizes of the reserved kinds, which nothing queues (kept so that
// every kind number has a length).
constexpr int RESERVED_4 = 4, RESERVED_16 = 16, RESERVED_20 = 20, RESERVED_24 = 24, RESERVED_28 = 28;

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

void append(CommandBuffer *buffer, int kind, const void *record) {
  int n = record_size(kind);
  if (n < 0) return;
  int capacity = buffer->capacity;
  while (buffer->used + n + 1 >= capacity) capacity += COMMAND_BUFFER_STEP;
  if (capacity != buffer->capacity) {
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

int record_size(int kind) {
  if (kind < 0 || kind >= CMD_KIND_COUNT) return -1;
  return RECORD_SIZES[kind];
}

void render_queue_add(int kind, const void *record) {
  append(&render_queue.buffers[render_queue.current.load()], kind, record);
  render_queue.render_pending.store(1);
}

void render_queue_add_next(int kind, const void *record) {
  append(&render_queue.buffers[1 - render_queue.current.load()], kind, record);
}

void render_queue_reset() {
  for (CommandBuffer &buffer : render_queue.buffers) {
    free(buffer.bytes);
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
    if (ex <= x && eright >= right && ey <= y && ebottom >= bottom) return;
    if (x <= ex && right >= eright && y <= ey && bottom >= ebottom) {
      dirty_list.rects[i] = dirty_list.rects[dirty_list.count - 1];
      dirty_list.count--;
      continue;
    }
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
  video_present(dirty_list.rects, dirty_list.count);
  dirty_list.count = 0;
}

void dirty_rects_free() {
  free(dirty_list.rects);
  dirty_list = {nullptr, 0, 0};
}
