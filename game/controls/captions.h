// Hint captions: short texts in a framed box, each with up to three thin
// lines pointing at the control it explains, that come up one after another
// on a common clock (counted in ticks). While they run, screens ignore clicks
// on their own controls (captions_running); any key or left click after the
// first 10 ticks jumps to the next caption, and once the last has come up a
// key or click ends them. The module also owns the per-tick step that watches
// for the hidden key sequence, and the overlay drawing that follows every
// screen's own drawing: the sound-off mark, the mouse cursor, then the captions.
//
// Set-up order: captions_clear; per caption caption_create, caption_place
// (and caption_point_at per pointer line) or fill it in by hand, captions_add;
// finally captions_start. Main thread only.
#pragma once

#include <cstdint>

constexpr int CAPTION_MAX_LINES = 3;
constexpr int CAPTION_SKIP_AFTER = 10;   // ticks in which keys and clicks are ignored
constexpr int CAPTION_PULSE_TICKS = 100; // ticks a caption pulses before it stays white
constexpr int CAPTION_RIGHT_EDGE = 795;  // no caption's frame reaches further right
constexpr int CAPTION_RIGHT_ALIGNED = -1; // caption_place's x for a frame ending at the right edge
constexpr int CAPTION_CENTRED = -2;       // caption_place's x for a frame centred on the screen

struct HintCaption {
  char *text;  // owned; may hold line feeds
  int x, y;    // as text_draw takes them
  // Pointer lines from (x1, y1) to (x2, y2), screen pixels.
  int line_x1[CAPTION_MAX_LINES];
  int line_y1[CAPTION_MAX_LINES];
  int line_x2[CAPTION_MAX_LINES];
  int line_y2[CAPTION_MAX_LINES];
  int line_count;   // 0 to 3
  int red, green, blue;  // the text colour, 255 each at first
  int colour_step;  // -4 at first
  int start;        // the clock value at which the caption comes up
  int frozen;       // set once it has stopped pulsing
};

// Start-up: clears the state, creates the caption list and starts the hidden
// key sequence over. 1, or -1 when the list cannot be created.
int captions_init();
// Shutdown: frees the list and its captions; safe without captions_init.
void captions_free();

// A caption with every field 0 except the colour (255, 255, 255) and the
// colour step (-4), or none after "Out of memory". The caller owns it until
// captions_add; caption_free releases one that was never added.
HintCaption *caption_create();
void caption_free(void *caption);

// Sets the caption's text, wrapped to width pixels, and places it so that its
// frame's top-left corner is at (x, top); a frame that would pass the right
// edge (or x CAPTION_RIGHT_ALIGNED) ends at CAPTION_RIGHT_EDGE instead, and x
// CAPTION_CENTRED centres it on the screen. 1, or
// -1 when the text cannot be copied. Needs the font loaded.
int caption_place(HintCaption *caption, const char *text, int x, int top, int width);
// Adds a pointer line (up to CAPTION_MAX_LINES) from the point of the placed
// caption's frame nearest to (x, y) to (x, y).
void caption_point_at(HintCaption *caption, int x, int y);
// The caption's frame as drawn: left, top, width, height.
void caption_frame(const HintCaption *caption, int *x, int *y, int *width, int *height);

// Clock and latest start to 0, every caption freed, running flag cleared.
void captions_clear();
// Appends the caption (the list owns it from now on; none is ignored).
// Returns 1, or -1 after freeing the caption when the list cannot grow.
int captions_add(HintCaption *caption);
// Sets the running flag; the clock goes on from where it stands.
void captions_start();
// Clears the running flag; the captions stay listed (not drawn). The screen
// manager calls it on every screen switch.
void captions_stop();
int captions_running();
// The caption clock in ticks (for screens and tests).
int captions_clock();

// Once per tick, after the screen's input handler: advances the clock, pulses
// and freezes the captions, plays the chime one tick after each comes up,
// handles skipping; then, running or not, watches for the hidden key
// sequence: true, with a sound, in the tick it is completed (the caller
// toggles developer mode).
bool captions_step();

// Draw step, under frame_mutex, after the screen's draw handler: the
// sound-off mark, the mouse cursor, then every caption that has come up while captions run.
void overlays_draw();
