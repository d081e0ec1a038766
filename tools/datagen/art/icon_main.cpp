// icongen: writes the game's desktop icons as PNGs.
//   icongen RES_DIR   writes RES_DIR/kalmio-256.png and RES_DIR/kalmio-48.png
#include <cstdio>
#include <string>

#include "tools/datagen/art/icon.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: icongen RES_DIR\n");
    return 2;
  }
  for (int size : {256, 48}) {
    std::string path = std::string(argv[1]) + "/kalmio-" + std::to_string(size) + ".png";
    if (!canvas_write_png(*art_icon(size), path)) {
      std::fprintf(stderr, "icongen: can't write %s\n", path.c_str());
      return 1;
    }
  }
  paint_release();
  return 0;
}
