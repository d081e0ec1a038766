// The play screen: picking, dragging and dropping pieces, the puzzle's buttons
// and deck, the hints, and the hand-over to the completion dialog.
#include "game/screens/play.h"

#include <cstdint>
#include <cstdlib>

#include "game/audio/sound.h"
#include "game/base/error_log.h"
#include "game/base/list.h"
#include "game/base/text.h"
#include "game/controls/button.h"
#include "game/controls/captions.h"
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
#include "game/screens/dialog.h"
#include "game/screens/title.h"
#include "game/shell/screen.h"
#include "game/shell/session.h"

namespace {

enum : uint32_t {
  FLAG_REDRAW = 0x01,
  FLAG_DRAGGING = 0x02,
  FLAG_NEW_GAME = 0x04,
  FLAG_COMPLETED = 0x08,    // grab the finished screen into the background, then hand over
  FLAG_HINT_CHECK = 0x10,
  FLAG_NO_PUZZLE = 0x20,    // the puzzle could not be loaded: the screen only waits to leave
  FLAG_HANDED_OVER = 0x40,  // the completion dialog is set up
};

// Highlight pulse of the piece under the pointer.
constexpr uint8_t HOVER_A[3] = {128, 128, 128};
constexpr uint8_t HOVER_B[3] = {0, 0, 0};
constexpr uint8_t BLACK[3] = {0, 0, 0};
constexpr uint8_t WHITE[3] = {255, 255, 255};

// The clock and the count of placed pieces, in dark boxes at the top-left
// corner, which no board, deck or keypad of any puzzle reaches; hidden while
// the hint captions run, some of which start there.
constexpr int STATUS_X = 8, STATUS_CLOCK_Y = 20, STATUS_COUNT_Y = 40;

struct PlayState {
  uint32_t flags;
  Piece *hovered_piece;
  Piece *last_grabbed;
  int grab_dx, grab_dy;  // piece position minus pointer position at the grab
  Button *hovered_button;
  bool clock_hidden;  // T hides or shows the clock; kept for the session
};

PlayState play;

PuzzleState *puzzle() { return game_session->puzzle_state; }

void show_hints(Button *, void *, int) { puzzle_show_hints(puzzle()); }

// The piece under the pointer loses its highlight before the question: the
// game may be resumed with the pointer elsewhere.
void ask_return(Button *, void *, int) {
  if (play.hovered_piece) piece_unhighlight(play.hovered_piece);
  dialog_ask_return();
  screen_request(SCREEN_DIALOG);
}

// Quit asks first: a stray click must not end a game in progress.
void quit_action(Button *, void *, int) {
  if (play.hovered_piece) piece_unhighlight(play.hovered_piece);
  dialog_ask_exit(SCREEN_PLAY);
  screen_request(SCREEN_DIALOG);
}

void add_quit_button() {
  Image *normal = title_quit_picture(0);
  Button *quit = normal ? button_create() : nullptr;
  if (!quit) return;
  button_init(quit, normal, title_quit_picture(1), title_quit_picture(2), nullptr);
  button_set_action(quit, quit_action, nullptr, 0);
  quit->x = 795 - normal->width;
  quit->y = 595 - normal->height;
  if (list_append(puzzle()->buttons, quit) < 0) button_free(quit);
}

// The player sees a puzzle's hints by themselves the first time they play it.
void check_hints() {
  const char *name = game_session->player_name;
  PlayerRecord *record = name ? scores_find_player(name, true) : nullptr;
  uint32_t bit = 1u << puzzle()->puzzle;
  if (record && (record->seen_mask & bit)) return;
  if (record) record->seen_mask |= bit;
  puzzle_show_hints(puzzle());
}

// Picking up, dragging and dropping with the left button. The pointer's
// cursor: 0 over nothing, 1 over a piece, 2 while dragging.
int move_pieces() {
  PuzzleState *state = puzzle();
  int mx = mouse_x(), my = mouse_y();
  bool held = mouse_down(1);
  if (!held || !play.hovered_piece) {
    Piece *under = piece_at(state, mx, my);
    if (under != play.hovered_piece) {
      if (play.hovered_piece) piece_unhighlight(play.hovered_piece);
      play.hovered_piece = under;
      if (under) piece_highlight(under, HOVER_A, HOVER_B, 0);
    }
    if (!play.hovered_piece) return CURSOR_NORMAL;
  }
  Piece *piece = play.hovered_piece;
  if (!held || captions_running()) {
    if (play.flags & FLAG_DRAGGING) piece_drop(state, piece);
    play.flags &= ~FLAG_DRAGGING;
    return CURSOR_OPEN_HAND;
  }
  if (!(play.flags & FLAG_DRAGGING)) {
    play.flags |= FLAG_DRAGGING;
    play.grab_dx = piece->x - mx;
    play.grab_dy = piece->y - my;
    piece_to_front(piece);
    piece->flags |= PIECE_TOUCHED;
    if (play.last_grabbed && play.last_grabbed != piece && !(state->kind & KIND_NO_RETURN))
      piece_send_home(play.last_grabbed, HOME_SPEED_GRAB);
    play.last_grabbed = piece;
  }
  piece->x = mx + play.grab_dx;
  piece->y = my + play.grab_dy;
  return CURSOR_CLOSED_HAND;
}

// The puzzle's buttons while no piece is under the pointer; a click beside
// every button may pull the top card's piece off the deck.
void use_buttons() {
  Button *hit = nullptr;
  int it = list_first();
  while (Button *button = static_cast<Button *>(list_next(puzzle()->buttons, &it))) {
    if (button_hit(button, mouse_x(), mouse_y())) {
      hit = button;
      break;
    }
  }
  if (hit != play.hovered_button) {
    if (hit) button_hover_on(hit);
    if (play.hovered_button) {
      button_release(play.hovered_button);
      button_hover_off(play.hovered_button);
    }
    play.hovered_button = hit;
  }
  bool click = mouse_clicked(1) && !captions_running();
  if (play.hovered_button) {
    if (click)
      button_press(play.hovered_button);
    else if (!mouse_down(1))
      button_release(play.hovered_button);
  } else if (click) {
    deck_pull(puzzle(), mouse_x(), mouse_y());
  }
}

// The time so far (frozen at the clock's limit) unless the player hid it with
// T, and how many of the pieces are placed.
void draw_status(const PuzzleState *state) {
  if (captions_running()) return;
  char *text = nullptr;
  if (!play.clock_hidden && text_format(&text, "Time %s", state->timer_text) >= 0)
    text_draw(text, STATUS_X, STATUS_CLOCK_Y, WHITE, TEXT_DARK_BOX | TEXT_ERASE_NEXT);
  if (text_format(&text, "Placed %i / %i", state->placed_count, state->pieces->count) >= 0)
    text_draw(text, STATUS_X, STATUS_COUNT_Y, WHITE, TEXT_DARK_BOX | TEXT_ERASE_NEXT);
  free(text);
}

void developer_keys() {
  if (!(game_session->flags.load() & SESSION_DEVELOPER) || !ctrl_down()) return;
  PuzzleState *state = puzzle();
  if (key_pressed(KEY_A)) puzzle_dev_reveal(state);
  if (key_pressed(KEY_W)) puzzle_dev_place_one(state);
  if (key_pressed(KEY_D)) puzzle_dev_place_all_but_three(state);
  if (key_pressed(KEY_C)) puzzle_set_complete(state);
}

// The finished puzzle: its sound, the completion dialog set up with the
// time as it stands now; the dialog is requested once the finished screen
// has been grabbed into the background (draw).
void finish() {
  PuzzleState *state = puzzle();
  char *text = nullptr;
  text_format(&text, "You have completed the %s puzzle.", puzzle_name(state->puzzle));
  sound_play(SOUND_PUZZLE_COMPLETE);
  dialog_show_completion(puzzle_state_rank(state), text, state->puzzle, state->elapsed);
  free(text);
  play.flags |= FLAG_COMPLETED | FLAG_HANDED_OVER;
}

}  // namespace

int play_load() {
  play = PlayState{};
  return 1;
}

void play_request_new_game() { play.flags |= FLAG_NEW_GAME; }

void play_enter() {
  play.flags |= FLAG_REDRAW;
  play.flags &= ~(FLAG_DRAGGING | FLAG_NO_PUZZLE);
  cursor_select(CURSOR_NORMAL);
  cursor_show(1);
  play.hovered_piece = play.last_grabbed = nullptr;
  play.grab_dx = play.grab_dy = 0;
  play.hovered_button = nullptr;
  PuzzleState *state = puzzle();
  int loaded = puzzle_enter(state, game_session->selected_puzzle);
  if (loaded < 0) {
    // Never show a board whose pictures are not there: back to the title.
    error_log_write("Puzzle %i could not be loaded; back to the title screen\n", game_session->selected_puzzle);
    play.flags = (play.flags & ~FLAG_NEW_GAME) | FLAG_NO_PUZZLE;
    screen_request(SCREEN_TITLE);
    return;
  }
  session_select_puzzle(game_session, loaded);
  if (play.flags & FLAG_NEW_GAME) {
    puzzle_set_console_actions(show_hints, ask_return, nullptr);
    puzzle_start(state);
    add_quit_button();
    play.flags = (play.flags & ~(FLAG_NEW_GAME | FLAG_HANDED_OVER | FLAG_COMPLETED)) | FLAG_HINT_CHECK;
  }
  int it = list_first();
  while (Button *button = static_cast<Button *>(list_next(state->buttons, &it))) {
    button_release(button);
    button_hover_off(button);
  }
}

void play_input() {
  if (play.flags & FLAG_NO_PUZZLE) return;
  if (play.flags & FLAG_HINT_CHECK) {
    check_hints();
    play.flags &= ~FLAG_HINT_CHECK;
  }
  cursor_select(move_pieces());
  if (!play.hovered_piece) use_buttons();
  developer_keys();
  if (key_pressed(KEY_T) && !ctrl_down()) play.clock_hidden = !play.clock_hidden;
  puzzle_tick(puzzle());
  if (puzzle_complete(puzzle()) && !(play.flags & FLAG_HANDED_OVER)) finish();
}

void play_draw() {
  if (play.flags & FLAG_NO_PUZZLE) return;
  PuzzleState *state = puzzle();
  RectCommand all = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
  if (play.flags & FLAG_REDRAW) {
    puzzle_draw_background(state);
    render_queue_add(CMD_RESTORE, &all);
    play.flags &= ~FLAG_REDRAW;
  }
  puzzle_draw_frame(state);
  if (game_session->player_name) text_draw(game_session->player_name, 15, 582, BLACK, TEXT_ERASE_NEXT);
  if (play.flags & FLAG_COMPLETED) {
    // The finished picture becomes the background the dialog dims.
    render_queue_add(CMD_GRAB_BACKGROUND, &all);
    render_queue_add(CMD_RESTORE, &all);
    play.flags &= ~FLAG_COMPLETED;
    screen_request(SCREEN_DIALOG);
  }
  draw_status(state);
  if (game_session->flags.load() & SESSION_DEVELOPER) text_draw(state->timer_text, 760, 550, BLACK, TEXT_ERASE_NEXT);
  if (!puzzle_clock_running(state) && !captions_running() && state->begin_prompt) {
    Image *prompt = state->begin_prompt;
    image_draw(prompt, (SCREEN_WIDTH - prompt->width) / 2, 595 - prompt->height, true);
  }
}
