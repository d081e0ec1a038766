// Per-tick keyboard and mouse snapshots, the key character table and the
// hidden key sequence.
#include "game/input/input.h"

#include <SDL.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "game/base/error_log.h"
#include "game/display/video.h"

static_assert(KEY_RETURN == SDLK_RETURN && KEY_ESCAPE == SDLK_ESCAPE && KEY_N == SDLK_n && KEY_Y == SDLK_y &&
                  KEY_UP == SDLK_UP && KEY_DOWN == SDLK_DOWN && KEY_KP_ENTER == SDLK_KP_ENTER &&
                  KEY_KP_0 == SDLK_KP0 && KEY_KP_0 + 9 == SDLK_KP9,
              "named key codes are SDL's");

namespace {

constexpr int MOUSE_BUTTONS = 8;  // SDL 1.2's button mask is one byte
constexpr int SEQUENCE_TIMEOUT = 200;  // ticks allowed between two keys of the sequence

// t q z v k r o w d n x
constexpr int KEY_SEQUENCE[] = {SDLK_t, SDLK_q, SDLK_z, SDLK_v, SDLK_k, SDLK_r,
                                SDLK_o, SDLK_w, SDLK_d, SDLK_n, SDLK_x};
constexpr int KEY_SEQUENCE_LENGTH = sizeof(KEY_SEQUENCE) / sizeof(KEY_SEQUENCE[0]);

void sdl_pump() {
  // The render thread talks to the X server over the same connection and
  // Xlib is not thread-safe, so pumping waits for the screen's lock. The
  // caller never holds frame_mutex here, so the two locks cannot cross.
  SDL_mutex *lock = video.screen_mutex;
  if (lock) SDL_mutexP(lock);
  SDL_PumpEvents();
  if (lock) SDL_mutexV(lock);
}

const unsigned char *sdl_keys(int *count) {
  return SDL_GetKeyState(count);
}

// SDL reports screen pixels; a scaled full screen shows the game elsewhere.
unsigned sdl_mouse(int *x, int *y) {
  unsigned buttons = SDL_GetMouseState(x, y);
  video_mouse_to_game(x, y);
  return buttons;
}

const InputDevice SDL_DEVICE = {sdl_pump, sdl_keys, sdl_mouse};

struct InputState {
  const InputDevice *device = &SDL_DEVICE;
  int count = 0;                      // key codes in the snapshots
  unsigned char *current = nullptr;   // count bytes
  unsigned char *previous = nullptr;  // count bytes
  unsigned char *chars = nullptr;     // count bytes
  unsigned buttons = 0;
  unsigned previous_buttons = 0;
  int x = -1;
  int y = -1;
  int sequence_index = 0;
  int sequence_timeout = 0;
  bool text_entry = false;  // the name entry takes letter keys
};

InputState input;

// Copies the device's key states into the current snapshot. A device that
// reports fewer codes than at start-up leaves the rest released.
void read_keys() {
  int count = 0;
  const unsigned char *keys = input.device->keys(&count);
  if (!keys || count < 0) count = 0;
  if (count > input.count) count = input.count;
  if (count > 0) memcpy(input.current, keys, count);
  memset(input.current + count, 0, input.count - count);
}

void read_mouse() {
  int x = -1, y = -1;
  input.buttons = input.device->mouse(&x, &y) & ((1u << MOUSE_BUTTONS) - 1);
  if (x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT) {
    input.x = x;
    input.y = y;
  }
}

void set_char(int key, int c) {
  if (key >= 0 && key < input.count) input.chars[key] = (unsigned char)c;
}

void build_key_chars() {
  memset(input.chars, 0, input.count);
  for (int c = 'a'; c <= 'z'; c++) set_char(c, c);
  for (int c = '0'; c <= '9'; c++) set_char(c, c);
  set_char(SDLK_RETURN, '\n');
  set_char(SDLK_BACKSPACE, '\b');
  for (int c : {'\\', '[', ']', ',', '.', '/', ';', '\'', ' ', '-', '=', '`'}) set_char(c, c);
  for (int i = 0; i <= 9; i++) set_char(SDLK_KP0 + i, '0' + i);
  set_char(SDLK_KP_PERIOD, '.');
  set_char(SDLK_KP_DIVIDE, '/');
  set_char(SDLK_KP_MULTIPLY, '*');
  set_char(SDLK_KP_MINUS, '-');
  set_char(SDLK_KP_PLUS, '+');
  set_char(SDLK_KP_ENTER, '\n');
  for (int key : {SDLK_NUMLOCK, SDLK_CAPSLOCK, SDLK_SCROLLOCK, SDLK_DELETE, SDLK_INSERT,
                  SDLK_HOME, SDLK_END, SDLK_PAGEUP, SDLK_PAGEDOWN})
    set_char(key, ' ');
}

bool valid_key(int key) {
  return input.current && key >= 0 && key < input.count;
}

bool valid_button(int button) {
  return button >= 1 && button <= MOUSE_BUTTONS;
}

}  // namespace

void input_set_device(const InputDevice *device) {
  input.device = device ? device : &SDL_DEVICE;
}

int input_init() {
  input_free();
  input.device->pump();
  int count = 0;
  const unsigned char *keys = input.device->keys(&count);
  if (!keys || count < 0) count = 0;
  // One byte more than the codes so that an empty device still gets blocks.
  input.current = (unsigned char *)calloc(count + 1, 1);
  input.previous = (unsigned char *)calloc(count + 1, 1);
  input.chars = (unsigned char *)calloc(count + 1, 1);
  if (!input.current || !input.previous || !input.chars) {
    error_log_write("%s - Out of memory\n", "");
    input_free();
    return -1;
  }
  input.count = count;
  read_keys();
  memcpy(input.previous, input.current, count);
  build_key_chars();
  return 1;
}

void input_free() {
  free(input.current);
  free(input.previous);
  free(input.chars);
  const InputDevice *device = input.device;
  input = InputState();
  input.device = device;
}

void input_poll() {
  if (!input.current) return;
  memcpy(input.previous, input.current, input.count);
  input.previous_buttons = input.buttons;
  input.device->pump();
  read_keys();
  read_mouse();
}

int key_pressed(int key) {
  return valid_key(key) && input.current[key] && !input.previous[key];
}

int key_down(int key) {
  return valid_key(key) && input.current[key];
}

int any_key_pressed() {
  for (int key = 1; key < input.count; key++)
    if (key_pressed(key)) return key;
  return 0;
}

int shift_down() {
  return key_down(SDLK_LSHIFT) || key_down(SDLK_RSHIFT);
}

int ctrl_down() {
  return key_down(SDLK_LCTRL) || key_down(SDLK_RCTRL);
}

int screen_mode_key_taken() {
  bool alt = key_down(SDLK_LALT) || key_down(SDLK_RALT);
  bool enter = key_pressed(SDLK_RETURN) || key_pressed(SDLK_KP_ENTER);
  if (!key_pressed(SDLK_F11) && !(alt && enter)) return 0;
  for (int key : {SDLK_F11, SDLK_RETURN, SDLK_KP_ENTER})
    if (valid_key(key)) input.previous[key] = input.current[key];
  return 1;
}

int key_take(int key) {
  if (!key_pressed(key)) return 0;
  input.previous[key] = input.current[key];
  return 1;
}

int mouse_clicked(int button) {
  if (!valid_button(button)) return 0;
  unsigned bit = 1u << (button - 1);
  return (input.buttons & bit) && !(input.previous_buttons & bit);
}

int mouse_down(int button) {
  if (!valid_button(button)) return 0;
  return (input.buttons & (1u << (button - 1))) != 0;
}

int key_char(int key) {
  return valid_key(key) ? input.chars[key] : 0;
}

void input_set_text_entry(bool on) { input.text_entry = on; }
bool input_text_entry() { return input.text_entry; }

int key_count() {
  return input.count;
}

int mouse_x() {
  return input.x;
}

int mouse_y() {
  return input.y;
}

int key_sequence_step() {
  if (key_pressed(KEY_SEQUENCE[input.sequence_index])) {
    input.sequence_timeout = SEQUENCE_TIMEOUT;
    if (++input.sequence_index >= KEY_SEQUENCE_LENGTH) {
      input.sequence_index = 0;
      return 1;
    }
  } else if (input.sequence_timeout > 0) {
    if (--input.sequence_timeout == 0) input.sequence_index = 0;
  }
  return 0;
}

void key_sequence_reset() {
  input.sequence_index = 0;
  input.sequence_timeout = 0;
}
