// The play screen: picking, dragging and dropping pieces, the puzzle's buttons
// and deck, the hints, and the hand-over to the completion dialog.
#include "game/screens/play.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/audio/sound.h"
#include "game/base/error_log.h"
#include "game/base/list.h"
#include "game/base/text.h"
#include "game/controls/button.h"
#include "game/controls/captions.h"
#include "game/controls/focus.h"
#include "game/controls/pointer_gesture.h"
#include "game/display/draw.h"
#include "game/display/render_queue.h"
#include "game/display/video.h"
#include "game/images/font.h"
#include "game/images/image.h"
#include "game/input/cursor.h"
#include "game/input/input.h"
#include "game/puzzle/deck.h"
#include "game/puzzle/piece.h"
#include "game/puzzle/puzzle_state.h"
#include "game/records/history.h"
#include "game/records/prefs.h"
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
  FLAG_ASKING = 0x80,       // grab the board as it stands, pieces and all, then ask about returning
  FLAG_CARRIED = 0x100,     // picked up by a click: follows the pointer until the next press
  FLAG_AWAIT_RELEASE = 0x200,  // the press that put a carried piece down is still held
  FLAG_CLICK_PICK = 0x400,  // the drag began with the press, so letting go soon picks the piece up
};

// Highlight pulse of the piece under the pointer.
constexpr uint8_t HOVER_A[3] = {128, 128, 128};
constexpr uint8_t HOVER_B[3] = {0, 0, 0};
constexpr uint8_t BLACK[3] = {0, 0, 0};
constexpr uint8_t WHITE[3] = {255, 255, 255};

// The clock and the count of placed pieces, in dark boxes at the top-left
// corner, which no board, deck or keypad of any puzzle reaches; hidden while
// the hint captions run, some of which start there.
// The clock and the placed count, each a label over its value, in the narrow
// corner left of every board and above the pieces dealt around one.
constexpr int STATUS_X = 6, STATUS_CLOCK_Y = 45, STATUS_COUNT_Y = 95;

struct PlayState {
  uint32_t flags;
  Piece *hovered_piece;
  Piece *last_grabbed;
  int grab_dx, grab_dy;  // piece position minus pointer position at the grab
  int pick_x, pick_y;    // where the held piece lay when it was grabbed
  PointerGesture gesture;
  const void *focused;   // the piece, card or button Enter acts on; none
  Piece *key_held;       // the piece the arrow keys move over the board
  Piece *key_cell;       // the cell it is over
  Button *hovered_button;
  bool clock_hidden;  // T hides or shows the clock; kept for the session
};

PlayState play;
bool save_failure_told = false;  // the player hears of a failed save once per run

PuzzleState *puzzle() { return game_session->puzzle_state; }

void show_hints(Button *, void *, int) { puzzle_show_hints(puzzle()); }

// The piece under the pointer loses its highlight before the question: the
// game may be resumed with the pointer elsewhere. The question is asked over
// the board as it stands (draw), so the child sees nothing is lost.
void ask_return(Button *, void *, int) {
  if (play.hovered_piece) piece_unhighlight(play.hovered_piece);
  dialog_ask_return();
  play.flags |= FLAG_ASKING;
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

// A piece that left the hand by itself (on its way back into the deck,
// flying home, hidden) is let go: the next grab starts afresh.
void let_go_of_lost_piece() {
  Piece *piece = play.hovered_piece;
  if (!piece || !(piece->flags & (PIECE_FIXED | PIECE_HIDDEN))) return;
  piece_unhighlight(piece);
  play.hovered_piece = nullptr;
  play.flags &= ~FLAG_DRAGGING;
}

// Taking a piece in hand, by mouse or keys: it comes to the front, the clock
// may start, and in most puzzles the piece taken before goes home.
void grab(Piece *piece) {
  PuzzleState *state = puzzle();
  play.pick_x = piece->x;
  play.pick_y = piece->y;
  piece_to_front(piece);
  piece->flags |= PIECE_TOUCHED;
  if (play.last_grabbed && play.last_grabbed != piece && !(state->kind & KIND_NO_RETURN))
    piece_send_home(play.last_grabbed, HOME_SPEED_GRAB);
  play.last_grabbed = piece;
}

// A carried piece: it follows the pointer, the next press puts it down with
// the ordinary drop rule, and Escape puts it back where it was picked up.
int carry_piece(Piece *piece, int mx, int my) {
  if (piece->flags & (PIECE_FIXED | PIECE_FLYING | PIECE_HIDDEN)) {
    // The game took it (sent back into the deck, say): the hand is empty again.
    play.flags &= ~FLAG_CARRIED;
    return CURSOR_NORMAL;
  }
  if (key_take(KEY_ESCAPE)) {
    piece->x = play.pick_x;
    piece->y = play.pick_y;
    play.flags &= ~FLAG_CARRIED;
    return CURSOR_OPEN_HAND;
  }
  piece->x = mx + play.grab_dx;
  piece->y = my + play.grab_dy;
  if (!mouse_clicked(1) || captions_running()) return CURSOR_CLOSED_HAND;
  piece_drop(puzzle(), piece);
  play.flags = (play.flags & ~FLAG_CARRIED) | FLAG_AWAIT_RELEASE;
  return CURSOR_OPEN_HAND;
}

// Picking up, dragging and dropping with the left button. The pointer's
// cursor: 0 over nothing, 1 over a piece, 2 while dragging or carrying. A
// press on a piece that is let go without moving the pointer further than a
// click may picks the piece up instead of dropping it (carry_piece).
int move_pieces() {
  PuzzleState *state = puzzle();
  let_go_of_lost_piece();
  int mx = mouse_x(), my = mouse_y();
  bool held = mouse_down(1);
  if (play.flags & FLAG_CARRIED) return carry_piece(play.hovered_piece, mx, my);
  if (play.flags & FLAG_AWAIT_RELEASE) {
    if (held) return CURSOR_OPEN_HAND;
    play.flags &= ~FLAG_AWAIT_RELEASE;
  }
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
    if (play.flags & FLAG_DRAGGING) {
      if ((play.flags & FLAG_CLICK_PICK) && gesture_is_click(&play.gesture) && !captions_running()) {
        play.flags = (play.flags & ~(FLAG_DRAGGING | FLAG_CLICK_PICK)) | FLAG_CARRIED;
        return carry_piece(piece, mx, my);
      }
      piece_drop(state, piece);
    }
    play.flags &= ~(FLAG_DRAGGING | FLAG_CLICK_PICK);
    return CURSOR_OPEN_HAND;
  }
  if (!(play.flags & FLAG_DRAGGING)) {
    play.flags |= FLAG_DRAGGING;
    // Only a press that came down on the piece may become a click pick; one
    // that began elsewhere (on the deck's card, say) and slid onto it drags.
    if (mouse_clicked(1)) play.flags |= FLAG_CLICK_PICK;
    gesture_begin(&play.gesture, mx, my);
    play.grab_dx = piece->x - mx;
    play.grab_dy = piece->y - my;
    grab(piece);
  }
  gesture_track(&play.gesture, mx, my);
  piece->x = mx + play.grab_dx;
  piece->y = my + play.grab_dy;
  return CURSOR_CLOSED_HAND;
}

// Keyboard play. Tab and Shift+Tab visit what can be taken now: the loose
// pieces, then the top card while its piece can be pulled, then the puzzle's
// buttons in their own order. Enter takes the focused piece, pulls the
// card's piece or presses the button. A piece taken by keys moves over the
// board cell by cell with the arrow keys; Enter drops it exactly on the
// cell's place (the ordinary drop rule decides), Escape puts it back.
enum : int { GROUP_PIECES = 0, GROUP_CARD = 1, GROUP_BUTTONS = 2 };

struct PlayTarget {
  FocusTarget area;
  const void *item;
};

bool loose(const Piece *piece) {
  return !(piece->flags & (PIECE_FIXED | PIECE_PLACED | PIECE_HIDDEN | PIECE_FLYING | PIECE_GROWING));
}

// What can take the focus now, in the order Tab visits it.
std::vector<PlayTarget> focus_targets() {
  PuzzleState *state = puzzle();
  std::vector<PlayTarget> targets;
  int it = list_first();
  while (const Piece *piece = static_cast<const Piece *>(list_next(state->pieces, &it)))
    if (loose(piece)) targets.push_back({{piece->x, piece->y, piece->width, piece->height, GROUP_PIECES}, piece});
  bool pullable = (state->kind & KIND_DECK) && !(state->kind & KIND_DECK_TEXT) &&
                  !(state->state & (PUZZLE_TURNING | PUZZLE_UNOPENED)) && state->slots[SLOT_TOP] && state->card;
  if (pullable && targets.empty())
    targets.push_back({{state->slot_x[SLOT_TOP], state->slot_y[SLOT_TOP], state->card->width, state->card->height,
                        GROUP_CARD},
                       state->card});
  int group = GROUP_BUTTONS;
  it = list_first();
  while (const Button *button = static_cast<const Button *>(list_next(state->buttons, &it)))
    targets.push_back({{button->x, button->y, button->width, button->height, group++}, button});
  std::vector<FocusTarget> areas;
  for (const PlayTarget &t : targets) areas.push_back(t.area);
  std::vector<int> order(targets.size());
  focus_order(areas.data(), int(areas.size()), order.data());
  std::vector<PlayTarget> ordered;
  for (int i : order) ordered.push_back(targets[size_t(i)]);
  return ordered;
}

int find_target(const std::vector<PlayTarget> &targets, const void *item) {
  for (size_t i = 0; i < targets.size(); ++i)
    if (targets[i].item == item) return int(i);
  return -1;
}

bool cell_filled(const Piece *cell) {
  int it = list_first();
  while (const Piece *p = static_cast<const Piece *>(list_next(puzzle()->pieces, &it)))
    if ((p->flags & PIECE_PLACED) && p->target_column == cell->column && p->target_row == cell->row) return true;
  return false;
}

// The empty cell nearest the piece's home, or none.
Piece *start_cell(const Piece *piece) {
  PuzzleState *state = puzzle();
  Piece *best = nullptr;
  long best_distance = 0;
  int it = list_first();
  while (Piece *cell = static_cast<Piece *>(list_next(state->cells, &it))) {
    if (cell_filled(cell)) continue;
    long dx = (state->board_x + cell->x + cell->width / 2) - (piece->home_x + piece->width / 2);
    long dy = (state->board_y + cell->y + cell->height / 2) - (piece->home_y + piece->height / 2);
    long distance = dx * dx + dy * dy;
    if (!best || distance < best_distance) {
      best = cell;
      best_distance = distance;
    }
  }
  return best;
}

void put_over_cell(Piece *piece, Piece *cell) {
  play.key_cell = cell;
  if (cell) cell_place(puzzle(), cell, &piece->x, &piece->y);
}

bool enter_taken() {
  bool taken = key_take(KEY_RETURN);
  return key_take(KEY_KP_ENTER) || taken;
}

void hold_by_keys() {
  PuzzleState *state = puzzle();
  Piece *piece = play.key_held;
  if (piece->flags & (PIECE_FIXED | PIECE_FLYING | PIECE_HIDDEN)) {
    play.key_held = nullptr;  // the game took it back (into the deck, say)
    return;
  }
  if (key_take(KEY_ESCAPE)) {
    piece->x = play.pick_x;
    piece->y = play.pick_y;
    play.key_held = nullptr;
    return;
  }
  if (play.key_cell) {
    int column = play.key_cell->column, row = play.key_cell->row;
    if (key_pressed(KEY_LEFT)) column -= 1;
    if (key_pressed(KEY_RIGHT)) column += 1;
    if (key_pressed(KEY_UP)) row -= 1;
    if (key_pressed(KEY_DOWN)) row += 1;
    if (Piece *cell = cell_at(state, column, row)) put_over_cell(piece, cell);
  }
  if (!enter_taken()) return;
  put_over_cell(piece, play.key_cell);
  piece_drop(state, piece);
  play.key_held = nullptr;
}

// Digits and Backspace work the keypad: typing leaves the focus, so that
// Return submits the answer as it always has.
bool typing_an_answer() {
  constexpr int BACKSPACE = 8;
  if (key_pressed(BACKSPACE)) return true;
  for (int k = 0; k < 10; ++k)
    if (key_pressed('0' + k) || key_pressed(KEY_KP_0 + k)) return true;
  return false;
}

void take_focused(const PlayTarget &target) {
  PuzzleState *state = puzzle();
  if (target.area.group == GROUP_PIECES) {
    Piece *piece = const_cast<Piece *>(static_cast<const Piece *>(target.item));
    if (play.hovered_piece) piece_unhighlight(play.hovered_piece);
    play.hovered_piece = nullptr;
    grab(piece);
    play.key_held = piece;
    put_over_cell(piece, start_cell(piece));
  } else if (target.area.group == GROUP_CARD) {
    Piece *pulled = state->slots[SLOT_TOP];
    if (deck_pull(state, target.area.x + target.area.w / 2, target.area.y + target.area.h / 2)) {
      // A pull follows the pointer for a moment; pulled by a key, the piece
      // stays on its card rather than jumping to wherever the pointer rests.
      pulled->flags &= ~PIECE_FOLLOWING;
      play.focused = pulled;
    }
  } else {
    Button *button = const_cast<Button *>(static_cast<const Button *>(target.item));
    button_press(button);
    button_flash(button);
  }
}

void keyboard_play() {
  if (captions_running() || (play.flags & (FLAG_DRAGGING | FLAG_CARRIED))) return;
  if (play.key_held) {
    hold_by_keys();
    return;
  }
  if (typing_an_answer()) play.focused = nullptr;
  int step = focus_key_step(false);
  if (!step && !play.focused) return;
  std::vector<PlayTarget> targets = focus_targets();
  int position = find_target(targets, play.focused);
  if (step) {
    position = focus_step(position, int(targets.size()), step);
    play.focused = position < 0 ? nullptr : targets[size_t(position)].item;
    return;
  }
  if (position < 0) {
    play.focused = nullptr;  // taken or gone meanwhile
    return;
  }
  if (enter_taken()) take_focused(targets[size_t(position)]);
}

void draw_focus() {
  PuzzleState *state = puzzle();
  if (play.key_held && play.key_cell) {
    const Piece *cell = play.key_cell;
    focus_ring_draw(state->board_x + cell->x, state->board_y + cell->y, cell->width, cell->height);
    return;
  }
  if (!play.focused || (play.flags & FLAG_COMPLETED)) return;
  std::vector<PlayTarget> targets = focus_targets();
  int position = find_target(targets, play.focused);
  if (position < 0) return;
  const FocusTarget &area = targets[size_t(position)].area;
  focus_ring_draw(area.x, area.y, area.w, area.h);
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
  if (!play.clock_hidden && text_format(&text, "Time\n%s", state->timer_text) >= 0)
    text_draw(text, STATUS_X, STATUS_CLOCK_Y, WHITE, TEXT_DARK_BOX | TEXT_ERASE_NEXT);
  if (text_format(&text, "Placed\n%i / %i", state->placed_count, state->pieces->count) >= 0)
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

// While a piece is dragged, the space under its centre is outlined in two
// rings, light inside dark, so the child sees where it will land on any cell
// picture. It says nothing about whether that space is right.
void outline_target() {
  static constexpr uint8_t RING_LIGHT[4] = {255, 240, 120, 0};
  static constexpr uint8_t RING_DARK[4] = {40, 30, 0, 0};
  PuzzleState *state = puzzle();
  const Piece *piece = play.hovered_piece;
  if (!(play.flags & FLAG_DRAGGING) || !piece) return;
  const Piece *cell = cell_under(state, piece->x + piece->width / 2, piece->y + piece->height / 2);
  if (!cell) return;
  int x = state->board_x + cell->x, y = state->board_y + cell->y;
  for (int ring = 0; ring < 3; ++ring) {
    const uint8_t *colour = ring == 1 ? RING_LIGHT : RING_DARK;
    FillCommand frame = {x - 1 + ring, y - 1 + ring, cell->width + 3 - 2 * ring, cell->height + 3 - 2 * ring,
                         {colour[0], colour[1], colour[2], 0}, 1};
    render_queue_add(CMD_FRAME, &frame);
  }
  RectCommand wipe = {x - 1, y - 1, cell->width + 3, cell->height + 3};
  render_queue_add_next(CMD_RESTORE, &wipe);
}

// A finished game goes into the score tables and onto the disk the moment
// the board is complete, with the time the completion dialog shows: a quit
// signal, a closed window or a crash after this point cannot lose it. A save
// that fails is told on screen (once per run) and written to the error log.
void record_finished_game(const PuzzleState *state) {
  prefs_set_completed();
  const char *player = game_session->player_name ? game_session->player_name : "Anonymous";
  scores_record(state->puzzle, player, state->elapsed);
  HistoryGame game = {};
  game.player = game_session->player_name ? game_session->player_name : "";
  game.puzzle = puzzle_name(state->puzzle);
  game.seconds = state->elapsed;
  game.master = puzzle_state_rank(state) >= 0;
  game.placed = state->placed_count;
  game.wrong_drops = state->wrong_drops;
  game.keypad_errors = state->keypad_errors;
  history_append(&game);
  if (scores_save() >= 0 || save_failure_told) return;
  char *notice = nullptr;
  const char *reason = stored_save_failure();
  if (text_format(&notice, "Your scores could not be saved: %s", reason ? reason : "unknown error") < 0) return;
  dialog_add_notice(notice);
  free(notice);
  save_failure_told = true;
}

// The finished puzzle: its sound, the game recorded and the completion
// dialog set up with the time as it stands now; the dialog is requested once
// the finished screen has been grabbed into the background (draw). From now
// on the play screen takes no input, so nothing can come between.
void finish() {
  PuzzleState *state = puzzle();
  if (play.hovered_piece) piece_unhighlight(play.hovered_piece);
  play.hovered_piece = nullptr;
  play.flags &= ~FLAG_DRAGGING;
  char *text = nullptr;
  text_format(&text, "You have completed the %s puzzle.", puzzle_name(state->puzzle));
  sound_play(SOUND_PUZZLE_COMPLETE);
  dialog_show_completion(puzzle_state_rank(state), text, state->puzzle, state->elapsed);
  free(text);
  record_finished_game(state);
  play.flags |= FLAG_COMPLETED | FLAG_HANDED_OVER;
}

}  // namespace

int play_load() {
  play = PlayState{};
  return 1;
}

void play_request_new_game() { play.flags |= FLAG_NEW_GAME; }

bool play_ask_exit() {
  if (screen_current() != SCREEN_PLAY || (play.flags & (FLAG_NO_PUZZLE | FLAG_HANDED_OVER))) return false;
  if (play.hovered_piece) piece_unhighlight(play.hovered_piece);
  dialog_ask_exit_game();
  screen_request(SCREEN_DIALOG);
  return true;
}

void play_enter() {
  play.flags |= FLAG_REDRAW;
  play.flags &= ~(FLAG_DRAGGING | FLAG_NO_PUZZLE | FLAG_CARRIED | FLAG_AWAIT_RELEASE | FLAG_CLICK_PICK);
  cursor_select(CURSOR_NORMAL);
  cursor_show(1);
  play.hovered_piece = play.last_grabbed = nullptr;
  play.key_held = play.key_cell = nullptr;
  play.focused = nullptr;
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
  if (play.flags & (FLAG_NO_PUZZLE | FLAG_HANDED_OVER)) return;
  if (play.flags & FLAG_HINT_CHECK) {
    check_hints();
    play.flags &= ~FLAG_HINT_CHECK;
  }
  keyboard_play();
  if (!play.key_held) {
    cursor_select(move_pieces());
    if (!play.hovered_piece) use_buttons();
  }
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
  outline_target();
  draw_focus();
  if (game_session->player_name) text_draw(game_session->player_name, 15, 582, BLACK, TEXT_ERASE_NEXT);
  if (play.flags & FLAG_ASKING) {
    // The pieces are drawn on the screen only: the dialog dims this copy.
    render_queue_add(CMD_GRAB_BACKGROUND, &all);
    play.flags &= ~FLAG_ASKING;
    screen_request(SCREEN_DIALOG);
  }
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
