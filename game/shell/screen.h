// The screen manager: one screen is current at a time; each is a row of eight
// handlers in a table indexed by the screen's id. The manager loads every
// screen once at start-up, runs the current screen's handlers from the main
// loop's steps, switches screens only in the switch step, and unloads every
// screen at exit. Screens ask for another screen with screen_request.
// Main thread only; only the draw step runs under frame_mutex.
#pragma once

enum ScreenId {
  SCREEN_NONE = -1,
  SCREEN_PLAY = 0,
  SCREEN_TITLE = 1,
  SCREEN_STUDY = 2,
  SCREEN_DIALOG = 3,
  SCREEN_SCORE = 4,
  SCREEN_CREDITS = 5,
  SCREEN_SPLASH = 6,
  SCREEN_COUNT = 7,
};

// One row of the screen table. An empty (null) slot is skipped.
struct Screen {
  int (*load)();     // once at start-up; negative for failure
  void (*unload)();  // once at exit, also when load never ran
  void (*input)();   // every tick while current, after the input poll
  void (*draw)();    // draw step while current and the render thread is idle: queue only
  void (*tick)();    // every tick while current, first
  void (*post)();    // every tick while current, in the switch step
  void (*enter)();   // each time the screen becomes current
  void (*leave)();   // each time it stops being current
};

// The per-tick services of other modules that the steps call, in the order
// the steps need them. An empty slot is skipped.
struct ScreenServices {
  void (*input_poll)();     // input step, before the screen's input handler
  void (*captions_step)();  // input step, after it
  void (*overlays_draw)();  // draw step, after the screen's draw handler
  void (*captions_stop)();  // switch step, before the old screen's leave
  void (*sound_update)();   // switch step, last, every tick
};

// Installs the table (SCREEN_COUNT rows, kept by address) and the services
// (kept by address; none for no services). Resets the manager: no current or
// requested screen, no redraw pending.
void screens_set_table(const Screen *table, const ScreenServices *services);

// Loads screens 0 to 6 in id order; the first negative result returns -1 and
// leaves later screens unloaded. Otherwise requests and enters the splash
// screen and returns 1.
int screens_load_all();
// Unloads screens 0 to 6 in id order.
void screens_unload_all();
// Records the id as the screen to switch to in this tick's switch step; the
// last request of a tick wins. An id outside the table or of a row without
// handlers is never entered and leaves an earlier request standing. Returns the id.
int screen_request(int id);
// The next draw step restores the whole screen from the background first.
void screen_force_redraw();
int screen_current();
int screen_requested();
bool screen_redraw_pending();

// The four per-tick steps, in this order.
void screen_tick_step();
void screen_input_step();
// Takes frame_mutex; if the render thread is idle, queues the full restore
// when a redraw is pending, the screen's drawing and the overlays.
void screen_draw_step();
void screen_switch_step();
