/*
 * Works out where the keyboard focus goes next and draws its ring. A screen turns this tick's keys
 * into a step with focus_key_step and moves along the order built by focus_order with focus_step;
 * for a button list, focus_step_buttons does the ordering and the move in one call. Nothing is
 * kept between calls, so the screen has to remember what is focused and pass it back in.
 */
#include "game/controls/focus.h"

#include <algorithm>
#include <vector>

#include "game/base/list.h"
#include "game/controls/button.h"
#include "game/display/draw.h"
#include "game/display/render_queue.h"
#include "game/input/input.h"

namespace {

constexpr uint8_t RING_BAND[3] = {255, 230, 0};
constexpr uint8_t RING_EDGE[3] = {0, 0, 0};

int middle_y(const FocusTarget &t) { return t.y + t.h / 2; }

void frame(int x, int y, int w, int h, const uint8_t *colour) {
  FillCommand command = {x, y, w, h, {colour[0], colour[1], colour[2], 0}, 1};
  render_queue_add(CMD_FRAME, &command);
}

}  // namespace

void focus_order(const FocusTarget *targets, int count, int *order) {
  for (int i = 0; i < count; ++i) order[i] = i;
  std::stable_sort(order, order + count, [&](int a, int b) {
    if (targets[a].group != targets[b].group) return targets[a].group < targets[b].group;
    return middle_y(targets[a]) < middle_y(targets[b]);
  });
  // Cut each group into rows from the top, then sort each row by x.
  int start = 0;
  // Rows are measured from their first target, not from the previous one, so a slanting chain
  // cannot drift into a single row. With a first height of 40 and middle 120, a middle of 138
  // joins the row and 145 starts the next.
  while (start < count) {
    const FocusTarget &first = targets[order[start]];
    int end = start + 1;
    while (end < count && targets[order[end]].group == first.group &&
           middle_y(targets[order[end]]) - middle_y(first) <= first.h / 2)
      ++end;
    std::stable_sort(order + start, order + end, [&](int a, int b) { return targets[a].x < targets[b].x; });
    start = end;
  }
}

int focus_step(int position, int count, int step) {
  if (count <= 0) return -1;
  if (position < 0 || position >= count) return step < 0 ? count - 1 : 0;
  // The remainder of a negative number is negative in C++, hence the second one: position 0, step
  // -1 and count 5 give -1, then 4.
  return ((position + step) % count + count) % count;
}

int focus_key_step(bool arrows) {
  if (key_pressed(KEY_TAB)) return shift_down() ? -1 : 1;
  if (!arrows) return 0;
  if (key_pressed(KEY_DOWN) || key_pressed(KEY_RIGHT)) return 1;
  if (key_pressed(KEY_UP) || key_pressed(KEY_LEFT)) return -1;
  return 0;
}

void focus_ring_draw(int x, int y, int w, int h) {
  frame(x - 4, y - 4, w + 8, h + 8, RING_EDGE);
  frame(x - 3, y - 3, w + 6, h + 6, RING_BAND);
  frame(x - 2, y - 2, w + 4, h + 4, RING_BAND);
  frame(x - 1, y - 1, w + 2, h + 2, RING_EDGE);
  // The four sides are put back from the background next frame.
  const RectCommand sides[4] = {{x - 4, y - 4, w + 8, 4}, {x - 4, y + h, w + 8, 4},
                                {x - 4, y, 4, h}, {x + w, y, 4, h}};
  // Four strips instead of one rectangle leave the pixels inside the ring alone.
  for (const RectCommand &side : sides) render_queue_add_next(CMD_RESTORE, &side);
}

Button *focus_step_buttons(const PtrList *buttons, const Button *current, int step) {
  if (!buttons) return nullptr;
  std::vector<Button *> list;
  std::vector<FocusTarget> areas;
  int it = list_first();
  while (Button *button = static_cast<Button *>(list_next(buttons, &it))) {
    list.push_back(button);
    areas.push_back({button->x, button->y, button->width, button->height, 0});
  }
  std::vector<int> order(list.size());
  focus_order(areas.data(), int(areas.size()), order.data());
  // current is only compared, never read; a button no longer in the list counts as nothing
  // focused.
  int position = -1;
  for (size_t i = 0; i < order.size(); ++i)
    if (list[size_t(order[i])] == current) position = int(i);
  position = focus_step(position, int(order.size()), step);
  return position < 0 ? nullptr : list[size_t(order[size_t(position)])];
}

void focus_ring_button(const Button *button) {
  if (button) focus_ring_draw(button->x, button->y, button->width, button->height);
}
