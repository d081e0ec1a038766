// Buttons and the hover-and-click protocol.
#include "game/controls/button.h"

#include <stdlib.h>

#include "game/audio/sound.h"
#include "game/base/error_log.h"
#include "game/images/image.h"
#include "game/input/input.h"

namespace {

// Runs clickable buttons from the mouse state. On each call buttons_update counts down timers,
// finds the button under the pointer and calls the hover, press and release functions, which
// change flags and picture together for button_draw to read. Click sounds go through this shared
// pointer, or to sound_play while it is null.
SoundPlayer sound_player = nullptr;

// Left or top edge that centres a length of inner on one of outer (halves
// rounded down, as pictures of odd sizes are placed everywhere in the game).
int centred(int position, int outer, int inner) {
  // Each half is rounded on its own: outer 4 and inner 3 shift by 2 - 1 = 1, where (4 - 3) / 2
  // would give 0.
  return position + outer / 2 - inner / 2;
}

void draw_icon(const Button *button, int x, int y, int width, int height, bool background) {
  Image *icon = button->icon;
  if (!icon) return;
  int icon_x = centred(x, width, icon->width);
  int icon_y = centred(y, height, icon->height);
  if (background)
    image_draw_background(icon, icon_x, icon_y);
  else
    image_draw(icon, icon_x, icon_y, false);
}

}  // namespace

void controls_set_sound_player(SoundPlayer player) {
  sound_player = player;
}

void controls_play_sound(int id) {
  if (sound_player)
    sound_player(id);
  else
    sound_play(id);
}

Button *button_create() {
  Button *button = (Button *)calloc(1, sizeof(Button));
  if (!button) error_log_out_of_memory();
  return button;
}

void button_free(void *button) {
  free(button);
}

void button_init(Button *button, Image *normal, Image *hovered, Image *pressed, Image *icon) {
  button->pictures[BUTTON_PICTURE_NORMAL] = normal;
  button->pictures[BUTTON_PICTURE_HOVERED] = hovered;
  button->pictures[BUTTON_PICTURE_PRESSED] = pressed;
  button->icon = icon;
  button_set_picture(button, BUTTON_PICTURE_NORMAL);
}

void button_set_action(Button *button, ButtonAction action, void *data, int value) {
  button->action = action;
  button->action_data = data;
  button->action_value = value;
}

// Also resizes the area button_hit tests, so that area follows the picture shown. An index out of
// range changes nothing.
void button_set_picture(Button *button, int picture) {
  if (picture < BUTTON_PICTURE_NORMAL || picture > BUTTON_PICTURE_PRESSED) return;
  button->picture = picture;
  const Image *image = button->pictures[picture];
  button->width = image ? image->width : 0;
  button->height = image ? image->height : 0;
}

void button_press(Button *button) {
  if (button->flags & BUTTON_PRESSED) return;
  controls_play_sound(SOUND_CLICK);
  button_set_picture(button, BUTTON_PICTURE_PRESSED);
  button->flags |= BUTTON_PRESSED;
  // Called last, so the action sees the button already pressed, and nothing here touches the
  // button afterwards.
  if (button->action) button->action(button, button->action_data, button->action_value);
}

void button_release(Button *button) {
  if (!(button->flags & BUTTON_PRESSED)) return;
  button->flags &= ~BUTTON_PRESSED;
  button_set_picture(button, (button->flags & BUTTON_HOVERED) ? BUTTON_PICTURE_HOVERED
                                                               : BUTTON_PICTURE_NORMAL);
}

void button_hover_on(Button *button) {
  button_set_picture(button, BUTTON_PICTURE_HOVERED);
  button->flags |= BUTTON_HOVERED;
}

void button_hover_off(Button *button) {
  if (!(button->flags & BUTTON_HOVERED)) return;
  button->flags &= ~BUTTON_HOVERED;
  button_set_picture(button, BUTTON_PICTURE_NORMAL);
}

// Only starts the countdown; the pressed look comes from button_press, and button_tick ends it
// through button_release.
void button_flash(Button *button) {
  button->timer = BUTTON_FLASH_TICKS;
  button->flags |= BUTTON_TIMED;
}

void button_tick(Button *button) {
  if (!(button->flags & BUTTON_TIMED)) return;
  if (--button->timer <= 0) {
    button_release(button);
    button->flags &= ~BUTTON_TIMED;
  }
}

int button_hit(const Button *button, int x, int y) {
  return x >= button->x && x <= button->x + button->width && y >= button->y &&
         y <= button->y + button->height;
}

void button_draw(const Button *button) {
  Image *picture = button->pictures[button->picture];
  if (!picture) return;
  // A pressed button is drawn one pixel right and down together with its icon, while its hit area
  // stays put.
  int shift = (button->flags & BUTTON_PRESSED) ? 1 : 0;
  int x = button->x + shift;
  int y = button->y + shift;
  image_draw(picture, x, y, true);
  draw_icon(button, x, y, picture->width, picture->height, false);
}

void button_draw_fixed(const Button *button) {
  Image *picture = button->pictures[BUTTON_PICTURE_NORMAL];
  if (!picture) return;
  image_draw_background(picture, button->x, button->y);
  draw_icon(button, button->x, button->y, picture->width, picture->height, true);
}

// The caller keeps hovered between calls. It is dereferenced when the pointer moves on, so it must
// be cleared before that button is freed.
void buttons_update(PtrList *buttons, Button **hovered, int clicks) {
  if (!buttons || !hovered) return;
  Button *candidate = nullptr;
  int it = list_first();
  while (Button *button = (Button *)list_next(buttons, &it)) {
    button_tick(button);
    // No break: every button reached needs its tick, and where buttons overlap the later one wins.
    // An empty slot ends the walk early.
    if (button_hit(button, mouse_x(), mouse_y())) candidate = button;
  }
  if (candidate != *hovered) {
    if (candidate) button_hover_on(candidate);
    if (*hovered) {
      // Release comes first because it shows the hovered picture while that flag is set;
      // button_hover_off then restores the normal one.
      button_release(*hovered);
      button_hover_off(*hovered);
    }
    *hovered = candidate;
  }
  if (!*hovered) return;
  if (mouse_clicked(1)) {
    if (clicks) button_press(*hovered);
  } else if (!mouse_down(1)) {
    button_release(*hovered);
  }
}
