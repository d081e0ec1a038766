// The game's three cursor pictures and the hidden system pointer.
#include "game/input/cursor.h"

#include <SDL.h>
#include <stdlib.h>

#include "game/base/error_log.h"
#include "game/base/text.h"
#include "game/images/image.h"
#include "game/input/input.h"

namespace {

struct Cursor {
  int picture_count;
  Image **pictures;
  int hot_x, hot_y;
};

constexpr struct {
  int hot_x, hot_y;
} HOT_SPOTS[CURSOR_COUNT] = {{0, 0}, {4, 2}, {4, 1}};

struct CursorState {
  Cursor cursors[CURSOR_COUNT];
  int selected = -1;
  int picture = 0;
  int visible = 0;
  SDL_Cursor *transparent = nullptr;  // installed while the game runs
  SDL_Cursor *system = nullptr;       // the pointer to give back at exit
};

CursorState state;

// Hides the system pointer by installing a fully transparent one. Turning the
// pointer off instead switches sdl12-compat into relative mouse mode in full
// screen, where absolute positions are lost.
void hide_system_pointer() {
  if (state.transparent || !SDL_WasInit(SDL_INIT_VIDEO)) return;
  static Uint8 empty[32 * 32 / 8];  // data and mask both 0: transparent
  state.system = SDL_GetCursor();
  state.transparent = SDL_CreateCursor(empty, empty, 32, 32, 0, 0);
  if (state.transparent) SDL_SetCursor(state.transparent);
}

void show_system_pointer() {
  if (!state.transparent) return;
  if (state.system) SDL_SetCursor(state.system);
  SDL_FreeCursor(state.transparent);
  state.transparent = nullptr;
  state.system = nullptr;
}

}  // namespace

int cursor_init() {
  cursor_free();
  for (int id = 0; id < CURSOR_COUNT; id++) {
    Cursor &cursor = state.cursors[id];
    cursor.pictures = (Image **)calloc(1, sizeof(Image *));
    if (!cursor.pictures) {
      error_log_out_of_memory();
      return -1;
    }
    cursor.picture_count = 1;
    char *folder = nullptr;
    if (text_format(&folder, "control/mouse/%.3i/", id + 1) < 0) return -1;
    int loaded = imageset_load(cursor.pictures, 1, folder);
    free(folder);
    if (loaded < 0) return -1;
    cursor.hot_x = HOT_SPOTS[id].hot_x;
    cursor.hot_y = HOT_SPOTS[id].hot_y;
  }
  cursor_select(CURSOR_NORMAL);
  hide_system_pointer();
  return 1;
}

void cursor_free() {
  for (Cursor &cursor : state.cursors) {
    if (cursor.pictures) imageset_free(cursor.pictures, cursor.picture_count);
    free(cursor.pictures);
    cursor = Cursor();
  }
  show_system_pointer();
  state = CursorState();
}

void cursor_select(int id) {
  if (id < 0 || id >= CURSOR_COUNT) return;
  state.selected = id;
  state.picture = 0;
}

int cursor_selected() {
  return state.selected;
}

void cursor_show(int visible) {
  state.visible = visible != 0;
}

void cursor_draw() {
  if (!state.visible || state.selected < 0) return;
  const Cursor &cursor = state.cursors[state.selected];
  if (!cursor.pictures || state.picture >= cursor.picture_count) return;
  Image *picture = cursor.pictures[state.picture];
  if (!picture) return;
  image_draw(picture, mouse_x() - cursor.hot_x, mouse_y() - cursor.hot_y, true);
}
