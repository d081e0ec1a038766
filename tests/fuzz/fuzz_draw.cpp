// Drawing commands with arbitrary records: whatever coordinates, sizes, slots
// and flags a producer passes, executing a frame must stay inside the two
// 800 x 600 frames and the save slots, at either depth. Picture records get
// one of two real pictures in place of the pointer bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/display/draw.h"
#include "game/display/render_queue.h"
#include "game/display/video.h"
#include "game/images/image.h"

namespace {

struct Picture {
  Image image{};
  std::vector<unsigned char> pixels;
  std::vector<int32_t> runs;
};

// A w x h picture whose pixel (x, y) is opaque when (x * 3 + y) % 5 > 1.
void make_picture(Picture &p, int w, int h, int bpp) {
  p.pixels.assign(static_cast<size_t>(w) * h * bpp, 0x5A);
  p.runs.clear();
  for (int y = 0; y < h; y++) {
    bool opaque = false;
    int run = 0;
    for (int x = 0; x < w; x++) {
      bool o = (x * 3 + y) % 5 > 1;
      if (o != opaque) {
        p.runs.push_back(run * bpp);
        run = 0;
        opaque = o;
      }
      run++;
    }
    p.runs.push_back(run * bpp);
    p.runs.push_back(RUN_END_OF_ROW);
  }
  p.runs.push_back(RUN_END_OF_IMAGE);
  p.image.pixels = p.pixels.data();
  p.image.size = static_cast<int32_t>(p.pixels.size());
  p.image.width = w;
  p.image.height = h;
  p.image.runs = p.runs.data();
  p.image.run_count = static_cast<int32_t>(p.runs.size());
  draw_build_spans(&p.image, bpp);
}

Picture pictures[2][2];  // [depth][which]

void set_depth(int bits) {
  static int current = 0;
  if (current == bits) return;
  video_shutdown();
  video_init_memory(bits);
  draw_select_primitives();
  color_key_init();
  int d = bits == 16 ? 0 : 1;
  make_picture(pictures[d][0], 37, 23, bits / 8);
  make_picture(pictures[d][1], 1, 700, bits / 8);
  current = bits;
}

const int KINDS[] = {CMD_DRAW, CMD_RESTORE, CMD_DRAW_EFFECT, CMD_DRAW_BACKGROUND, CMD_DIM, CMD_FILL,
                     CMD_DIM_BACKGROUND, CMD_SAVE_RECT, CMD_RESTORE_SAVED, CMD_GRAB_BACKGROUND,
                     CMD_DRAW_CLIPPED, CMD_FRAME, CMD_LINE};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  set_depth(data[0] & 1 ? 32 : 16);
  const int d = data[0] & 1;
  std::vector<unsigned char> frame;
  size_t at = 1;
  while (at < size) {
    int kind = KINDS[data[at] % (sizeof KINDS / sizeof KINDS[0])];
    Image *picture = &pictures[d][(data[at] >> 4) & 1].image;
    at++;
    int n = record_size(kind);
    std::vector<unsigned char> record(n, 0);
    size_t take = size - at < static_cast<size_t>(n) ? size - at : static_cast<size_t>(n);
    memcpy(record.data(), data + at, take);
    at += take;
    if (kind == CMD_DRAW || kind == CMD_DRAW_BACKGROUND || kind == CMD_DRAW_EFFECT || kind == CMD_DRAW_CLIPPED)
      memcpy(record.data(), &picture, sizeof picture);  // the image pointer comes first
    frame.push_back(static_cast<unsigned char>(kind));
    frame.insert(frame.end(), record.begin(), record.end());
  }
  draw_execute_buffer(frame.data(), static_cast<int>(frame.size()));
  dirty_rects_flush();
  return 0;
}
