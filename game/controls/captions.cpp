// Hint captions, their clock, the per-tick caption and key-sequence step, and
// the overlay drawing.
#include "game/controls/captions.h"

#include <stdlib.h>

#include "game/audio/sound.h"
#include "game/base/error_log.h"
#include "game/base/list.h"
#include "game/base/text.h"
#include "game/controls/button.h"
#include "game/controls/sound_mark.h"
#include "game/display/video.h"
#include "game/display/draw.h"
#include "game/display/render_queue.h"
#include "game/images/font.h"
#include "game/input/cursor.h"
#include "game/input/input.h"

namespace {

constexpr int PULSE_LOW = 185;   // below this the colour turns brighter again
constexpr int PULSE_HIGH = 252;  // above this it turns darker again
constexpr uint8_t FRAME_COLOUR[4] = {255, 255, 255, 0};
constexpr uint8_t LINE_COLOUR[4] = {0, 0, 128, 0};

// What the module keeps between ticks. latest_start is the largest start among the listed captions
// and decides whether a skip jumps on or ends the run.
struct CaptionState {
  int running = 0;
  PtrList *list = nullptr;
  int clock = 0;
  int latest_start = 0;
};

CaptionState state;

void pulse(HintCaption *caption) {
  if (caption->frozen) return;
  caption->red += caption->colour_step;
  caption->green += caption->colour_step;
  caption->blue += caption->colour_step;
  // Red alone is tested, as the three channels move together. From 255 it falls by 4 a tick to
  // 183, the first value below PULSE_LOW, then climbs back to 255, the first above PULSE_HIGH: 18
  // ticks each way.
  if (caption->red < PULSE_LOW || caption->red > PULSE_HIGH)
    caption->colour_step = -caption->colour_step;
}

void freeze(HintCaption *caption) {
  caption->red = caption->green = caption->blue = 255;
  caption->colour_step = -4;
  caption->frozen = 1;
}

// pulse bounds red alone, so green and blue of a caption coloured by hand can leave 0 to 255;
// without the clamp the cast would wrap 260 to 4.
uint8_t channel(int value) {
  return (uint8_t)(value < 0 ? 0 : value > 255 ? 255 : value);
}

// The clock value a skip moves to: the first start at or after the clock (a
// caption that came up in this very tick counts), else the latest start.
int next_start() {
  int next = state.latest_start;
  bool found = false;
  int it = list_first();
  while (HintCaption *caption = (HintCaption *)list_next(state.list, &it)) {
    // With the clock at 30 and starts 0, 60 and 120, the result is 60.
    if (caption->start >= state.clock && (!found || caption->start < next)) {
      next = caption->start;
      found = true;
    }
  }
  return next;
}

void caption_draw(const HintCaption *caption) {
  const uint8_t colour[3] = {channel(caption->red), channel(caption->green),
                             channel(caption->blue)};
  text_draw(caption->text, caption->x, caption->y, colour, TEXT_DARK_BOX | TEXT_ERASE_NEXT);

  FillCommand frame = {0, 0, 0, 0, {FRAME_COLOUR[0], FRAME_COLOUR[1], FRAME_COLOUR[2], FRAME_COLOUR[3]}, 0};
  caption_frame(caption, &frame.x, &frame.y, &frame.w, &frame.h);
  render_queue_add(CMD_FRAME, &frame);

  int lines = caption->line_count;
  // A caption filled in by hand may carry another count, while the line arrays hold
  // CAPTION_MAX_LINES entries.
  if (lines < 0) lines = 0;
  if (lines > CAPTION_MAX_LINES) lines = CAPTION_MAX_LINES;
  for (int i = 0; i < lines; i++) {
    int x1 = caption->line_x1[i], y1 = caption->line_y1[i];
    int x2 = caption->line_x2[i], y2 = caption->line_y2[i];
    LineCommand line = {x1, y1, x2, y2,
                        {LINE_COLOUR[0], LINE_COLOUR[1], LINE_COLOUR[2], LINE_COLOUR[3]}, 1};
    render_queue_add(CMD_LINE, &line);
    // Both ends count, hence the + 1: a line from (100, 50) to (90, 70) is wiped as 11 by 21
    // pixels at (90, 50).
    RectCommand wipe = {x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, abs(x2 - x1) + 1, abs(y2 - y1) + 1};
    render_queue_add_next(CMD_RESTORE, &wipe);
  }
}

}  // namespace

// Dropping the old list first lets a second call start afresh. With caption_free installed,
// clearing the list also releases each caption's text.
int captions_init() {
  captions_free();
  state.list = list_create();
  if (!state.list) return -1;
  list_set_free_func(state.list, caption_free);
  key_sequence_reset();
  return 1;
}

void captions_free() {
  list_free(state.list);
  state = CaptionState();
}

HintCaption *caption_create() {
  HintCaption *caption = (HintCaption *)calloc(1, sizeof(HintCaption));
  if (!caption) {
    error_log_out_of_memory();
    return nullptr;
  }
  caption->red = caption->green = caption->blue = 255;
  caption->colour_step = -4;
  return caption;
}

void caption_free(void *element) {
  HintCaption *caption = (HintCaption *)element;
  if (!caption) return;
  free(caption->text);
  free(caption);
}

// The frame matches the dark box text_draw puts behind the text: 2 pixels
// around the measured text.
void caption_frame(const HintCaption *caption, int *x, int *y, int *width, int *height) {
  // The text reaches h above caption->y and t below it. With x 50, y 40, w 100, h 12 and t 3 the
  // frame is 104 by 19 at (48, 26).
  int w = 0, h = 0, t = 0;
  text_measure(caption->text, &w, &h, &t);
  *x = caption->x - 2;
  *y = caption->y - h - 2;
  *width = w + 4;
  *height = h + t + 4;
}

int caption_place(HintCaption *caption, const char *text, int x, int top, int width) {
  if (text_copy(&caption->text, text) < 0) return -1;
  text_wrap(caption->text, width);
  int w = 0, h = 0;
  text_measure(caption->text, &w, &h, nullptr);
  // The furthest left edge that still fits: a text 96 wide gives 695, so x 750 moves back to 695.
  const int frame_right = CAPTION_RIGHT_EDGE - (w + 4);
  int frame_x = x == CAPTION_RIGHT_ALIGNED || x > frame_right ? frame_right : x;
  if (x == CAPTION_CENTRED) frame_x = center_x(w + 4);
  caption->x = frame_x + 2;
  caption->y = top + h + 2;
  return 1;
}

// Measures the caption's text, so caption_place has to come first. For a frame of 104 by 19 at
// (48, 26) and the target (200, 10), the line starts at (152, 25). Lines beyond the limit are
// dropped.
void caption_point_at(HintCaption *caption, int x, int y) {
  if (caption->line_count >= CAPTION_MAX_LINES) return;
  int fx = 0, fy = 0, fw = 0, fh = 0;
  caption_frame(caption, &fx, &fy, &fw, &fh);
  // The nearest point on the frame's outline, just outside it.
  const int px = x < fx ? fx - 1 : x > fx + fw ? fx + fw : x;
  const int py = y < fy ? fy - 1 : y > fy + fh ? fy + fh : y;
  const int k = caption->line_count++;
  caption->line_x1[k] = px;
  caption->line_y1[k] = py;
  caption->line_x2[k] = x;
  caption->line_y2[k] = y;
}

void captions_clear() {
  state.clock = 0;
  state.latest_start = 0;
  if (state.list) list_clear(state.list);
  state.running = 0;
}

// Takes the caption over even when it fails, so the caller must not use or free it after a -1.
int captions_add(HintCaption *caption) {
  if (!caption) return -1;
  if (!state.list || list_append(state.list, caption) < 0) {
    caption_free(caption);
    return -1;
  }
  // start is read here once for the skip logic, so it has to be set before the caption is added.
  if (caption->start > state.latest_start) state.latest_start = caption->start;
  return 1;
}

void captions_start() {
  state.running = 1;
}

void captions_stop() {
  state.running = 0;
}

int captions_running() {
  return state.running;
}

int captions_clock() {
  return state.clock;
}

bool captions_step() {
  if (state.running && state.list) {
    state.clock++;
    int it = list_first();
    while (HintCaption *caption = (HintCaption *)list_next(state.list, &it)) {
      // Captions still waiting for their start pulse too, which keeps those created with the
      // default colour in step with each other.
      pulse(caption);
      // The clock has already moved on, so a caption with start 0 chimes on the first step. A skip
      // sets the clock to the start itself, and the chime follows one tick later.
      if (state.clock == caption->start + 1) controls_play_sound(SOUND_SCORE_SHOW);
      if (state.clock >= caption->start + CAPTION_PULSE_TICKS) freeze(caption);
    }
    if (state.clock > CAPTION_SKIP_AFTER && (any_key_pressed() || mouse_clicked(1))) {
      if (state.clock < state.latest_start)
        state.clock = next_start();
      else
        state.running = 0;
    }
  }
  if (!key_sequence_step()) return false;
  controls_play_sound(SOUND_PIECE_DISAPPEAR);
  return true;
}

void overlays_draw() {
  sound_mark_draw();
  cursor_draw();
  if (!state.running || !state.list) return;
  int it = list_first();
  while (HintCaption *caption = (HintCaption *)list_next(state.list, &it))
    if (caption->start <= state.clock) caption_draw(caption);
}
