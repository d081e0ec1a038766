// The dialog screen: a message over the dimmed previous screen, its buttons,
// the name entry and the completion confetti.
#include "game/screens/dialog.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/base/list.h"
#include "game/base/text.h"
#include "game/controls/button.h"
#include "game/controls/focus.h"
#include "game/display/draw.h"
#include "game/display/render_queue.h"
#include "game/display/video.h"
#include "game/effects/effect.h"
#include "game/images/font.h"
#include "game/images/image.h"
#include "game/input/cursor.h"
#include "game/input/input.h"
#include "game/records/prefs.h"
#include "game/screens/score.h"
#include "game/screens/splash.h"
#include "game/shell/screen.h"
#include "game/shell/session.h"

namespace {

constexpr int DIALOG_PICTURE_COUNT = 10;
constexpr int PIC_YES = 0;  // normal, hovered, pressed follow each other
constexpr int PIC_NO = 3;
constexpr int PIC_OK = 6;
constexpr int PIC_STAR = 9;  // the large Master's star

constexpr int CHAR_BACKSPACE = 8;
constexpr int CHAR_LINE_FEED = 10;

// The message falls 24 pixels a tick to y = 300, then rises 2 a tick to 276.
constexpr int DROP_SPEED = 24;
constexpr int DROP_END = 300;
constexpr int SETTLE_SPEED = 2;
constexpr int SETTLE_END = 276;

// Info lines stand one text line apart; an added notice pushes the buttons
// below it down by its lines. A notice is wrapped to the screen's width.
constexpr int INFO_STEP = FONT_LINE_HEIGHT;
constexpr int INFO_WIDTH = 760;
constexpr int INFO_TOP_Y = 310;   // the first info line
constexpr int OK_BELOW = 30;      // the OK button's top, below the last info line's y

constexpr uint8_t WHITE[3] = {255, 255, 255};
constexpr uint8_t YELLOW[3] = {255, 255, 0};

// The name entry's box: wide enough for the longest name, its text on the
// line at NAME_TEXT_Y, the caret blinking every CARET_BLINK_TICKS.
constexpr int NAME_BOX_WIDTH = 340;  // sixteen of the widest letter and the caret
constexpr int NAME_BOX_TOP = 288;
constexpr int NAME_BOX_HEIGHT = 30;
constexpr int NAME_TEXT_Y = 314;  // capitals 4 rows below the box's top, descenders 4 above its bottom
constexpr int CARET_BLINK_TICKS = 25;
constexpr uint8_t NAME_BOX_FILL[4] = {16, 24, 48, 0};
constexpr uint8_t NAME_BOX_RIM[4] = {200, 210, 230, 0};

// The completion's star sits above the message.
constexpr int STAR_Y = 190;

enum : uint32_t {
  FLAG_REDRAW = 0x01,
  FLAG_DROPPING = 0x02,
  FLAG_SETTLING = 0x04,
  FLAG_NAME_ENTRY = 0x08,
  FLAG_CONFETTI = 0x10,
  FLAG_FIRST_KEY_REPLACES = 0x20,
  FLAG_STAR = 0x40,  // the completion shows the large Master's star
};

struct InfoLine {
  char *text;  // owned
  int x;       // -1: the slot is empty
  int y;
};

struct DialogState {
  Image *pictures[DIALOG_PICTURE_COUNT];
  char *message;  // owned
  int message_x, message_y;
  uint32_t flags;
  PtrList *buttons;  // Button, owned
  Button *hovered;
  Button *focused;  // the button Enter presses: No where the question has one, else OK
  std::vector<Button *> bindings;  // by key code; a bound key presses its button
  char typed[NAME_MAX_CHARS + 1];
  int typed_length;
  InfoLine info[DIALOG_INFO_LINES];
  PtrList *confetti;  // Effect, owned
  int name_mode;
  int completed_puzzle;
  int caret_ticks;  // counts the name entry's caret blinks
  int exit_back_screen;  // where No in the exit question goes
};

DialogState dialog;

Button *add_button(int picture, int x, int y, ButtonAction action) {
  if (!dialog.buttons) return nullptr;
  Button *button = button_create();
  if (!button) return nullptr;
  button_init(button, dialog.pictures[picture], dialog.pictures[picture + 1], dialog.pictures[picture + 2], nullptr);
  button_set_action(button, action, nullptr, 0);
  button->x = x;
  button->y = y;
  if (list_append(dialog.buttons, button) < 0) {
    button_free(button);
    return nullptr;
  }
  return button;
}

void bind_key(int key, Button *button) {
  if (key < 0 || !button) return;
  if (static_cast<size_t>(key) >= dialog.bindings.size()) dialog.bindings.resize(key + 1, nullptr);
  dialog.bindings[key] = button;
}

int yes_width() { return dialog.pictures[PIC_YES] ? dialog.pictures[PIC_YES]->width : 0; }

// The common start of every set-up: no info lines, buttons, bindings, typed
// name or confetti; then the message, placed just above the top edge.
void reset(const char *message) {
  for (InfoLine &line : dialog.info) line.x = -1;
  if (dialog.buttons) list_clear(dialog.buttons);
  dialog.flags &= ~(FLAG_NAME_ENTRY | FLAG_CONFETTI | FLAG_STAR);
  std::fill(dialog.bindings.begin(), dialog.bindings.end(), nullptr);
  memset(dialog.typed, 0, sizeof dialog.typed);
  dialog.typed_length = 0;
  dialog.hovered = nullptr;
  dialog.focused = nullptr;
  text_copy(&dialog.message, message);
  int width = 0, height = 0, top = 0;
  text_measure(dialog.message, &width, &height, &top);
  dialog.message_x = center_x(width);
  dialog.message_y = 1 - height - top;
}

// The text is wrapped to INFO_WIDTH; y is its last line's.
void set_info_line(int line, const char *text, int y) {
  InfoLine &info = dialog.info[line];
  if (text_copy(&info.text, text) < 0) return;
  text_wrap(info.text, INFO_WIDTH);
  int width = 0;
  text_measure(info.text, &width, nullptr, nullptr);
  info.x = center_x(width);
  info.y = y;
}

// Yes and No side by side, centred, with their keys.
void add_yes_no(ButtonAction yes, ButtonAction no) {
  int wy = yes_width();
  int left = center_x(2 * wy + 10);
  bind_key(KEY_Y, add_button(PIC_YES, left, 290, yes));
  Button *no_button = add_button(PIC_NO, left + wy + 10, 290, no);
  bind_key(KEY_N, no_button);
  bind_key(KEY_ESCAPE, no_button);
  dialog.focused = no_button;
}

void add_ok(int y, ButtonAction action) {
  Button *ok = add_button(PIC_OK, center_x(yes_width()), y, action);
  bind_key(KEY_RETURN, ok);
  bind_key(KEY_KP_ENTER, ok);
  dialog.focused = ok;
}

void exit_yes(Button *, void *, int) {
  splash_setup_closing();
  screen_request(SCREEN_SPLASH);
}

void quit_yes(Button *, void *, int) { game_quit(); }

void to_title(Button *, void *, int) { screen_request(SCREEN_TITLE); }

void exit_no(Button *, void *, int) { screen_request(dialog.exit_back_screen); }

void to_play(Button *, void *, int) { screen_request(SCREEN_PLAY); }

void name_ok(Button *, void *, int) {
  session_set_player_name(game_session, dialog.typed_length == 0 ? "Anonymous" : dialog.typed);
  screen_request(dialog.name_mode == DIALOG_NAME_THEN_PLAY ? SCREEN_PLAY : SCREEN_TITLE);
}

void completion_ok(Button *, void *, int) {
  score_screen_setup(dialog.completed_puzzle);
  score_mark_newest();
  screen_request(SCREEN_SCORE);
}

void move_message() {
  if (dialog.flags & FLAG_DROPPING) {
    dialog.message_y += DROP_SPEED;
    if (dialog.message_y >= DROP_END) {
      dialog.message_y = DROP_END;
      dialog.flags = (dialog.flags & ~FLAG_DROPPING) | FLAG_SETTLING;
    }
  } else if (dialog.flags & FLAG_SETTLING) {
    dialog.message_y -= SETTLE_SPEED;
    if (dialog.message_y <= SETTLE_END) {
      dialog.message_y = SETTLE_END;
      dialog.flags &= ~FLAG_SETTLING;
    }
  }
}

// At most one typed key per tick: the lowest key code with a character.
void type_name() {
  int count = key_count();
  int c = 0;
  for (int key = 0; key < count && !c; ++key)
    if (key_char(key) && key_pressed(key)) c = key_char(key);
  if (!c) return;
  if (dialog.flags & FLAG_FIRST_KEY_REPLACES) {
    dialog.flags &= ~FLAG_FIRST_KEY_REPLACES;
    if (c != CHAR_LINE_FEED) {
      memset(dialog.typed, 0, sizeof dialog.typed);
      dialog.typed_length = 0;
    }
  }
  dialog.caret_ticks = 0;  // the caret stays in sight while typing
  if (c == CHAR_BACKSPACE) {
    if (dialog.typed_length > 0) dialog.typed[--dialog.typed_length] = '\0';
  } else if (c != CHAR_LINE_FEED && dialog.typed_length < NAME_MAX_CHARS) {
    dialog.typed[dialog.typed_length++] = static_cast<char>(shift_down() ? char_upper(c) : c);
  }
}

void press_bound_key() {
  int count = key_count();
  int limit = static_cast<int>(dialog.bindings.size()) < count ? static_cast<int>(dialog.bindings.size()) : count;
  for (int key = 0; key < limit; ++key) {
    Button *button = dialog.bindings[key];
    if (button && key_pressed(key)) {
      button_press(button);
      button_flash(button);
      return;
    }
  }
}

// The typed name in a box from the start, with a caret after it that blinks
// like a text field's, so a child sees at once where the name goes.
void draw_name_entry() {
  int x = center_x(NAME_BOX_WIDTH);
  FillCommand box = {x, NAME_BOX_TOP, NAME_BOX_WIDTH, NAME_BOX_HEIGHT,
                     {NAME_BOX_FILL[0], NAME_BOX_FILL[1], NAME_BOX_FILL[2], 0}, 1};
  render_queue_add(CMD_FILL, &box);
  FillCommand rim = {x, NAME_BOX_TOP, NAME_BOX_WIDTH, NAME_BOX_HEIGHT,
                     {NAME_BOX_RIM[0], NAME_BOX_RIM[1], NAME_BOX_RIM[2], 0}, 1};
  render_queue_add(CMD_FRAME, &rim);
  RectCommand wipe = {x, NAME_BOX_TOP, NAME_BOX_WIDTH, NAME_BOX_HEIGHT};
  render_queue_add_next(CMD_RESTORE, &wipe);
  text_draw(dialog.typed, 0, NAME_TEXT_Y, YELLOW, TEXT_CENTER | TEXT_ERASE_NEXT);
  if ((dialog.caret_ticks / CARET_BLINK_TICKS) % 2) return;
  int width = 0;
  text_measure(dialog.typed, &width, nullptr, nullptr);
  FillCommand caret = {center_x(width) + width + 1, NAME_BOX_TOP + 4, 2, NAME_BOX_HEIGHT - 8,
                       {YELLOW[0], YELLOW[1], YELLOW[2], 0}, 1};
  render_queue_add(CMD_FILL, &caret);
}

// Tab, Shift+Tab and the arrow keys move the focus along the buttons; Enter
// presses the focused one.
void use_focus() {
  if (int step = focus_key_step(true)) dialog.focused = focus_step_buttons(dialog.buttons, dialog.focused, step);
  if (dialog.focused && (key_pressed(KEY_RETURN) || key_pressed(KEY_KP_ENTER))) {
    button_press(dialog.focused);
    button_flash(dialog.focused);
  }
}

void run_confetti() {
  if (!dialog.confetti) return;
  if (rand() % 5 == 0) {
    if (Effect *effect = effect_create(EFFECT_CONFETTI)) {
      if (list_append(dialog.confetti, effect) < 0) free(effect);
    }
  }
  // Walked by slot, since a removed effect leaves an empty slot until the
  // list is compacted.
  bool removed = false;
  for (int i = 0; i < dialog.confetti->count; ++i) {
    Effect *effect = static_cast<Effect *>(dialog.confetti->items[i]);
    if (!effect) continue;
    effect_tick(effect);
    if (effect->x < -effect->width || effect->x >= SCREEN_WIDTH || effect->y >= SCREEN_HEIGHT) {
      list_remove(dialog.confetti, effect);
      free(effect);
      removed = true;
    }
  }
  if (removed) list_compact_ordered(dialog.confetti);
}

}  // namespace

int dialog_load() {
  dialog.buttons = list_create();
  dialog.confetti = list_create();
  if (!dialog.buttons || !dialog.confetti) return -1;
  list_set_free_func(dialog.buttons, button_free);
  list_set_free_func(dialog.confetti, free);
  dialog.bindings.assign(key_count(), nullptr);
  for (InfoLine &line : dialog.info) line.x = -1;
  dialog.completed_puzzle = -1;
  return imageset_load(dialog.pictures, DIALOG_PICTURE_COUNT, "dialog/");
}

void dialog_unload() {
  free(dialog.message);
  dialog.message = nullptr;
  list_free(dialog.buttons);
  dialog.buttons = nullptr;
  dialog.hovered = nullptr;
  imageset_free(dialog.pictures, DIALOG_PICTURE_COUNT);
  dialog.bindings.clear();
  dialog.bindings.shrink_to_fit();
  for (InfoLine &line : dialog.info) {
    free(line.text);
    line.text = nullptr;
    line.x = -1;
  }
  list_free(dialog.confetti);
  dialog.confetti = nullptr;
}

void dialog_enter() {
  cursor_select(CURSOR_NORMAL);
  dialog.flags = (dialog.flags & (FLAG_NAME_ENTRY | FLAG_CONFETTI | FLAG_STAR)) | FLAG_REDRAW | FLAG_DROPPING;
  if (dialog.flags & FLAG_NAME_ENTRY) dialog.flags |= FLAG_FIRST_KEY_REPLACES;
  dialog.hovered = nullptr;
  dialog.caret_ticks = 0;
  if (dialog.confetti) list_clear(dialog.confetti);
  input_set_text_entry(dialog.flags & FLAG_NAME_ENTRY);
}

void dialog_input() {
  move_message();
  if (!dialog_moving()) {
    buttons_update(dialog.buttons, &dialog.hovered, 1);
    if (dialog.flags & FLAG_NAME_ENTRY) {
      type_name();
      dialog.caret_ticks += 1;
    }
    use_focus();
    press_bound_key();
  }
  if (dialog.flags & FLAG_CONFETTI) run_confetti();
}

void dialog_draw() {
  if (dialog.flags & FLAG_REDRAW) {
    RectCommand all = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    render_queue_add(CMD_DIM_BACKGROUND, &all);
    render_queue_add(CMD_RESTORE, &all);
    dialog.flags &= ~FLAG_REDRAW;
  }
  int it = list_first();
  while (Effect *effect = static_cast<Effect *>(list_next(dialog.confetti, &it))) effect_draw(effect);
  if (!dialog_moving()) {
    it = list_first();
    while (Button *button = static_cast<Button *>(list_next(dialog.buttons, &it))) button_draw(button);
    focus_ring_button(dialog.focused);
    if (dialog.flags & FLAG_NAME_ENTRY) draw_name_entry();
    Image *star = dialog.pictures[PIC_STAR];
    if ((dialog.flags & FLAG_STAR) && star) image_draw(star, center_x(star->width), STAR_Y, true);
    for (const InfoLine &line : dialog.info)
      if (line.x != -1 && line.text) text_draw(line.text, line.x, line.y, YELLOW, TEXT_ERASE_NEXT);
  }
  text_draw(dialog.message, dialog.message_x, dialog.message_y, WHITE, TEXT_ERASE_NEXT);
}

void dialog_ask_exit(int back_screen) {
  reset("Exit program?");
  dialog.exit_back_screen = back_screen;
  add_yes_no(exit_yes, exit_no);
}

void dialog_ask_exit_game() {
  reset("Exit program?");
  add_yes_no(quit_yes, to_play);
}

void dialog_ask_return() {
  reset("Return to the title screen?");
  add_yes_no(to_title, to_play);
}

void dialog_ask_name(int mode) {
  reset("Enter your name");
  dialog.name_mode = mode;
  dialog.flags |= FLAG_NAME_ENTRY;
  add_ok(330, name_ok);
  if (game_session && game_session->player_name) {
    for (const char *c = game_session->player_name; *c && dialog.typed_length < NAME_MAX_CHARS; ++c)
      dialog.typed[dialog.typed_length++] = *c;
  }
}

void dialog_show_completion(int rank, const char *text, int puzzle, int seconds) {
  reset("Congratulations");
  dialog.completed_puzzle = puzzle;
  if (rank >= 0) dialog.flags |= FLAG_CONFETTI;
  set_info_line(0, text ? text : "", INFO_TOP_Y);
  int width = 0;
  text_measure(dialog.info[0].text, &width, nullptr, nullptr);
  int y = width > 0 ? INFO_TOP_Y + INFO_STEP : INFO_TOP_Y;
  char *took = nullptr;
  if (text_format(&took, "You took %i:%02i", seconds / 60, seconds % 60) >= 0) set_info_line(1, took, y);
  free(took);
  if (rank >= 0) {
    dialog.flags |= FLAG_STAR;
    y += INFO_STEP;
    set_info_line(2, "You have achieved a Master's score!", y);
  }
  add_ok(y + OK_BELOW, completion_ok);
}

void dialog_add_notice(const char *text) {
  int lowest = -1, line = -1;
  for (int k = 0; k < DIALOG_INFO_LINES; ++k) {
    if (dialog.info[k].x == -1) {
      if (line < 0) line = k;
    } else if (dialog.info[k].y > lowest) {
      lowest = dialog.info[k].y;
    }
  }
  if (line < 0) return;
  char *wrapped = nullptr;
  if (text_copy(&wrapped, text) < 0) return;
  text_wrap(wrapped, INFO_WIDTH);
  int lines = 1;
  for (const char *c = wrapped; *c; ++c) lines += *c == '\n';
  free(wrapped);
  const int step = INFO_STEP * lines;
  const int y = lowest < 0 ? INFO_TOP_Y + step - INFO_STEP : lowest + step;
  set_info_line(line, text, y);
  int it = list_first();
  while (Button *button = static_cast<Button *>(list_next(dialog.buttons, &it)))
    if (button->y > lowest) button->y += step;
}

const char *dialog_message() { return dialog.message; }
int dialog_message_x() { return dialog.message_x; }
int dialog_message_y() { return dialog.message_y; }
bool dialog_moving() { return dialog.flags & (FLAG_DROPPING | FLAG_SETTLING); }
const char *dialog_typed_name() { return dialog.typed; }
const char *dialog_info_text(int line) {
  if (line < 0 || line >= DIALOG_INFO_LINES || dialog.info[line].x == -1) return nullptr;
  return dialog.info[line].text;
}
int dialog_info_x(int line) { return line >= 0 && line < DIALOG_INFO_LINES ? dialog.info[line].x : -1; }
int dialog_info_y(int line) { return line >= 0 && line < DIALOG_INFO_LINES ? dialog.info[line].y : 0; }
int dialog_button_count() { return dialog.buttons ? dialog.buttons->count : 0; }
const Button *dialog_button(int i) {
  if (!dialog.buttons || i < 0 || i >= dialog.buttons->count) return nullptr;
  return static_cast<const Button *>(dialog.buttons->items[i]);
}
int dialog_confetti_count() { return dialog.confetti ? dialog.confetti->count : 0; }
