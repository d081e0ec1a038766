// Fuzzes the XPM parser and the conversion into both display formats. Any
// picture that loads must have a run list that covers each row exactly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/images/image.h"
#include "game/images/xpm.h"

namespace {

void check_runs(const Image *image, int bytes_per_pixel) {
  const int32_t row_bytes = image->width * bytes_per_pixel;
  int32_t row = 0, rows = 0;
  for (int32_t i = 0; i < image->run_count; ++i) {
    const int32_t entry = image->runs[i];
    if (entry == RUN_END_OF_IMAGE) {
      if (i != image->run_count - 1 || rows != image->height || row != 0) __builtin_trap();
      return;
    }
    if (entry == RUN_END_OF_ROW) {
      if (row != row_bytes) __builtin_trap();
      row = 0;
      ++rows;
    } else {
      if (entry < 0 || entry % bytes_per_pixel != 0) __builtin_trap();
      row += entry;
    }
  }
  __builtin_trap();  // no end marker
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const int bits_per_pixel = (data[0] & 1) ? 32 : 16;
  // An exact-size copy, so a read past the end is caught.
  char *text = static_cast<char *>(std::malloc(size - 1 ? size - 1 : 1));
  std::memcpy(text, data + 1, size - 1);
  Image *image = xpm_load_text(text, size - 1, bits_per_pixel, "fuzz.xpm");
  if (image) {
    if (image->size != image->width * image->height * (bits_per_pixel / 8)) __builtin_trap();
    check_runs(image, bits_per_pixel / 8);
  }
  image_free(image);
  std::free(text);
  return 0;
}
