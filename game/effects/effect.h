// Particle effects: flares, burns and falling confetti, each a short run of
// pictures that its owner ticks, draws and frees. Main thread only.
#pragma once
#include <cstdint>

struct Image;

enum EffectKind {
  EFFECT_FLARE = 0,
  EFFECT_BURN = 1,
  EFFECT_CONFETTI = 2,
};

constexpr uint32_t EFFECT_FINISHED = 0x01;

struct Effect {
  int kind;
  int variant;     // confetti: 0 to 14
  uint32_t flags;  // EFFECT_FINISHED
  int x, y;        // top-left corner in screen pixels
  int width, height;
  int frame;
  int phase;
  Image *picture;
  int timer;
  int speed_x, speed_y;          // confetti, hundredths of a pixel per tick
  int remainder_x, remainder_y;  // confetti, hundredths not yet moved
  int sway_limit, sway_step;     // confetti
  Image **set;                   // burn: the small or the large pictures
};

// A new effect of the kind, initialised, or none after "Out of memory". The
// owner frees it with free().
Effect *effect_create(int kind);
// Once per tick.
void effect_tick(Effect *effect);
// From the owner's draw handler.
void effect_draw(Effect *effect);
