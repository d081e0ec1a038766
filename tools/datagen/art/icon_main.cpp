// icongen: writes the game's desktop icons as PNGs.
//   icongen DIR [SIZE...]   writes DIR/kalmio-SIZE.png for each size
//                           (256 and 48 when none is given: the medium's res/)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/datagen/art/icon.h"

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: icongen DIR [SIZE...]\n");
    return 2;
  }
  std::vector<int> sizes;
  for (int i = 2; i < argc; i++) {
    int size = std::atoi(argv[i]);
    if (size < 16 || size > 1024) {
      std::fprintf(stderr, "icongen: a size from 16 to 1024, not %s\n", argv[i]);
      return 2;
    }
    sizes.push_back(size);
  }
  if (sizes.empty()) sizes = {256, 48};
  for (int size : sizes) {
    std::string path = std::string(argv[1]) + "/kalmio-" + std::to_string(size) + ".png";
    if (!canvas_write_png(*art_icon(size), path)) {
      std::fprintf(stderr, "icongen: can't write %s\n", path.c_str());
      return 1;
    }
  }
  paint_release();
  return 0;
}
