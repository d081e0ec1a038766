// A game program whose only screen reports the input layer to files, for the
// end-to-end tests of keyboard, mouse and cursor under a real X server.
//
// Every tick it rewrites "input_state.txt" in its own folder with one line:
//   tick <n> mouse <x> <y> buttons <mask> cursor <id> queued <events> keys <code>...
// and appends each press edge it sees to "input_edges.txt":
//   key <code> <tick>   |   click <button> <tick>
// Keys 1, 2 and 3 select cursors 0, 1 and 2; Escape quits. The screen is
// plain blue, so that every pixel of the cursor picture stands out.
#include <SDL.h>
#include <stdio.h>

#include "game/display/draw.h"
#include "game/display/render_queue.h"
#include "game/display/video.h"
#include "game/input/cursor.h"
#include "game/input/input.h"
#include "game/shell/game.h"
#include "game/shell/screen.h"
#include "game/shell/session.h"

namespace {

int ticks = 0;
bool painted = false;

// How many events wait in SDL's queue; peeking leaves them there.
int queued_events() {
  static SDL_Event events[512];
  SDL_mutexP(video.screen_mutex);
  int count = SDL_PeepEvents(events, 512, SDL_PEEKEVENT, SDL_ALLEVENTS);
  SDL_mutexV(video.screen_mutex);
  return count;
}

// Paints the screen and the background behind it once; the cursor's wipes
// restore the background.
void probe_draw() {
  if (painted) return;
  painted = true;
  const FillCommand fill = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, {40, 90, 160, 0}, 1};
  render_queue_add(CMD_FILL, &fill);
  const RectCommand grab = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
  render_queue_add(CMD_GRAB_BACKGROUND, &grab);
}

void probe_enter() {
  cursor_show(1);
  cursor_select(CURSOR_NORMAL);
  remove("input_edges.txt");
}

void probe_input() {
  ticks++;
  for (int key = SDLK_1; key <= SDLK_3; key++)
    if (key_pressed(key)) cursor_select(key - SDLK_1);
  if (key_pressed(SDLK_ESCAPE)) game_quit();

  if (FILE *edges = fopen("input_edges.txt", "a")) {
    for (int key = 1; key < key_count(); key++)
      if (key_pressed(key)) fprintf(edges, "key %d %d\n", key, ticks);
    for (int button = 1; button <= 3; button++)
      if (mouse_clicked(button)) fprintf(edges, "click %d %d\n", button, ticks);
    fclose(edges);
  }

  unsigned buttons = 0;
  for (int button = 1; button <= 8; button++)
    if (mouse_down(button)) buttons |= 1u << (button - 1);
  FILE *state = fopen("input_state.txt.new", "w");
  if (!state) return;
  fprintf(state, "tick %d mouse %d %d buttons %u cursor %d queued %d keys", ticks, mouse_x(),
          mouse_y(), buttons, cursor_selected(), queued_events());
  for (int key = 1; key < key_count(); key++)
    if (key_down(key)) fprintf(state, " %d", key);
  fprintf(state, "\n");
  fclose(state);
  rename("input_state.txt.new", "input_state.txt");  // readers never see half a line
}

const Screen PROBE_TABLE[SCREEN_COUNT] = {
    {}, {}, {}, {}, {}, {},
    // The splash slot: the screen the game enters first.
    {nullptr, nullptr, probe_input, probe_draw, nullptr, nullptr, probe_enter, nullptr},
};

}  // namespace

int main(int, char **) {
  game_main(PROBE_TABLE);
}
