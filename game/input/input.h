// Keyboard and mouse as per-tick snapshots. The game never handles input
// events one by one: once per tick input_poll keeps the previous snapshot and
// takes a new one, so every handler can ask both "is it held now" and "was it
// pressed in this tick" (a press edge, true in exactly one tick per press).
// Keys are SDL 1.2 key codes (SDLK_*), mouse buttons SDL's numbers (1 left,
// 2 middle, 3 right). The module also holds the name-entry key character
// table and watches for the hidden key sequence that toggles developer mode.
// Main thread only.
#pragma once

// Where snapshots come from. The game reads SDL's key and mouse state; tests
// install a device of their own to set held keys, buttons and the position
// tick by tick. Every function must be set.
struct InputDevice {
  // Brings the device's state up to date. SDL's device pumps its events (they stay
  // in SDL's queue) holding the video's screen_mutex when there is one, since
  // the render thread talks to the X server too; so input_poll must never run
  // while frame_mutex is held.
  void (*pump)();
  // The key state array, one byte per key code, non-zero while held; its
  // length goes to *count. The array is read only until the next call.
  const unsigned char *(*keys)(int *count);
  // The held buttons as a mask (bit b - 1 for button b); the position in
  // window pixels goes to *x and *y.
  unsigned (*mouse)(int *x, int *y);
};

// Installs the device that snapshots are read from (from the next
// input_init or input_poll on); none restores SDL's.
// The device must outlive the module's use of it.
void input_set_device(const InputDevice *device);

// Start-up step: pumps once, takes the key state array and its length, keeps a
// copy as the previous states and builds the key character table. 1, or -1
// after " - Out of memory" in the log. Called again, it starts over.
int input_init();
// Releases the snapshots and the table; safe when input_init never ran.
void input_free();

// The per-tick snapshot, run by the input step before the screen's input
// handler. Without input_init it does nothing.
void input_poll();

// The key codes the screens ask for by name, so that they need no SDL header.
constexpr int KEY_RETURN = 13;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_A = 97;
constexpr int KEY_B = 98;
constexpr int KEY_C = 99;
constexpr int KEY_D = 100;
constexpr int KEY_F = 102;
constexpr int KEY_M = 109;
constexpr int KEY_N = 110;
constexpr int KEY_S = 115;
constexpr int KEY_T = 116;
constexpr int KEY_W = 119;
constexpr int KEY_Y = 121;
constexpr int KEY_KP_0 = 256;  // the numeric keypad's digits 0 to 9 follow in order
constexpr int KEY_KP_ENTER = 271;
constexpr int KEY_UP = 273;
constexpr int KEY_DOWN = 274;

// Queries on the current snapshot. Key codes outside 0 to key_count() - 1 and
// button numbers outside 1 to 8 are never held and never pressed.
int key_pressed(int key);    // 1 when held now and not at the previous poll
int key_down(int key);       // 1 while held
int any_key_pressed();       // lowest key code from 1 up with a press edge, or 0
int shift_down();            // either Shift key held
int ctrl_down();             // either Ctrl key held
// 1 when F11, or Enter with Alt held, was pressed in this tick: the player
// asks to switch between full screen and a window. The press is then taken
// out of the snapshot, so no screen sees it as a key press. Run right after
// input_poll.
int screen_mode_key_taken();
// 1 when the key was pressed in this tick; the press is then taken out of
// the snapshot, so the handlers that run later do not see it.
int key_take(int key);
int mouse_clicked(int button);  // 1 when held now and not at the previous poll
int mouse_down(int button);     // non-zero while held
// The character a key types in the name entry, or 0 when it types nothing.
int key_char(int key);
// Whether the screen shown takes letter keys as text (the name entry sets
// it when it comes up), so that letters do nothing else there.
void input_set_text_entry(bool on);
bool input_text_entry();
// The number of key codes the device reports (0 before input_init).
int key_count();

// Mouse position in window pixels, -1, -1 until the first poll. A position the
// device reports outside the 800 by 600 window is ignored (the last position
// inside it stays).
int mouse_x();
int mouse_y();

// The hidden key sequence check, run once per tick after the screen's input
// handler. Each key of the sequence must come within 200 ticks of the one
// before; other keys in between do not matter. Returns 1 in the tick the whole
// sequence has been typed, else 0; the caller toggles developer mode.
int key_sequence_step();
// Starts the sequence over (index and timeout 0).
void key_sequence_reset();
