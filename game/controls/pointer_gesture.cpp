/*
 * Tells clicks from drags by setting a lasting flag once the squared distance passes 16: (4, 0)
 * still clicks, (3, 3) drags.
 */
#include "game/controls/pointer_gesture.h"

void gesture_begin(PointerGesture *gesture, int x, int y) {
  gesture->start_x = x;
  gesture->start_y = y;
  gesture->dragged = false;
}

void gesture_track(PointerGesture *gesture, int x, int y) {
  int dx = x - gesture->start_x, dy = y - gesture->start_y;
  if (dx * dx + dy * dy > CLICK_SLOP_PX * CLICK_SLOP_PX) gesture->dragged = true;
}

bool gesture_is_click(const PointerGesture *gesture) { return !gesture->dragged; }
