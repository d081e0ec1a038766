// The study screen: the finished board, its text, fill, clear and piece by piece.
#include "game/screens/study.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "game/base/error_log.h"
#include "game/base/list.h"
#include "game/base/text.h"
#include "game/controls/button.h"
#include "game/controls/captions.h"
#include "game/controls/focus.h"
#include "game/display/draw.h"
#include "game/display/render_queue.h"
#include "game/display/video.h"
#include "game/images/font.h"
#include "game/images/image.h"
#include "game/input/cursor.h"
#include "game/input/input.h"
#include "game/puzzle/piece.h"
#include "game/puzzle/puzzle_state.h"
#include "game/records/scores.h"
#include "game/resources/archive.h"
#include "game/screens/dialog.h"
#include "game/screens/title.h"
#include "game/shell/screen.h"
#include "game/shell/session.h"

namespace {

// Picture indices (file number - 1); hover and pressed follow the normal one.
constexpr int PIC_BACK = 0;
constexpr int PIC_HELP = 3;
constexpr int PIC_CLEAR = 6;
constexpr int PIC_FILL = 9;

constexpr uint8_t TEXT_BLUE[3] = {0, 0, 128};
constexpr int TEXT_BOTTOM = 595;
constexpr int FILL_BOTTOM = 580;  // the Fill button's column bottom; Clear, Help and Back follow 5 pixels apart

enum : uint32_t {
  FLAG_REDRAW = 0x01,
  FLAG_NO_PUZZLE = 0x02,  // the puzzle could not be loaded: the screen only waits to leave
};

struct StudyState {
  Image *pictures[STUDY_PICTURE_COUNT];
  uint32_t flags;
  PtrList *buttons;  // Button, owned
  Button *hovered;
  char *text;        // owned, wrapped
  Piece *cell;       // the space the keys focus, none before the first arrow
};

StudyState study;

PuzzleState *puzzle() { return game_session->puzzle_state; }

void add_button(Image *normal, Image *hovered, Image *pressed, int x, int y, ButtonAction action) {
  Button *button = button_create();
  if (!button) return;
  button_init(button, normal, hovered, pressed, nullptr);
  button_set_action(button, action, nullptr, 0);
  button->x = x;
  button->y = y;
  if (list_append(study.buttons, button) < 0) button_free(button);
}

// One of the column's buttons: pictures first, first + 1, first + 2, right
// edge at x = 795, its top at bottom - rank times the button's height.
void add_column_button(int first, int bottom, int rank, ButtonAction action) {
  Image *normal = study.pictures[first];
  add_button(normal, study.pictures[first + 1], study.pictures[first + 2], 795 - normal->width,
             bottom - rank * normal->height, action);
}

// A caption wrapped to width with its frame's top-left corner at (x, top),
// pointing at each of the points.
void add_caption(const char *text, int x, int top, int width, int start, std::initializer_list<std::pair<int, int>> points) {
  HintCaption *caption = caption_create();
  if (!caption) return;
  if (caption_place(caption, text, x, top, width) < 0) {
    caption_free(caption);
    return;
  }
  caption->start = start;
  for (const auto &[px, py] : points) caption_point_at(caption, px, py);
  if (captions_add(caption) < 0) caption_free(caption);
}

// The first caption lies over the board's lower half, centred, and points
// down into its bottom row; the second stands left of the button column,
// below every board, and points at Fill and Clear.
void show_hints() {
  if (captions_running()) return;
  captions_clear();
  const int bottom = puzzle()->board_y + puzzle()->board_height;
  add_caption("Click spaces on the board (or choose one with the arrows and press Enter) to place or remove pieces.",
              CAPTION_CENTRED, bottom - 150, 560, 0, {{402, bottom - 30}});
  const Image *fill = study.pictures[PIC_FILL];
  const int column_x = 795 - fill->width, fill_middle = FILL_BOTTOM - 4 * fill->height + fill->height / 2;
  add_caption("Use these buttons (or F and C) to fill or clear the board completely.", column_x - 412, 500, 400, 100,
              {{column_x, fill_middle}, {column_x, fill_middle + fill->height + 5}});
  captions_start();
}

// Quit asks first, as on the title screen.
void quit_action(Button *, void *, int) {
  dialog_ask_exit(SCREEN_STUDY);
  screen_request(SCREEN_DIALOG);
}
void back_action(Button *, void *, int) { screen_request(SCREEN_TITLE); }
void help_action(Button *, void *, int) { show_hints(); }
void clear_action(Button *, void *, int) { puzzle_clear_board(puzzle()); }
void fill_action(Button *, void *, int) { puzzle_fill_board(puzzle()); }

// Reads and wraps the puzzle's study text; one that cannot be read leaves
// the previous text.
void read_text(int index) {
  char *name = nullptr, *text = nullptr;
  if (text_format(&name, "study%i.txt", index) >= 0 && archive_read_text(&text, name) >= 0) {
    text_wrap(text, STUDY_TEXT_WIDTH);
    free(study.text);
    study.text = text;
  } else {
    error_log_write("Study text %s could not be read\n", name ? name : "");
    free(text);
  }
  free(name);
}

// A named player sees the study hints by themselves on the first study visit.
void check_hints() {
  const char *name = game_session->player_name;
  if (!name) return;
  PlayerRecord *record = scores_find_player(name, true);
  if (record && (record->seen_mask & SEEN_STUDY_HELP)) return;
  if (record) record->seen_mask |= SEEN_STUDY_HELP;
  show_hints();
}

}  // namespace

int study_load() {
  study = StudyState{};
  study.buttons = list_create();
  if (!study.buttons) return -1;
  list_set_free_func(study.buttons, button_free);
  return imageset_load(study.pictures, STUDY_PICTURE_COUNT, "study/");
}

void study_unload() {
  imageset_free(study.pictures, STUDY_PICTURE_COUNT);
  list_free(study.buttons);
  study.buttons = nullptr;
  study.hovered = nullptr;
  free(study.text);
  study.text = nullptr;
}

void study_enter() {
  cursor_select(CURSOR_NORMAL);
  cursor_show(1);
  study.hovered = nullptr;
  study.cell = nullptr;
  list_clear(study.buttons);
  PuzzleState *state = puzzle();
  int loaded = puzzle_enter(state, game_session->selected_puzzle);
  if (loaded < 0) {
    error_log_write("Puzzle %i could not be loaded; back to the title screen\n", game_session->selected_puzzle);
    study.flags = FLAG_NO_PUZZLE;
    screen_request(SCREEN_TITLE);
    return;
  }
  study.flags = FLAG_REDRAW;
  session_select_puzzle(game_session, loaded);
  puzzle_start(state);
  puzzle_study_view(state);
  read_text(loaded);
  if (Image *quit = title_quit_picture(0))
    add_button(quit, title_quit_picture(1), title_quit_picture(2), 5, 595 - quit->height, quit_action);
  add_column_button(PIC_BACK, 595, 1, back_action);
  add_column_button(PIC_HELP, 590, 2, help_action);
  add_column_button(PIC_CLEAR, 585, 3, clear_action);
  add_column_button(PIC_FILL, FILL_BOTTOM, 4, fill_action);
  check_hints();
}

// The keys: the arrows move a focus over the board's spaces and Enter acts
// on the focused one as a click would; F fills, C clears, Escape or B goes back.
void use_keys() {
  PuzzleState *state = puzzle();
  if (captions_running()) return;
  if (key_pressed(KEY_F)) fill_action(nullptr, nullptr, 0);
  if (key_pressed(KEY_C)) clear_action(nullptr, nullptr, 0);
  if (key_pressed(KEY_ESCAPE) || key_pressed(KEY_B)) back_action(nullptr, nullptr, 0);
  int column = study.cell ? study.cell->column : 0, row = study.cell ? study.cell->row : 0;
  bool moved = false;
  if (key_pressed(KEY_LEFT)) column -= 1, moved = true;
  if (key_pressed(KEY_RIGHT)) column += 1, moved = true;
  if (key_pressed(KEY_UP)) row -= 1, moved = true;
  if (key_pressed(KEY_DOWN)) row += 1, moved = true;
  if (moved) {
    if (!study.cell) column = row = 0;  // the first arrow shows the focus on the first space
    if (Piece *cell = cell_at(state, column, row)) study.cell = cell;
  }
  if (study.cell && (key_pressed(KEY_RETURN) || key_pressed(KEY_KP_ENTER)))
    puzzle_study_click(state, state->board_x + study.cell->x + study.cell->width / 2,
                       state->board_y + study.cell->y + study.cell->height / 2);
}

void study_input() {
  if (study.flags & FLAG_NO_PUZZLE) return;
  use_keys();
  Button *hit = nullptr;
  int it = list_first();
  while (Button *button = static_cast<Button *>(list_next(study.buttons, &it))) {
    button_tick(button);
    if (button_hit(button, mouse_x(), mouse_y())) hit = button;
  }
  if (hit != study.hovered) {
    if (hit) button_hover_on(hit);
    if (study.hovered) {
      button_release(study.hovered);
      button_hover_off(study.hovered);
    }
    study.hovered = hit;
  }
  if (study.hovered) {
    if (mouse_clicked(1) && !captions_running()) {
      captions_stop();
      button_press(study.hovered);
    } else if (!mouse_down(1)) {
      button_release(study.hovered);
    }
  } else if (mouse_clicked(1) && !captions_running()) {
    puzzle_study_click(puzzle(), mouse_x(), mouse_y());
  }
  puzzle_tick(puzzle());
}

void study_draw() {
  if (study.flags & FLAG_NO_PUZZLE) return;
  if (study.flags & FLAG_REDRAW) {
    puzzle_draw_background(puzzle());
    if (study.text) {
      int width = 0;
      text_measure(study.text, &width, nullptr, nullptr);
      text_draw(study.text, STUDY_TEXT_LEFT + (STUDY_TEXT_WIDTH - width) / 2, TEXT_BOTTOM, TEXT_BLUE,
                TEXT_TO_BACKGROUND);
    }
    RectCommand all = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    render_queue_add(CMD_RESTORE, &all);
    study.flags &= ~FLAG_REDRAW;
  }
  puzzle_draw_frame(puzzle());
  int it = list_first();
  while (Button *button = static_cast<Button *>(list_next(study.buttons, &it))) button_draw(button);
  if (const Piece *cell = study.cell)
    focus_ring_draw(puzzle()->board_x + cell->x, puzzle()->board_y + cell->y, cell->width, cell->height);
}

const char *study_text() { return study.text; }
