// The game's desktop icon, drawn at any size (the installer ships 256 and 48).
#pragma once
#include "tools/datagen/art/kit.h"

// A square picture with transparent corners.
CanvasPtr art_icon(int size);
