// The splash screen and the curtain wipe that leaves it.
#include "game/screens/splash.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "game/audio/sound.h"
#include "game/base/list.h"
#include "game/controls/button.h"
#include "game/controls/focus.h"
#include "game/display/draw.h"
#include "game/display/render_queue.h"
#include "game/display/render_thread.h"
#include "game/display/video.h"
#include "game/images/image.h"
#include "game/input/cursor.h"
#include "game/input/input.h"
#include "game/puzzle/puzzle_table.h"
#include "game/screens/title.h"
#include "game/shell/screen.h"
#include "game/shell/session.h"

namespace {

constexpr int SPLASH_PICTURE_COUNT = 13;
// Indexes into the pictures (file number - 1).
constexpr int PIC_FOOTER = 1;
constexpr int PIC_QUIT = 3;  // normal, hovered, pressed follow each other
constexpr int PIC_CONTINUE = 6;
constexpr int PIC_PANEL = 9;
constexpr int PIC_LEAVE = 10;

constexpr int PANEL_X = 234, PANEL_Y = 145;
constexpr int PANEL_START = 3;   // the panel timer after a set-up
constexpr int PANEL_SPEED = 20;  // added each tick until it passes the panel's width + 10
constexpr int BUTTON_X = 659, QUIT_Y = 444, LOWER_Y = 480;
constexpr int FOOTER_BOTTOM = 595;
constexpr int HEADING_X = 30, HEADING_Y = 14;
constexpr int LIST_X = 30, LIST_Y = 130, ROW_HEIGHT = 35;

// A wipe step slower than this widens the next one, so the wipe keeps its
// pace on a slow display.
constexpr int WIPE_STEP_MS = 10;

constexpr uint8_t BLACK[3] = {0, 0, 0};

enum : uint32_t {
  FLAG_REDRAW = 0x01,
  FLAG_PANEL_DRAWN = 0x02,
  FLAG_BUTTONS_LIVE = 0x04,
  FLAG_WIPED = 0x08,  // the screen is black: draw nothing more until the next entry
};

struct SplashState {
  Image *pictures[SPLASH_PICTURE_COUNT];
  uint32_t flags;
  PtrList *buttons;  // Button, owned
  Button *hovered;
  Button *focused;  // what Enter presses: the lower button at first
  Button *quit;     // what Escape presses
  int panel_timer;
  int next_screen;  // SCREEN_NONE: the lower button ends the program
};

SplashState splash;

int panel_end() { return (splash.pictures[PIC_PANEL] ? splash.pictures[PIC_PANEL]->width : 0) + 10; }

void quit_action(Button *, void *, int) { game_quit(); }

// Shows the current frame as it is, then opens a black screen from the centre
// outwards, drawing straight to the screen while the render thread waits.
void curtain_wipe() {
  sound_update();
  render_pause(2);
  draw_grab(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
  draw_restore(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
  dirty_rect_add(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
  dirty_rects_flush();
  draw_fill(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, BLACK);
  int left = SCREEN_WIDTH / 2, width = 0, step = 1;
  while (left > 0) {
    auto start = std::chrono::steady_clock::now();
    left -= step;
    if (left < 0) left = 0;
    width += 2 * step;
    if (width > SCREEN_WIDTH) width = SCREEN_WIDTH;
    dirty_rect_add(left, 0, step, SCREEN_HEIGHT);
    dirty_rect_add(left + width - step, 0, step, SCREEN_HEIGHT);
    dirty_rects_flush();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (took.count() > WIPE_STEP_MS) ++step;
  }
  render_resume();
}

void lower_action(Button *, void *, int) {
  curtain_wipe();
  splash.flags |= FLAG_WIPED;
  if (splash.next_screen == SCREEN_NONE)
    game_quit();
  else
    screen_request(splash.next_screen);
}

Button *add_button(int picture, int y, ButtonAction action) {
  if (!splash.buttons) return nullptr;
  Button *button = button_create();
  if (!button) return nullptr;
  button_init(button, splash.pictures[picture], splash.pictures[picture + 1], splash.pictures[picture + 2], nullptr);
  button_set_action(button, action, nullptr, 0);
  button->x = BUTTON_X;
  button->y = y;
  if (list_append(splash.buttons, button) < 0) {
    button_free(button);
    return nullptr;
  }
  return button;
}

void setup(int lower_picture, int next_screen) {
  if (splash.buttons) list_clear(splash.buttons);
  splash.hovered = nullptr;
  splash.quit = add_button(PIC_QUIT, QUIT_Y, quit_action);
  splash.focused = add_button(lower_picture, LOWER_Y, lower_action);
  splash.next_screen = next_screen;
  splash.panel_timer = PANEL_START;
}

// Into the background frame; the borrowed title pictures may be missing.
void paint(Image *picture, int x, int y) {
  if (picture) image_draw_background(picture, x, y);
}

// The title screen's look, painted into the background once per entry: its
// background, heading, footer and the list's icons. The list's names are
// left out, since the panel would cut most of them short.
void draw_backdrop() {
  paint(title_background(), 0, 0);
  if (Image *footer = splash.pictures[PIC_FOOTER])
    paint(footer, center_x(footer->width), FOOTER_BOTTOM - footer->height);
  for (int r = 0; r < PUZZLE_COUNT; ++r)
    paint(title_icon(PUZZLE_LIST_ORDER[r]), LIST_X, LIST_Y + ROW_HEIGHT * r);
  paint(title_heading(), HEADING_X, HEADING_Y);
  RectCommand all = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
  render_queue_add(CMD_RESTORE, &all);
}

}  // namespace

int splash_load() {
  splash.buttons = list_create();
  if (!splash.buttons) return -1;
  list_set_free_func(splash.buttons, button_free);
  if (imageset_load(splash.pictures, SPLASH_PICTURE_COUNT, "splash/") < 0) return -1;
  splash_setup_opening();
  return 1;
}

void splash_unload() {
  list_free(splash.buttons);
  splash.buttons = nullptr;
  splash.hovered = splash.focused = splash.quit = nullptr;
  imageset_free(splash.pictures, SPLASH_PICTURE_COUNT);
}

void splash_setup_opening() { setup(PIC_CONTINUE, SCREEN_TITLE); }

void splash_setup_closing() { setup(PIC_LEAVE, SCREEN_NONE); }

void splash_enter() {
  cursor_select(CURSOR_NORMAL);
  cursor_show(1);
  splash.flags = FLAG_REDRAW;
  splash.hovered = nullptr;
}

void splash_input() {
  if (splash.panel_timer < panel_end()) {
    splash.panel_timer += PANEL_SPEED;
  } else {
    splash.panel_timer = panel_end();
    splash.flags |= FLAG_BUTTONS_LIVE;
  }
  if (!(splash.flags & FLAG_BUTTONS_LIVE)) return;
  buttons_update(splash.buttons, &splash.hovered, 1);
  // Enter presses the focused button (Continue at first), Escape Quit.
  if (int step = focus_key_step(true)) splash.focused = focus_step_buttons(splash.buttons, splash.focused, step);
  Button *pressed = nullptr;
  if (key_pressed(KEY_RETURN) || key_pressed(KEY_KP_ENTER)) pressed = splash.focused;
  if (key_pressed(KEY_ESCAPE)) pressed = splash.quit;
  if (pressed) {
    button_press(pressed);
    button_flash(pressed);
  }
}

void splash_draw() {
  if (splash.flags & FLAG_WIPED) return;
  if (splash.flags & FLAG_REDRAW) {
    draw_backdrop();
    splash.flags &= ~FLAG_REDRAW;
  }
  if (splash.panel_timer >= panel_end() && !(splash.flags & FLAG_PANEL_DRAWN)) {
    if (splash.pictures[PIC_PANEL]) image_draw_background_show(splash.pictures[PIC_PANEL], PANEL_X, PANEL_Y);
    splash.flags |= FLAG_PANEL_DRAWN;
  }
  if (splash.flags & FLAG_BUTTONS_LIVE) {
    int it = list_first();
    while (Button *button = static_cast<Button *>(list_next(splash.buttons, &it))) button_draw(button);
    focus_ring_button(splash.focused);
  }
}

bool splash_panel_drawn() { return splash.flags & FLAG_PANEL_DRAWN; }
bool splash_buttons_live() { return splash.flags & FLAG_BUTTONS_LIVE; }
int splash_panel_timer() { return splash.panel_timer; }
int splash_button_count() { return splash.buttons ? splash.buttons->count : 0; }
int splash_next_screen() { return splash.next_screen; }
