// The game's own mouse cursor. The system pointer is hidden while the game
// runs and one of three pictures is drawn at the mouse position instead, as
// the first overlay of every frame. The play screen switches shapes while the
// player points at and drags pieces; other screens select the normal one.
// Main thread only.
#pragma once

enum CursorId {
  CURSOR_NORMAL = 0,      // arrow, hot spot 0, 0
  CURSOR_OPEN_HAND = 1,   // over a piece that can be picked up, hot spot 4, 2
  CURSOR_CLOSED_HAND = 2, // while a piece is dragged, hot spot 4, 1
  CURSOR_COUNT = 3
};

// Start-up, after input_init and before the render thread exists: loads the
// three pictures from "control/mouse/001/" to ".../003/", selects the normal
// cursor (not yet visible) and hides the system pointer. 1, or -1 when a
// picture cannot be loaded (logged by the loader) or memory runs out.
int cursor_init();
// Shutdown, after the render thread has ended: frees the pictures and shows
// the system pointer again. Safe when cursor_init never ran or failed.
void cursor_free();
// Selects a cursor; an id outside 0 to 2 is ignored.
void cursor_select(int id);
// The selected cursor id.
int cursor_selected();
// Turns drawing on (non-zero) or off; off at start-up, screens turn it on
// when they are entered.
void cursor_show(int visible);
// Draw step, under frame_mutex: queues the selected picture with its hot
// spot at the mouse position, wiped again at the start of the next frame.
void cursor_draw();
