// A keyboard and mouse that tests set by hand: install it with
// input_set_device(&FAKE_INPUT_DEVICE), reset it with fake_input = FakeInput(),
// and set keys, buttons and the position before each input_poll.
#pragma once
#include <SDL.h>

#include "game/input/input.h"

struct FakeInput {
  unsigned char keys[SDLK_LAST];
  int count = SDLK_LAST;  // length of the key array the device reports
  unsigned buttons = 0;
  int x = 0;
  int y = 0;
  int pumps = 0;  // how often the device was brought up to date
};
inline FakeInput fake_input;

inline const InputDevice FAKE_INPUT_DEVICE = {
    [] { fake_input.pumps++; },
    [](int *count) -> const unsigned char * {
      *count = fake_input.count;
      return fake_input.keys;
    },
    [](int *x, int *y) -> unsigned {
      *x = fake_input.x;
      *y = fake_input.y;
      return fake_input.buttons;
    },
};
