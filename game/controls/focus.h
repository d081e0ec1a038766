// The keyboard focus: the thing Enter acts on, moved with Tab and Shift+Tab
// (and on some screens the arrow keys), shown by a ring around it. A screen
// lists what can take the focus as targets; focus_order puts them in the
// order Tab visits them, focus_step moves along it, and focus_ring_draw
// draws the ring in the screen's draw step. Main thread only.
#pragma once

// One thing that can take the focus: its rectangle on screen and its group.
// Groups are visited in increasing order; inside a group, rows from top to
// bottom and each row from left to right.
struct FocusTarget {
  int x, y, w, h;
  int group;
};

// Writes the indices 0 .. count - 1 into order in the order Tab visits the
// targets. Targets whose middles lie within half a height of the first target
// of a row (taken from the top) share that row, so pieces lying a little
// askew in a box still read as one row.
void focus_order(const FocusTarget *targets, int count, int *order);
// The position step moves to along an order of count entries, wrapping
// around; from -1 (nothing focused) a forward step goes to 0 and a backward
// one to the last. -1 when count is 0.
int focus_step(int position, int count, int step);
// +1 for Tab, -1 for Shift+Tab (with arrows: also Down/Right and Up/Left),
// else 0, from this tick's key presses.
int focus_key_step(bool arrows);

// The ring around the rectangle: a 2-pixel light yellow band between two
// 1-pixel black lines, so it stands out at better than 3:1 from whatever lies
// inside and outside it. Wiped again next frame.
void focus_ring_draw(int x, int y, int w, int h);

// The button step moves the focus to along a screen's buttons in Tab order
// (current none: from either end); none when the list is empty.
struct Button;
struct PtrList;
Button *focus_step_buttons(const PtrList *buttons, const Button *current, int step);
// The ring around a button (none: nothing).
void focus_ring_button(const Button *button);

// Keys the focus uses, beside input.h's.
constexpr int KEY_TAB = 9;
constexpr int KEY_HOME = 278;
constexpr int KEY_END = 279;
constexpr int KEY_RIGHT = 275;
constexpr int KEY_LEFT = 276;
