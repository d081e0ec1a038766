// Particle effects: flares, burns, falling confetti and the glow of a placed
// piece, each a short run of pictures that its owner ticks, draws and frees. The effects' pictures are
// loaded once at start-up (effects_load) and freed at exit (effects_unload);
// the effects themselves are plain blocks their owners create and free.
// Main thread only.
#pragma once
#include <cstdint>

struct Image;

enum EffectKind {
  EFFECT_FLARE = 0,
  EFFECT_BURN = 1,
  EFFECT_CONFETTI = 2,
  EFFECT_GLOW = 3,  // a warm light over a picture the owner gives, fading out
  EFFECT_KIND_COUNT = 4,
};

constexpr uint32_t EFFECT_FINISHED = 0x01;

// Picture counts of the kinds' sets.
constexpr int FLARE_PICTURES = 5;
constexpr int BURN_PICTURES = 18;            // in each of the small and the large set
constexpr int CONFETTI_VARIANTS = 15;
constexpr int CONFETTI_VIEWS = 4;            // pictures per variant
constexpr int CONFETTI_PICTURES = CONFETTI_VARIANTS * CONFETTI_VIEWS;
constexpr int GLOW_TICKS = 12;               // 240 ms at 50 ticks a second

struct Effect {
  int kind;
  int variant;     // confetti: 0 to 14
  uint32_t flags;  // EFFECT_FINISHED
  int x, y;        // top-left corner in screen pixels
  int width, height;
  int frame;       // index of the current picture in the kind's set
  int phase;       // flare: 0 growing, 1 shrinking; confetti: 0 to 5; glow: 1 when half done
  Image *picture;
  int timer;       // ticks left on the current picture
  int speed_x, speed_y;          // confetti, hundredths of a pixel per tick
  int remainder_x, remainder_y;  // confetti, hundredths not yet moved
  int sway_limit, sway_step;     // confetti
  Image **set;                   // burn: the small or the large pictures
};

// Start-up, after the colour key exists: loads the flare, burn and confetti
// pictures in this order. 1, or -1 at the first picture that cannot be loaded
// (the pictures already loaded stay until effects_unload).
int effects_load();
// Shutdown: frees every effect picture; safe when effects_load never ran.
// No effect may be drawn afterwards.
void effects_unload();

// A new effect of the kind, initialised (flare and burn at 0, 0: the owner
// places them; confetti places itself just above the top edge; a glow has no
// picture until the owner gives it the shape to light with
// effect_set_picture), or none after "Out of memory" or for an unknown kind.
// The owner frees it with free().
Effect *effect_create(int kind);
// Once per tick. Flares, burns and glows set EFFECT_FINISHED when their run is over
// (the owner then removes them); confetti falls until its owner removes it.
void effect_tick(Effect *effect);
// From the owner's draw handler, inside the draw step: queues the current
// picture, wiped again at the start of the next frame.
void effect_draw(Effect *effect);
// Makes the picture current and takes its size (0 x 0 for none).
void effect_set_picture(Effect *effect, Image *picture);
// Switches a burn to the large pictures at its current frame (puzzles with
// large pieces).
void effect_burn_large(Effect *effect);
