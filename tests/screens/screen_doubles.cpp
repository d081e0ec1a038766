// Stand-ins for the splash and score screens' set-ups and the confetti, for
// linking the title and dialog screens on their own: each records its call.
#include <cstdlib>

#include "game/effects/effect.h"
#include "game/screens/score.h"
#include "game/screens/splash.h"
#include "tests/screens/screen_doubles.h"

int doubles_closing_setups = 0;
int doubles_score_puzzle = -1;

void splash_setup_closing() { ++doubles_closing_setups; }
void score_screen_setup(int puzzle) { doubles_score_puzzle = puzzle; }

// A piece that falls 3 pixels a tick from just above the screen.
Effect *effect_create(int kind) {
  Effect *effect = static_cast<Effect *>(calloc(1, sizeof(Effect)));
  if (!effect) return nullptr;
  effect->kind = kind;
  effect->x = 50 + rand() % 700;
  effect->width = effect->height = 8;
  effect->y = 1 - effect->height;
  return effect;
}
void effect_tick(Effect *effect) { effect->y += 3; }
void effect_draw(Effect *) {}
