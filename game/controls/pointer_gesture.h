// Telling a click from a drag. A press and release with the pointer staying
// within CLICK_SLOP_PX of where the button went down is a click, even when
// the hand shook a little on the way; once the pointer has gone further away
// the press is a drag, even if it comes back before the release.
#pragma once

constexpr int CLICK_SLOP_PX = 4;

struct PointerGesture {
  int start_x, start_y;  // where the button went down
  bool dragged;          // the pointer went beyond the slop at some point
};

// The button went down at (x, y).
void gesture_begin(PointerGesture *gesture, int x, int y);
// The pointer is at (x, y) while the button is held.
void gesture_track(PointerGesture *gesture, int x, int y);
// Whether the press so far is still a click.
bool gesture_is_click(const PointerGesture *gesture);
