// Flare, burn, confetti and glow: one row of handlers per kind, indexed by the kind.
#include "game/effects/effect.h"

#include <cstdlib>

#include "game/base/error_log.h"
#include "game/base/text.h"
#include "game/display/draw.h"
#include "game/display/render_queue.h"
#include "game/images/image.h"

namespace {

struct EffectKindOps {
  int (*load)();
  void (*unload)();
  void (*init)(Effect *effect);
  void (*tick)(Effect *effect);
  void (*draw)(Effect *effect);
};

Image *flare_pictures[FLARE_PICTURES];
Image *burn_small[BURN_PICTURES];
Image *burn_large[BURN_PICTURES];
Image *confetti_pictures[CONFETTI_PICTURES];

constexpr int PICTURE_TICKS = 2;
constexpr int FLARE_SHRINK_TICKS = 1;
constexpr int BURN_RISE = 2;  // pixels per picture change
constexpr int CONFETTI_PHASES = 6;

// The shared frame clock: true on the tick that ends the current picture.
// A timer of n shows a picture for n ticks.
bool picture_expired(Effect *effect) { return effect->timer-- < PICTURE_TICKS; }

// Shows the picture so that it keeps the old one's centre.
void change_picture_centred(Effect *effect, Image *picture, bool vertical) {
  int old_width = effect->width, old_height = effect->height;
  effect_set_picture(effect, picture);
  effect->x += old_width / 2 - effect->width / 2;
  if (vertical) effect->y += old_height / 2 - effect->height / 2;
}

// Flares and burns lighten what lies under them: the picture blended in
// twice covers three quarters of it.
void glow_draw(Effect *effect) {
  if (!effect->picture) return;
  EffectCommand command = {};
  command.image = effect->picture;
  command.x = effect->x;
  command.y = effect->y;
  command.flags = EFFECT_BLEND;
  render_queue_add(CMD_DRAW_EFFECT, &command);
  render_queue_add(CMD_DRAW_EFFECT, &command);
  RectCommand wipe = {effect->x, effect->y, effect->width, effect->height};
  render_queue_add_next(CMD_RESTORE, &wipe);
}

int flare_load() { return imageset_load(flare_pictures, FLARE_PICTURES, "field/flare/"); }
void flare_unload() { imageset_free(flare_pictures, FLARE_PICTURES); }

void flare_init(Effect *effect) {
  effect->timer = PICTURE_TICKS;
  effect->frame = 0;
  effect->phase = 0;
  effect_set_picture(effect, flare_pictures[0]);
}

// Grows through the pictures, holds the largest, then shrinks back at twice
// the speed. On the turn the frame goes one past the last picture, so that
// the first shrinking step shows the largest picture once more.
void flare_tick(Effect *effect) {
  if (!picture_expired(effect)) return;
  if (effect->phase == 0) {
    effect->timer = PICTURE_TICKS;
    if (effect->frame >= FLARE_PICTURES - 1) {
      effect->phase = 1;
      effect->frame = FLARE_PICTURES;
      return;
    }
    ++effect->frame;
  } else {
    effect->timer = FLARE_SHRINK_TICKS;
    if (--effect->frame < 0) {
      effect->flags |= EFFECT_FINISHED;
      return;
    }
  }
  change_picture_centred(effect, flare_pictures[effect->frame], true);
}

int burn_load() {
  if (imageset_load(burn_small, BURN_PICTURES, "field/burn/small/") < 0) return -1;
  return imageset_load(burn_large, BURN_PICTURES, "field/burn/large/");
}
void burn_unload() {
  imageset_free(burn_small, BURN_PICTURES);
  imageset_free(burn_large, BURN_PICTURES);
}

void burn_init(Effect *effect) {
  effect->timer = PICTURE_TICKS;
  effect->frame = 0;
  effect->set = burn_small;
  effect_set_picture(effect, burn_small[0]);
}

// Each picture for two ticks, rising as it goes.
void burn_tick(Effect *effect) {
  if (!picture_expired(effect)) return;
  effect->timer = PICTURE_TICKS;
  if (effect->frame >= BURN_PICTURES - 1) {
    effect->flags |= EFFECT_FINISHED;
    return;
  }
  ++effect->frame;
  change_picture_centred(effect, effect->set[effect->frame], false);
  effect->y -= BURN_RISE;
}

int confetti_load() { return imageset_load(confetti_pictures, CONFETTI_PICTURES, "field/confetti/"); }
void confetti_unload() { imageset_free(confetti_pictures, CONFETTI_PICTURES); }

void confetti_init(Effect *effect) {
  effect->timer = PICTURE_TICKS;
  effect->variant = rand() % CONFETTI_VARIANTS;
  effect->frame = effect->variant * CONFETTI_VIEWS;
  effect_set_picture(effect, confetti_pictures[effect->frame]);
  effect->phase = 0;
  effect->speed_x = random_range(-50, 50);
  effect->speed_y = random_range(100, 300);
  effect->x = random_range(50, 750);
  effect->y = 1 - effect->height;  // just above the top edge, its last row showing
  effect->sway_step = 1;
  effect->sway_limit = abs(effect->speed_x);
}

// Moves whole pixels out of a remainder of hundredths.
void confetti_move(int &position, int &remainder, int speed) {
  remainder += speed;
  while (remainder >= 100) {
    ++position;
    remainder -= 100;
  }
  while (remainder <= -100) {
    --position;
    remainder += 100;
  }
}

// Sways left and right while it falls, and turns over: the variant's views
// show 1, 2, 3, 2, 1, 0, 1, ... each for a random 2 to 6 ticks.
void confetti_tick(Effect *effect) {
  effect->speed_x += effect->sway_step;
  if (effect->speed_x > effect->sway_limit) effect->sway_step = -1;
  if (effect->speed_x < -effect->sway_limit) effect->sway_step = 1;
  confetti_move(effect->x, effect->remainder_x, effect->speed_x);
  confetti_move(effect->y, effect->remainder_y, effect->speed_y);
  if (!picture_expired(effect)) return;
  effect->timer = PICTURE_TICKS + rand() % 5;
  effect->frame += effect->phase < CONFETTI_PHASES / 2 ? 1 : -1;
  effect->phase = (effect->phase + 1) % CONFETTI_PHASES;
  change_picture_centred(effect, confetti_pictures[effect->frame], true);
}

void confetti_draw(Effect *effect) {
  if (effect->picture) image_draw(effect->picture, effect->x, effect->y, true);
}

// The glow has no pictures of its own: it lights the shape its owner gives.
int glow_load() { return 1; }
void glow_unload() {}

constexpr uint8_t GLOW_COLOUR[3] = {255, 236, 120};

void glow_init(Effect *effect) {
  effect->timer = GLOW_TICKS;
  effect->phase = 0;
}

void glow_tick(Effect *effect) {
  if (--effect->timer <= 0) effect->flags |= EFFECT_FINISHED;
  effect->phase = effect->timer <= GLOW_TICKS / 2 ? 1 : 0;
}

// Strong at first (the colour laid on twice: three quarters of it), then
// half, then gone: a short warm flash over the shape.
void light_draw(Effect *effect) {
  if (!effect->picture || (effect->flags & EFFECT_FINISHED)) return;
  EffectCommand command = {};
  command.image = effect->picture;
  command.x = effect->x;
  command.y = effect->y;
  command.flags = EFFECT_TINT;
  for (int c = 0; c < 3; ++c) command.colour[c] = GLOW_COLOUR[c];
  render_queue_add(CMD_DRAW_EFFECT, &command);
  if (effect->phase == 0) render_queue_add(CMD_DRAW_EFFECT, &command);
  RectCommand wipe = {effect->x, effect->y, effect->width, effect->height};
  render_queue_add_next(CMD_RESTORE, &wipe);
}

constexpr EffectKindOps KINDS[EFFECT_KIND_COUNT] = {
    {flare_load, flare_unload, flare_init, flare_tick, glow_draw},
    {burn_load, burn_unload, burn_init, burn_tick, glow_draw},
    {confetti_load, confetti_unload, confetti_init, confetti_tick, confetti_draw},
    {glow_load, glow_unload, glow_init, glow_tick, light_draw},
};

}  // namespace

int effects_load() {
  for (const EffectKindOps &ops : KINDS)
    if (ops.load() < 0) return -1;
  return 1;
}

void effects_unload() {
  for (const EffectKindOps &ops : KINDS) ops.unload();
}

Effect *effect_create(int kind) {
  if (kind < 0 || kind >= EFFECT_KIND_COUNT) return nullptr;
  Effect *effect = static_cast<Effect *>(calloc(1, sizeof(Effect)));
  if (!effect) {
    error_log_out_of_memory();
    return nullptr;
  }
  effect->kind = kind;
  KINDS[kind].init(effect);
  return effect;
}

void effect_tick(Effect *effect) {
  if (effect && effect->kind >= 0 && effect->kind < EFFECT_KIND_COUNT) KINDS[effect->kind].tick(effect);
}

void effect_draw(Effect *effect) {
  if (effect && effect->kind >= 0 && effect->kind < EFFECT_KIND_COUNT) KINDS[effect->kind].draw(effect);
}

void effect_set_picture(Effect *effect, Image *picture) {
  effect->picture = picture;
  effect->width = picture ? picture->width : 0;
  effect->height = picture ? picture->height : 0;
}

void effect_burn_large(Effect *effect) {
  if (!effect || effect->kind != EFFECT_BURN) return;
  effect->set = burn_large;
  int frame = effect->frame < 0 ? 0 : effect->frame >= BURN_PICTURES ? BURN_PICTURES - 1 : effect->frame;
  effect_set_picture(effect, burn_large[frame]);
}
