// datagen: makes the game's data archive from what the generator knows --
// the texts under data/, every picture drawn with cairo and every sound
// synthesised and encoded -- byte-identical from one run to the next.
//
//   datagen OUTPUT.dar DATA_DIR [--sheets DIR]
#include <cstdio>
#include <cstring>
#include <exception>

#include "tools/datagen/archive_writer.h"
#include "tools/datagen/paint.h"
#include "tools/datagen/producers.h"

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTPUT.dar DATA_DIR [--sheets DIR]\n", argv[0]);
    return 2;
  }
  DatagenOptions options;
  options.data_dir = argv[2];
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sheets") == 0 && i + 1 < argc) options.sheets_dir = argv[++i];
  }

  try {
    MemberSet members;
    for (const Producer &producer : PRODUCERS) producer.generate(members, options);
    paint_release();
    if (!archive_write_file(argv[1], members.members)) {
      std::fprintf(stderr, "datagen: cannot write %s\n", argv[1]);
      return 1;
    }
    std::printf("datagen: %zu members written to %s\n", members.members.size(), argv[1]);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "datagen: %s\n", e.what());
    return 1;
  }
  return 0;
}
