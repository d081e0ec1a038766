// The title screen: puzzle list, sliding preview, button column and hints.
#include "game/screens/title.h"

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "game/audio/sound.h"
#include "game/base/list.h"
#include "game/base/text.h"
#include "game/controls/button.h"
#include "game/controls/captions.h"
#include "game/controls/focus.h"
#include "game/display/draw.h"
#include "game/display/render_queue.h"
#include "game/display/render_thread.h"
#include "game/display/video.h"
#include "game/images/font.h"
#include "game/images/image.h"
#include "game/input/cursor.h"
#include "game/input/input.h"
#include "game/puzzle/puzzle_table.h"
#include "game/records/prefs.h"
#include "game/records/scores.h"
#include "game/screens/dialog.h"
#include "game/screens/play.h"
#include "game/screens/score.h"
#include "game/shell/screen.h"
#include "game/shell/session.h"

namespace {

// Picture indices (file number - 1).
constexpr int PIC_BACKGROUND = 0;
constexpr int PIC_ICON = 1;     // + puzzle
constexpr int PIC_PREVIEW = 12; // + puzzle
constexpr int PIC_STUDY = 23;   // normal; hover + 6, pressed + 12
constexpr int PIC_PLAY = 24;
constexpr int PIC_SCORES = 25;
constexpr int PIC_NAME = 26;
constexpr int PIC_HELP = 27;
constexpr int PIC_EXIT = 28;
constexpr int PIC_HEADING = 41;
constexpr int PIC_STUDY_TRANSITION = 42;
constexpr int PIC_CREDITS = 43;  // 044 / 045 / 046: consecutive states
constexpr int PIC_MASTER_MARK = 46;
constexpr int PIC_QUIT = 47;     // 048 / 049 / 050
constexpr int PIC_FOOTER = 50;
constexpr int PIC_SUBHEADING = 54;

// The list: rows 35 pixels apart from y = 130, clickable from x = 30 to 300,
// where the longest name ends; the Quit button stands right of it.
constexpr int LIST_LEFT = 30;
constexpr int LIST_RIGHT = 300;
constexpr int QUIT_X = 310;
constexpr int QUIT_Y = 121;
constexpr int LIST_TOP = 130;
constexpr int ROW_HEIGHT = 35;

// The preview window's left edge and vertical centre.
constexpr int PREVIEW_X = 400;
constexpr int PREVIEW_CENTER_Y = 192;
constexpr int SLIDE_STEPS = 10;

constexpr int COLUMN_RIGHT = 795;
constexpr int NOTICE_WIDTH = 610;  // the start-up notice ends left of the button column

constexpr uint8_t TEXT_GREY[3] = {235, 235, 235};
constexpr uint8_t NAME_YELLOW[3] = {255, 255, 0};

enum : uint32_t {
  FLAG_REDRAW = 0x01,
  FLAG_SLIDING = 0x02,
  FLAG_TOGGLE = 0x04,     // the next slide runs rightwards
  FLAG_SKIP_DRAW = 0x08,  // a transition has painted the frame itself
};

struct ClipWindow {
  int x, y, w, h;
};

struct TitleState {
  Image *pictures[TITLE_PICTURE_COUNT];
  int selected_row;
  int shown_row;
  int pending_row;
  uint32_t flags;
  PtrList *buttons;  // Button, owned
  Button *hovered;
  Button *play_button;
  Button *exit_button;
  Button *study_button;
  Button *focused;  // the button Enter presses; none: Enter plays
  uint32_t master_mask;
  int highlight;      // red and green of the selected row's name
  int highlight_dir;  // +1 or -1
  ImageSlide slides[2];  // outgoing, incoming
  ClipWindow windows[2];
};

TitleState title;

enum { SLIDE_OUT = 0, SLIDE_IN = 1 };

bool valid_row(int row) { return row >= 0 && row < TITLE_ROW_COUNT; }

// Adds a button with the picture states normal, normal + step, normal + 2 step.
Button *add_button(int normal, int step, int x, int y, ButtonAction action) {
  Button *button = button_create();
  if (!button) return nullptr;
  button_init(button, title.pictures[normal], title.pictures[normal + step], title.pictures[normal + 2 * step],
              nullptr);
  button_set_action(button, action, nullptr, 0);
  button->x = x;
  button->y = y;
  if (list_append(title.buttons, button) < 0) {
    button_free(button);
    return nullptr;
  }
  return button;
}

void credits_action(Button *, void *, int) { screen_request(SCREEN_CREDITS); }

void name_action(Button *, void *, int) {
  dialog_ask_name(DIALOG_NAME_TITLE);
  screen_request(SCREEN_DIALOG);
}

void show_hints() {
  if (captions_running()) return;
  captions_clear();
  if (HintCaption *pick = caption_create()) {
    text_copy(&pick->text, "Click (or press Up and Down) to select a puzzle.");
    pick->x = 210;
    pick->y = 115;
    pick->line_x1[0] = 217;
    pick->line_y1[0] = 120;
    pick->line_x2[0] = 186;
    pick->line_y2[0] = 140;
    pick->line_count = 1;
    pick->start = 0;
    captions_add(pick);
  }
  if (HintCaption *buttons = caption_create()) {
    text_copy(&buttons->text, "Use these buttons (or S and Enter) to study or play.");
    buttons->x = 476;
    buttons->y = 461;
    buttons->line_x1[0] = 708;
    buttons->line_y1[0] = 458;
    buttons->line_x2[0] = 730;
    buttons->line_y2[0] = 484;
    buttons->line_count = 1;
    buttons->start = 100;
    captions_add(buttons);
  }
  captions_start();
}

void help_action(Button *, void *, int) { show_hints(); }

// Exit and Quit ask the same question, so a stray click never ends the game.
void exit_action(Button *, void *, int) {
  dialog_ask_exit(SCREEN_TITLE);
  screen_request(SCREEN_DIALOG);
}

void play_action(Button *, void *, int) {
  if (!valid_row(title.selected_row)) return;
  session_select_puzzle(game_session, PUZZLE_LIST_ORDER[title.selected_row]);
  play_request_new_game();
  dialog_ask_name(DIALOG_NAME_THEN_PLAY);
  screen_request(SCREEN_DIALOG);
}

// Grows a box from the screen's centre until it covers the screen, sending
// only its four edge strips to the window each step, so the picture already
// drawn on the screen surface appears from the middle out. A step slower than
// threshold_ms widens the strips so the reveal keeps its pace on slow displays.
void box_reveal(int threshold_ms) {
  using Clock = std::chrono::steady_clock;
  int left = SCREEN_WIDTH / 2, top = SCREEN_HEIGHT / 2, width = 1, height = 1, step = 1;
  Clock::time_point start = Clock::now();
  for (;;) {
    bool changed = false;
    if (left > 0) {
      left = left - step < 0 ? 0 : left - step;
      width = width + 2 * step > SCREEN_WIDTH ? SCREEN_WIDTH : width + 2 * step;
      changed = true;
    }
    if (top > 0) {
      top = top - step < 0 ? 0 : top - step;
      height = height + 2 * step > SCREEN_HEIGHT ? SCREEN_HEIGHT : height + 2 * step;
      changed = true;
    }
    Clock::time_point now = Clock::now();
    if (std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count() > threshold_ms) step++;
    start = now;
    if (!changed) break;
    dirty_rect_add(left, top, step, height);
    dirty_rect_add(left + width - step, top, step, height);
    dirty_rect_add(left, top, width, step);
    dirty_rect_add(left, top + height - step, width, step);
    dirty_rects_flush();
  }
}

// The passage to the study screen: the transition picture, then the
// background, each revealed from the centre, drawn straight to the screen
// while the render thread is held.
void study_transition() {
  if (!render_running.load()) return;  // no screen to draw on
  sound_update();
  render_pause(2);
  draw_image(title.pictures[PIC_STUDY_TRANSITION], 0, 0);
  box_reveal(20);
  draw_image(title.pictures[PIC_BACKGROUND], 0, 0);
  box_reveal(10);
  render_resume();
  title.flags |= FLAG_SKIP_DRAW;
}

void study_action(Button *, void *, int) {
  if (!valid_row(title.selected_row)) return;
  session_select_puzzle(game_session, PUZZLE_LIST_ORDER[title.selected_row]);
  study_transition();
  screen_request(SCREEN_STUDY);
}

void scores_action(Button *, void *, int) {
  if (!valid_row(title.selected_row)) return;
  sound_play(SOUND_SCORE_LOG);
  score_screen_setup(PUZZLE_LIST_ORDER[title.selected_row]);
  screen_request(SCREEN_SCORE);
}

const char *player_name() {
  return game_session && game_session->player_name ? game_session->player_name : nullptr;
}

// The buttons of the right-hand column, bottom to top Exit, Help, Credits,
// Name and, once a puzzle is picked, Scores, Play and Study, sized by the
// Name button's picture; plus Quit under the heading, right of the list.
void build_column() {
  list_clear(title.buttons);
  title.hovered = nullptr;
  title.play_button = nullptr;
  title.exit_button = nullptr;
  title.study_button = nullptr;
  title.focused = nullptr;
  const Image *name = title.pictures[PIC_NAME];
  int w = name ? name->width : 0, h = name ? name->height : 0;
  int x = COLUMN_RIGHT - w;
  add_button(PIC_QUIT, 1, QUIT_X, QUIT_Y, exit_action);
  add_button(PIC_CREDITS, 1, x, 585 - 3 * h, credits_action);
  add_button(PIC_NAME, 6, x, 580 - 4 * h, name_action);
  add_button(PIC_HELP, 6, x, 590 - 2 * h, help_action);
  title.exit_button = add_button(PIC_EXIT, 6, x, 595 - h, exit_action);
  const char *player = player_name();
  title.master_mask = player ? scores_master_mask(player) : 0;
  if (title.selected_row == -1) return;
  title.play_button = add_button(PIC_PLAY, 6, x, 570 - 6 * h, play_action);
  title.study_button = add_button(PIC_STUDY, 6, x, 565 - 7 * h, study_action);
  add_button(PIC_SCORES, 6, x, 575 - 5 * h, scores_action);
}

void pick_row() {
  int pick = -2;
  if (mouse_clicked(1)) {
    int x = mouse_x(), y = mouse_y();
    if (x >= LIST_LEFT && x <= LIST_RIGHT && y >= LIST_TOP && (y - LIST_TOP) / ROW_HEIGHT < TITLE_ROW_COUNT)
      pick = (y - LIST_TOP) / ROW_HEIGHT;
  }
  if (pick == -2) {
    if (key_pressed(KEY_DOWN))
      pick = title.selected_row == -1 ? 0 : title.selected_row + 1;
    else if (key_pressed(KEY_UP))
      pick = title.selected_row == -1 ? TITLE_ROW_COUNT - 1 : title.selected_row - 1;
    else if (key_pressed(KEY_HOME))
      pick = 0;
    else if (key_pressed(KEY_END))
      pick = TITLE_ROW_COUNT - 1;
    if (pick != -2) title.focused = nullptr;  // the list has the keys again
  }
  if (pick == -2 || captions_running()) return;
  if (pick < 0) pick = 0;
  if (pick >= TITLE_ROW_COUNT) pick = TITLE_ROW_COUNT - 1;
  if (pick == title.selected_row) return;
  title.selected_row = pick;
  sound_play(SOUND_BOARD_SLIDE);
}

void start_slides() {
  Image *incoming = title.pictures[PIC_PREVIEW + PUZZLE_LIST_ORDER[title.selected_row]];
  bool rightwards = title.flags & FLAG_TOGGLE;
  if (valid_row(title.shown_row)) {
    Image *outgoing = title.pictures[PIC_PREVIEW + PUZZLE_LIST_ORDER[title.shown_row]];
    int w = outgoing->width, h = outgoing->height, y = PREVIEW_CENTER_Y - h / 2;
    slide_start(&title.slides[SLIDE_OUT], outgoing, PREVIEW_X, y, rightwards ? PREVIEW_X + w : PREVIEW_X - w, y,
                SLIDE_STEPS);
    title.windows[SLIDE_OUT] = {PREVIEW_X, y, w, h};
  }
  int w = incoming->width, h = incoming->height, y = PREVIEW_CENTER_Y - h / 2;
  slide_start(&title.slides[SLIDE_IN], incoming, rightwards ? PREVIEW_X - w : PREVIEW_X + w, y, PREVIEW_X, y,
              SLIDE_STEPS);
  title.windows[SLIDE_IN] = {PREVIEW_X, y, w, h};
  title.flags |= FLAG_SLIDING;
  title.flags ^= FLAG_TOGGLE;
  title.pending_row = title.selected_row;
  build_column();
}

void move_preview() {
  if (title.flags & FLAG_SLIDING) {
    bool stepped = false;
    for (ImageSlide &slide : title.slides) {
      if (slide.image && !(slide.flags & SLIDE_ARRIVED)) {
        slide_step(&slide);
        stepped = true;
      }
    }
    if (!stepped) {
      title.shown_row = title.pending_row;
      title.flags &= ~FLAG_SLIDING;
    }
  } else if (title.shown_row != title.selected_row && valid_row(title.selected_row)) {
    start_slides();
  }
}

// Hover and click over the column, with clicks ignored while hints run.
// True when a button was pressed.
bool update_buttons() {
  Button *hit = nullptr;
  int it = list_first();
  while (Button *button = static_cast<Button *>(list_next(title.buttons, &it))) {
    button_tick(button);
    if (button_hit(button, mouse_x(), mouse_y())) hit = button;
  }
  if (hit != title.hovered) {
    if (hit) button_hover_on(hit);
    if (title.hovered) {
      button_release(title.hovered);
      button_hover_off(title.hovered);
    }
    title.hovered = hit;
  }
  if (!title.hovered) return false;
  if (mouse_clicked(1)) {
    if (captions_running()) return false;
    captions_stop();
    button_press(title.hovered);
    return true;
  }
  if (!mouse_down(1)) button_release(title.hovered);
  return false;
}

// Return plays and Escape asks to exit, even while hints run.
void press_key_button(Button *button) {
  captions_stop();
  button_press(button);
  button_flash(button);
}

void pulse_highlight() {
  title.highlight += title.highlight_dir;
  if (title.highlight_dir > 0 && title.highlight >= 250)
    title.highlight_dir = -1;
  else if (title.highlight_dir < 0 && title.highlight <= 180)
    title.highlight_dir = 1;
}

void queue_clipped(const ImageSlide &slide, const ClipWindow &window) {
  ClippedCommand draw = {slide.image, slide.x, slide.y, window.x, window.y, window.w, window.h};
  render_queue_add(CMD_DRAW_CLIPPED, &draw);
  RectCommand restore = {window.x, window.y, window.w, window.h};
  render_queue_add_next(CMD_RESTORE, &restore);
}

void draw_static_parts() {
  image_draw_background(title.pictures[PIC_BACKGROUND], 0, 0);
  for (int row = 0; row < TITLE_ROW_COUNT; ++row)
    image_draw_background(title.pictures[PIC_ICON + PUZZLE_LIST_ORDER[row]], LIST_LEFT, LIST_TOP + ROW_HEIGHT * row);
  Image *footer = title.pictures[PIC_FOOTER];
  image_draw_background(footer, center_x(footer->width), 595 - footer->height);
  RectCommand all = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
  render_queue_add(CMD_RESTORE, &all);
}

void draw_preview() {
  bool sliding = title.flags & FLAG_SLIDING;
  if (!valid_row(title.shown_row) && !sliding) {
    text_draw("Choose a puzzle", 450, 200, TEXT_GREY, TEXT_ERASE_NEXT);
    return;
  }
  for (int s = 0; s < 2; ++s)
    if (title.slides[s].image) queue_clipped(title.slides[s], title.windows[s]);
  const ImageSlide &in = title.slides[SLIDE_IN];
  if (!sliding && in.image && valid_row(title.shown_row)) {
    const char *name = puzzle_name(PUZZLE_LIST_ORDER[title.shown_row]);
    int width = 0;
    text_measure(name, &width, nullptr, nullptr);
    text_draw(name, in.x + in.image->width / 2 - width / 2, in.y - 10, TEXT_GREY, TEXT_ERASE_NEXT);
  }
}

}  // namespace

int title_load() {
  title = TitleState{};
  title.selected_row = title.shown_row = title.pending_row = -1;
  title.slides[SLIDE_OUT].flags = title.slides[SLIDE_IN].flags = SLIDE_ARRIVED;
  title.buttons = list_create();
  if (!title.buttons) return -1;
  list_set_free_func(title.buttons, button_free);
  return imageset_load(title.pictures, TITLE_PICTURE_COUNT, "title/");
}

void title_unload() {
  imageset_free(title.pictures, TITLE_PICTURE_COUNT);
  list_free(title.buttons);
  title.buttons = nullptr;
  title.hovered = title.play_button = title.exit_button = title.study_button = title.focused = nullptr;
}

void title_enter() {
  cursor_select(CURSOR_NORMAL);
  cursor_show(1);
  title.flags |= FLAG_REDRAW;
  title.pending_row = title.shown_row;
  build_column();
  title.highlight = 180;
  title.highlight_dir = 1;
}

// A slide cut short by leaving is complete on return: its preview is the
// shown one, so entering again does not slide it in a second time.
void title_leave() {
  slide_finish(&title.slides[SLIDE_OUT]);
  slide_finish(&title.slides[SLIDE_IN]);
  if (title.flags & FLAG_SLIDING) {
    title.shown_row = title.pending_row;
    title.flags &= ~FLAG_SLIDING;
  }
}

void title_input() {
  pick_row();
  move_preview();
  if (int step = focus_key_step(false)) title.focused = focus_step_buttons(title.buttons, title.focused, step);
  if (!update_buttons()) {
    Button *enter = title.focused ? title.focused : title.play_button;
    if ((key_pressed(KEY_RETURN) || key_pressed(KEY_KP_ENTER)) && enter)
      press_key_button(enter);
    else if (key_pressed(KEY_S) && title.study_button && !title.focused)
      press_key_button(title.study_button);
    else if (key_pressed(KEY_ESCAPE) && title.exit_button)
      press_key_button(title.exit_button);
  }
  pulse_highlight();
}

void title_draw() {
  if (title.flags & FLAG_SKIP_DRAW) {
    title.flags &= ~FLAG_SKIP_DRAW;
    return;
  }
  if (title.flags & FLAG_REDRAW) {
    draw_static_parts();
    title.flags &= ~FLAG_REDRAW;
  }
  Image *heading = title.pictures[PIC_HEADING];
  Image *subheading = title.pictures[PIC_SUBHEADING];
  image_draw(heading, 30, 14, true);
  image_draw(subheading, 30 + heading->width / 2 - subheading->width / 2, 97, true);
  const uint8_t highlight[3] = {static_cast<uint8_t>(title.highlight), static_cast<uint8_t>(title.highlight), 64};
  for (int row = 0; row < TITLE_ROW_COUNT; ++row) {
    int puzzle = PUZZLE_LIST_ORDER[row];
    text_draw(puzzle_name(puzzle), 70, 148 + ROW_HEIGHT * row, row == title.selected_row ? highlight : TEXT_GREY,
              TEXT_ERASE_NEXT);
    if (title.master_mask & (1u << puzzle))
      image_draw(title.pictures[PIC_MASTER_MARK], 22, 135 + ROW_HEIGHT * row, true);
  }
  draw_preview();
  int it = list_first();
  while (Button *button = static_cast<Button *>(list_next(title.buttons, &it))) button_draw(button);
  focus_ring_button(title.focused);
  if (const char *player = player_name()) text_draw(player, 15, 582, NAME_YELLOW, TEXT_ERASE_NEXT);
  // Found at start-up: the player learns before playing that results will not be kept.
  if (const char *problem = data_folder_problem()) {
    char notice[320];
    std::snprintf(notice, sizeof notice, "Your scores cannot be saved: %s", problem);
    // Wrapped between the list and the player's name, left of the button column.
    text_wrap(notice, NOTICE_WIDTH);
    text_draw(notice, 15, 552, NAME_YELLOW, TEXT_ERASE_NEXT);
  }
}

Image *title_background() { return title.pictures[PIC_BACKGROUND]; }
Image *title_heading() { return title.pictures[PIC_HEADING]; }
Image *title_icon(int puzzle) {
  return puzzle >= 0 && puzzle < PUZZLE_COUNT ? title.pictures[PIC_ICON + puzzle] : nullptr;
}
Image *title_preview(int puzzle) {
  return puzzle >= 0 && puzzle < PUZZLE_COUNT ? title.pictures[PIC_PREVIEW + puzzle] : nullptr;
}
Image *title_quit_picture(int k) { return k >= 0 && k < 3 ? title.pictures[PIC_QUIT + k] : nullptr; }

int title_selected_row() { return title.selected_row; }
int title_shown_row() { return title.shown_row; }
bool title_sliding() { return title.flags & FLAG_SLIDING; }
int title_button_count() { return title.buttons ? title.buttons->count : 0; }
unsigned title_master_mask() { return title.master_mask; }
