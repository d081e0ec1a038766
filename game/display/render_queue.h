// The frame's command queue and the dirty-rectangle list.
//
// The main thread describes each frame as drawing commands (draw.h) appended
// to one of two command buffers; the render thread (render_thread.h) takes the
// finished buffer and executes it. A command is one kind byte followed at once
// by its record (no alignment), so executors copy their record out before
// reading it. Every command that changes the visible screen records the area
// in the dirty-rectangle list, which the render thread sends to the window.
#pragma once
#include <atomic>
#include <cstdint>

// The SDL rectangle layout.
struct DirtyRect {
  int16_t x, y;
  uint16_t w, h;
};
static_assert(sizeof(DirtyRect) == 8, "SDL_Rect layout");

struct DirtyList {
  DirtyRect *rects;  // every entry lies inside the screen
  int count;
  int capacity;      // grows by one entry when full, never shrinks
};

struct CommandBuffer {
  unsigned char *bytes;
  int used;      // bytes of commands
  int capacity;  // grows in 16384-byte steps, never shrinks
};

constexpr int COMMAND_BUFFER_STEP = 0x4000;

struct RenderQueue {
  CommandBuffer buffers[2];
  std::atomic<int> current;         // the buffer receiving the frame being built
  std::atomic<int> render_pending;  // the current buffer holds commands not yet taken
  std::atomic<int> render_idle;     // the render thread has presented what it took
};

extern RenderQueue render_queue;
extern DirtyList dirty_list;

// Main thread, inside the draw step, holding frame_mutex. Appends the command
// (record_size(kind) bytes read from record) to the current buffer and marks
// it pending; on allocation failure logs "Out of memory\n" and drops it.
void render_queue_add(int kind, const void *record);
// Holding frame_mutex: sets render_pending and, on its first setting, wakes
// the render thread waiting on frame_ready.
void render_queue_mark_pending();
// The same on the other buffer, i.e. at the start of the following frame;
// render_pending is left alone.
void render_queue_add_next(int kind, const void *record);
// Empties both buffers and frees their memory; resets the flags (idle, nothing
// pending, buffer 0 current). Only while no render thread runs.
void render_queue_reset();

// Coordinates and sizes beyond this magnitude count as this magnitude, so the
// clipping arithmetic on any record can never overflow; nothing drawn on an
// 800 x 600 screen comes near it.
constexpr int COORDINATE_LIMIT = 1 << 20;
inline int coordinate_limit(int v) { return v < -COORDINATE_LIMIT ? -COORDINATE_LIMIT : (v > COORDINATE_LIMIT ? COORDINATE_LIMIT : v); }
template <class... T>
inline void coordinates_limit(T &...v) {
  ((v = coordinate_limit(v)), ...);
}

// Record bytes of a command kind (0 .. CMD_KIND_COUNT - 1), -1 for another value.
int record_size(int kind);

// Holder of screen_mutex (the render thread, or the main thread between
// render_pause and render_resume). Clips the area to the screen and merges it
// into the list: an area inside an entry adds nothing, entries inside the area
// are dropped, and a near-duplicate (overlapping, corners and sizes within 10
// pixels) grows the entry to the union instead of adding a second one.
void dirty_rect_add(int x, int y, int w, int h);
// Shows the listed areas of the frame on the screen (video_present) and
// empties the list: only their rows whose pixels differ from what the window
// shows, with close areas joined (dirty_rects_keep_changed, dirty_rects_join_close).
void dirty_rects_flush();
// Drops the listed areas whose pixels equal what was last sent, trims the
// others to their first and last changed rows and records them as sent.
void dirty_rects_keep_changed();
// Replaces two listed areas by their union wherever that adds few pixels,
// so many small updates reach the window as few requests.
void dirty_rects_join_close();
// A video mode was set and the whole frame shown on it: from then on an area
// counts as changed where it differs from the frame as it is now.
void dirty_rects_window_shows_frame();
// Frees the list's memory and the copy of what the window shows.
void dirty_rects_free();
