// The screen manager.
#include "game/shell/screen.h"

#include <SDL.h>

#include "game/display/draw.h"
#include "game/display/render_queue.h"
#include "game/display/video.h"

namespace {

// Runs one screen at a time from a table of handlers, with all functions sharing the one manager
// record. screens_set_table has to come before the input, draw and switch steps, which read the
// services pointer it fills. A request only stores an id; the switch step compares it with the
// current one and makes the change, so the tick, input and draw steps of one tick serve the same
// screen.
struct ScreenManager {
  const Screen *table;
  const ScreenServices *services;
  int current;
  int requested;
  bool redraw;
  // The current screen's per-tick handlers, copied when it is entered.
  void (*input)();
  void (*draw)();
  void (*tick)();
  void (*post)();
};

ScreenManager manager = {nullptr, nullptr, SCREEN_NONE, SCREEN_NONE, false, nullptr, nullptr, nullptr, nullptr};

const ScreenServices NO_SERVICES = {nullptr, nullptr, nullptr, nullptr, nullptr};

void call(void (*handler)()) {
  if (handler) handler();
}

// Whether the row of this id has any handler: a screen whose row is empty is
// never entered.
bool row_has_handlers(int id) {
  // The range test comes before the table is indexed; SCREEN_NONE (-1) fails it and so can't be
  // requested.
  if (!manager.table || id < 0 || id >= SCREEN_COUNT) return false;
  const Screen &row = manager.table[id];
  return row.load || row.unload || row.input || row.draw || row.tick || row.post || row.enter || row.leave;
}

void screen_enter(int id) {
  const Screen &row = manager.table[id];
  manager.input = row.input;
  manager.draw = row.draw;
  manager.tick = row.tick;
  manager.post = row.post;
  call(row.enter);
  manager.redraw = true;
}

}  // namespace

void screens_set_table(const Screen *table, const ScreenServices *services) {
  // Missing services become a record of empty slots, so the steps need not test the pointer.
  manager = {table, services ? services : &NO_SERVICES, SCREEN_NONE, SCREEN_NONE, false,
             nullptr, nullptr, nullptr, nullptr};
}

int screens_load_all() {
  if (!manager.table) return -1;
  for (int id = 0; id < SCREEN_COUNT; id++) {
    if (manager.table[id].load && manager.table[id].load() < 0) return -1;
  }
  // Requested before enter runs, so that a request made inside the splash's enter is kept and
  // served by the first switch step.
  screen_request(SCREEN_SPLASH);
  screen_enter(SCREEN_SPLASH);
  manager.current = SCREEN_SPLASH;
  return 1;
}

void screens_unload_all() {
  if (!manager.table) return;
  // Runs for each row whether or not its load ran, so an unload handler must cope with a screen
  // that was never loaded.
  for (int id = 0; id < SCREEN_COUNT; id++) call(manager.table[id].unload);
}

int screen_request(int id) {
  if (row_has_handlers(id)) manager.requested = id;
  return id;
}

void screen_force_redraw() { manager.redraw = true; }
int screen_current() { return manager.current; }
int screen_requested() { return manager.requested; }
bool screen_redraw_pending() { return manager.redraw; }

void screen_tick_step() { call(manager.tick); }

void screen_input_step() {
  call(manager.services->input_poll);
  call(manager.input);
  call(manager.services->captions_step);
}

void screen_draw_step() {
  SDL_mutexP(video.frame_mutex);
  // While the render thread is busy nothing is queued and redraw stays set, so the full restore
  // waits for a later draw step.
  if (render_queue.render_idle.load() == 1) {
    if (manager.redraw) {
      RectCommand full = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
      render_queue_add(CMD_RESTORE, &full);
      manager.redraw = false;
    }
    call(manager.draw);
    call(manager.services->overlays_draw);
  }
  SDL_mutexV(video.frame_mutex);
}

void screen_switch_step() {
  call(manager.post);
  // Read after post, so a request made there is served in this tick. The local copy fixes the
  // target: a request from leave or enter stays in the manager and is served in the next tick.
  int requested = manager.requested;
  if (requested != manager.current) {
    call(manager.services->captions_stop);
    if (manager.current >= 0) call(manager.table[manager.current].leave);
    manager.current = requested;
    screen_enter(requested);
  }
  call(manager.services->sound_update);
}
