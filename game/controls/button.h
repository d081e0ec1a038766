// Buttons: every clickable control of the game (Quit, Play, OK, Yes and No,
// the play screen's keypad and board controls). A button shows one of three
// pictures of the same size (normal, hovered, pressed) with an optional icon
// centred on top, and runs its action the moment it is pressed. Screens keep
// their buttons in a PtrList whose free function is button_free, run
// buttons_update over it in their input handler and draw every button in
// their draw handler. Main thread only.
#pragma once

#include "game/base/list.h"

struct Button;
struct Image;

typedef void (*ButtonAction)(Button *button, void *data, int value);

enum : int {
  BUTTON_PRESSED = 0x01,
  BUTTON_HOVERED = 0x02,
  BUTTON_TIMED = 0x04,  // a timed release is counting down
};

enum : int {
  BUTTON_PICTURE_NORMAL = 0,
  BUTTON_PICTURE_HOVERED = 1,
  BUTTON_PICTURE_PRESSED = 2,
};

constexpr int BUTTON_FLASH_TICKS = 4;

struct Button {
  int flags;             // BUTTON_PRESSED, BUTTON_HOVERED, BUTTON_TIMED
  int picture;           // the current picture index, 0 to 2
  Image *pictures[3];    // normal, hovered, pressed; owned by their picture set
  Image *icon;           // drawn centred on the picture, none allowed; not owned
  ButtonAction action;   // none allowed
  void *action_data;     // passed to the action unchanged
  int action_value;      // passed to the action unchanged
  int x, y;              // top-left corner in screen pixels
  int width, height;     // the current picture's size
  int timer;             // ticks left of a timed release
};

// A button with every field 0, or none after "Out of memory".
Button *button_create();
// Releases a button (none allowed); the free function of screens' button lists.
void button_free(void *button);

// Stores the three pictures and the icon (none allowed) and shows picture 0.
void button_init(Button *button, Image *normal, Image *hovered, Image *pressed, Image *icon);
void button_set_action(Button *button, ButtonAction action, void *data, int value);
// Makes picture 0, 1 or 2 current and takes its size; another index is ignored.
void button_set_picture(Button *button, int picture);

// Nothing when already pressed; otherwise the click sound, the pressed picture,
// the pressed bit and then the action, if any.
void button_press(Button *button);
// When pressed: clears the bit and shows the hovered or the normal picture.
void button_release(Button *button);
// Shows the hovered picture and sets the hovered bit, pressed or not.
void button_hover_on(Button *button);
// When hovered: clears the bit and shows the normal picture.
void button_hover_off(Button *button);
// Starts a timed release: used after a button was pressed from a key, so that
// it springs back on its own after BUTTON_FLASH_TICKS ticks.
void button_flash(Button *button);
// Once per tick: counts a timed release down and releases the button on the
// call that brings it to 0.
void button_tick(Button *button);
// 1 when the point lies within x..x+width, y..y+height, both edges included
// (the hit area is one pixel wider and taller than the picture), else 0.
int button_hit(const Button *button, int x, int y);

// Draw step: the current picture (wiped again next frame) at x, y, one pixel
// right and down while pressed, and the icon centred on it.
void button_draw(const Button *button);
// Draws picture 0 and the icon into the background frame, for buttons that
// are part of a screen's background.
void button_draw_fixed(const Button *button);

// The hover-and-click protocol, once per tick from a screen's input handler,
// over a list of buttons with *hovered the button the screen remembers as
// hovered (none at first; the screen resets it when it rebuilds its list):
// ticks every button; the last button in list order under the mouse becomes
// the hovered one; a press edge of the left mouse button presses it (only
// when clicks is non-zero) and the left button let go releases it.
void buttons_update(PtrList *buttons, Button **hovered, int clicks);

// Where buttons, captions and the hidden key sequence send their sound
// effects: sound_play unless a test installs its own (none restores it).
typedef void (*SoundPlayer)(int id);
void controls_set_sound_player(SoundPlayer player);
void controls_play_sound(int id);
