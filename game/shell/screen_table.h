// The game's screen table, one row per screen id (screen.h).
#pragma once
#include "game/shell/screen.h"

extern const Screen screen_table[SCREEN_COUNT];
