// Images: pixel buffers in the display format, their transparency run lists,
// numbered picture sets and sliding pictures.
#include "game/images/image.h"

#include <cstdlib>
#include <cstring>

#include "game/base/error_log.h"
#include "game/base/text.h"
#include "game/display/draw.h"
#include "game/display/video.h"
#include "game/images/xpm.h"

namespace {

// Allocates and frees pixel buffers and describes their transparency as lists of run lengths. A
// list starts with run_list_begin, takes the rows from top to bottom through run_list_add_row, and
// ends either in run_list_finish, which hands it to the image, or in run_list_discard.
// image_build_runs does the whole sequence for pixels in the display format. Slides are separate:
// slide_start works out the steps, and slide_step is called until SLIDE_ARRIVED is set.
constexpr int RUN_GROWTH = 1024;  // entries added whenever the list fills

void run_list_add(RunListBuilder *list, int32_t value) {
  // A failure sticks, so callers can add whole rows unchecked until run_list_finish looks at the
  // flag.
  if (list->failed) return;
  if (list->count == list->capacity) {
    void *grown = std::realloc(list->entries, sizeof(int32_t) * (list->capacity + RUN_GROWTH));
    if (!grown) {
      list->failed = true;
      return;
    }
    list->entries = static_cast<int32_t *>(grown);
    list->capacity += RUN_GROWTH;
  }
  list->entries[list->count++] = value;
}

template <typename Pixel>
void add_row_of(RunListBuilder *list, const unsigned char *row, int width, Pixel key, Pixel mask) {
  const int32_t bytes = sizeof(Pixel);
  auto is_key = [&](int x) {
    Pixel value;
    std::memcpy(&value, row + x * bytes, sizeof value);
    return (value & mask) == key;
  };
  // Each run ends where the pixels change between key and opaque.
  int x = 0;
  // Lengths are in bytes and alternate, transparent first. At 16 bits, two key pixels, three
  // opaque ones and one key pixel give 4, 6, 2; a row that starts opaque begins with 0, which
  // keeps the order.
  do {
    const int start = x;
    while (x < width && is_key(x)) ++x;
    run_list_add(list, (x - start) * bytes);
    if (x == width) break;
    const int opaque_start = x;
    while (x < width && !is_key(x)) ++x;
    run_list_add(list, (x - opaque_start) * bytes);
  } while (x < width);
  run_list_add(list, RUN_END_OF_ROW);
}

}  // namespace

void run_list_begin(RunListBuilder *list, int bits_per_pixel, uint32_t key_pixel) {
  *list = {nullptr, 0, 0, bits_per_pixel, key_pixel, false};
}

void run_list_add_row(RunListBuilder *list, const unsigned char *row, int width) {
  // At 32 bits the fourth byte is not part of the colour; RGB565 compares
  // whole, so every colour that packs like the key is transparent too.
  if (list->bits_per_pixel == 16)
    add_row_of<uint16_t>(list, row, width, static_cast<uint16_t>(list->key_pixel), 0xFFFF);
  else
    add_row_of<uint32_t>(list, row, width, list->key_pixel & 0x00FFFFFFu, 0x00FFFFFFu);
}

void run_list_finish(RunListBuilder *list, Image *image) {
  run_list_add(list, RUN_END_OF_IMAGE);
  std::free(image->runs);
  image->runs = nullptr;
  image->run_count = 0;
  if (list->failed) {
    error_log_out_of_memory();
    std::free(list->entries);
  } else {
    // Trims the spare capacity; if that fails, the old block is still valid and is used as it is.
    void *exact = std::realloc(list->entries, sizeof(int32_t) * list->count);
    image->runs = exact ? static_cast<int32_t *>(exact) : list->entries;
    image->run_count = list->count;
  }
  // The block now belongs to the image or is freed, so a later run_list_discard does no harm.
  list->entries = nullptr;
  // Spans follow the run list; without one the image has none either.
  draw_build_spans(image, list->bits_per_pixel / 8);
}

void run_list_discard(RunListBuilder *list) {
  std::free(list->entries);
  list->entries = nullptr;
}

Image *image_new_empty() {
  Image *image = static_cast<Image *>(std::calloc(1, sizeof(Image)));
  if (!image) error_log_out_of_memory();
  return image;
}

Image *image_new(int width, int height) {
  if (width < 0 || height < 0) return nullptr;
  Image *image = image_new_empty();
  if (!image) return nullptr;
  const size_t size = static_cast<size_t>(width) * height * video.bytes_per_pixel;
  // The image's size field is 32 bits wide, so larger buffers are refused. An empty picture still
  // asks for one byte, so that null means failure alone.
  image->pixels = size <= INT32_MAX ? static_cast<unsigned char *>(std::malloc(size ? size : 1)) : nullptr;
  if (!image->pixels) {
    error_log_out_of_memory();
    std::free(image);
    return nullptr;
  }
  image->width = width;
  image->height = height;
  image->size = static_cast<int32_t>(size);
  return image;
}

void image_free(Image *image) {
  if (!image) return;
  std::free(image->pixels);
  std::free(image->runs);
  std::free(image->spans);
  std::free(image);
}

void image_build_runs_format(Image *image, int bits_per_pixel, uint32_t key_pixel) {
  RunListBuilder list;
  run_list_begin(&list, bits_per_pixel, key_pixel);
  const size_t row_bytes = static_cast<size_t>(image->width) * (bits_per_pixel / 8);
  for (int32_t y = 0; y < image->height; ++y) run_list_add_row(&list, image->pixels + y * row_bytes, image->width);
  run_list_finish(&list, image);
}

void image_build_runs(Image *image) {
  image_build_runs_format(image, video.bits_per_pixel, video.key_pixel);
}

int imageset_load(Image **images, int count, const char *prefix) {
  char *name = nullptr;
  int result = 1;
  for (int i = 1; i <= count; ++i) {
    // File numbers start at 001 while the array starts at 0.
    if (text_format(&name, "%s%.3i.xpm", prefix, i) < 0) {
      result = -1;
      break;
    }
    images[i - 1] = xpm_load(name);
    // Pictures loaded before the failure stay in the array for imageset_free, which also accepts
    // the null left in this slot.
    if (!images[i - 1]) {
      result = -1;
      break;
    }
  }
  std::free(name);
  return result;
}

void imageset_free(Image **images, int count) {
  for (int i = 0; i < count; ++i) {
    image_free(images[i]);
    images[i] = nullptr;
  }
}

void slide_start(ImageSlide *slide, Image *image, int x0, int y0, int x1, int y1, int steps) {
  slide->image = image;
  slide->x = x0;
  slide->y = y0;
  slide->target_x = x1;
  slide->target_y = y1;
  slide->flags = 0;
  if (steps < 1) steps = 1;
  slide->step_x = x1 - x0;
  // Divides only when the result is at least 1: 100 pixels in 30 steps give 3, while 5 pixels in
  // 10 steps keep a step of 5 and are crossed at once.
  if (std::abs(slide->step_x) > steps) slide->step_x /= steps;
  slide->step_y = y1 - y0;
  if (std::abs(slide->step_y) > steps) slide->step_y /= steps;
}

namespace {
// One coordinate's step towards its target; true when it was already there.
bool slide_axis(int32_t &position, int32_t target, int32_t step) {
  if (position < target) {
    position += step;
    // Uneven steps can run past the target: from 99 with step 3, 102 is pulled back to 100.
    // Landing exactly on it returns false, and the next call reports the arrival.
    if (position > target) {
      position = target;
      return true;
    }
    return false;
  }
  if (position > target) {
    position += step;
    if (position < target) {
      position = target;
      return true;
    }
    return false;
  }
  return true;
}
}  // namespace

void slide_step(ImageSlide *slide) {
  if (!slide->image || (slide->flags & SLIDE_ARRIVED)) return;
  // Both axes are stepped before the test, so one that has arrived does not hold up the other.
  const bool x_arrived = slide_axis(slide->x, slide->target_x, slide->step_x);
  const bool y_arrived = slide_axis(slide->y, slide->target_y, slide->step_y);
  if (x_arrived && y_arrived) slide->flags |= SLIDE_ARRIVED;
}

void slide_finish(ImageSlide *slide) {
  slide->x = slide->target_x;
  slide->y = slide->target_y;
  slide->flags |= SLIDE_ARRIVED;
}
