// The picture's place on the real screen surface and the nearest-neighbour copy.
#include "game/display/screen_scale.h"

#include <cstdlib>
#include <cstring>

#include "game/display/video.h"

namespace {

int ceil_div(long a, long b) { return static_cast<int>((a + b - 1) / b); }

int clamp(int v, int low, int high) { return v < low ? low : (v > high ? high : v); }

// One run of game pixels [from, to) to the surface range it covers.
void map_span(int from, int to, int game_size, int size, int offset, int *start, int *end) {
  *start = offset + ceil_div(static_cast<long>(from) * size, game_size);
  *end = offset + ceil_div(static_cast<long>(to) * size, game_size);
}

// One surface row of the area from its game row, through the column table.
template <class Pixel>
void scale_row(const Pixel *source, Pixel *target, const uint16_t *columns, int count) {
  for (int i = 0; i < count; i++) target[i] = source[columns[i]];
}

}  // namespace

int screen_scale_fit(ScreenScale *scale, int surface_width, int surface_height) {
  screen_scale_free(scale);
  scale->surface_width = surface_width;
  scale->surface_height = surface_height;
  // The largest 4:3 area that fits, centred.
  if (static_cast<long>(surface_width) * SCREEN_HEIGHT <= static_cast<long>(surface_height) * SCREEN_WIDTH) {
    scale->width = surface_width;
    scale->height = static_cast<int>(static_cast<long>(surface_width) * SCREEN_HEIGHT / SCREEN_WIDTH);
  } else {
    scale->height = surface_height;
    scale->width = static_cast<int>(static_cast<long>(surface_height) * SCREEN_WIDTH / SCREEN_HEIGHT);
  }
  scale->left = (surface_width - scale->width) / 2;
  scale->top = (surface_height - scale->height) / 2;
  scale->source_column = static_cast<uint16_t *>(malloc(sizeof(uint16_t) * (scale->width > 0 ? scale->width : 1)));
  if (!scale->source_column) {
    scale->width = scale->height = 0;
    return -1;
  }
  for (int i = 0; i < scale->width; i++)
    scale->source_column[i] = static_cast<uint16_t>(static_cast<long>(i) * SCREEN_WIDTH / scale->width);
  return 1;
}

void screen_scale_free(ScreenScale *scale) {
  free(scale->source_column);
  *scale = ScreenScale{};
}

bool screen_scale_is_identity(const ScreenScale &scale) {
  return scale.width == SCREEN_WIDTH && scale.height == SCREEN_HEIGHT && scale.left == 0 && scale.top == 0;
}

DirtyRect screen_scale_rect(const ScreenScale &scale, DirtyRect game_area) {
  int x0 = clamp(game_area.x, 0, SCREEN_WIDTH), y0 = clamp(game_area.y, 0, SCREEN_HEIGHT);
  int x1 = clamp(game_area.x + game_area.w, x0, SCREEN_WIDTH);
  int y1 = clamp(game_area.y + game_area.h, y0, SCREEN_HEIGHT);
  int left, right, top, bottom;
  map_span(x0, x1, SCREEN_WIDTH, scale.width, scale.left, &left, &right);
  map_span(y0, y1, SCREEN_HEIGHT, scale.height, scale.top, &top, &bottom);
  return {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<uint16_t>(right - left),
          static_cast<uint16_t>(bottom - top)};
}

void screen_scale_point(const ScreenScale &scale, int *x, int *y) {
  if (scale.width <= 0 || scale.height <= 0) return;
  int px = clamp(*x - scale.left, 0, scale.width - 1);
  int py = clamp(*y - scale.top, 0, scale.height - 1);
  *x = static_cast<int>(static_cast<long>(px) * SCREEN_WIDTH / scale.width);
  *y = static_cast<int>(static_cast<long>(py) * SCREEN_HEIGHT / scale.height);
}

void screen_scale_copy(const ScreenScale &scale, const unsigned char *frame, unsigned char *surface,
                       int surface_pitch, int bytes_per_pixel, DirtyRect game_area) {
  DirtyRect target = screen_scale_rect(scale, game_area);
  if (target.w == 0 || target.h == 0) return;
  const size_t frame_pitch = static_cast<size_t>(SCREEN_WIDTH) * bytes_per_pixel;
  const size_t row_bytes = static_cast<size_t>(target.w) * bytes_per_pixel;
  const uint16_t *columns = scale.source_column + (target.x - scale.left);
  const unsigned char *previous_row = nullptr;
  int previous_source = -1;
  for (int sy = target.y; sy < target.y + target.h; sy++) {
    int source_y = static_cast<int>(static_cast<long>(sy - scale.top) * SCREEN_HEIGHT / scale.height);
    unsigned char *row = surface + static_cast<size_t>(sy) * surface_pitch + static_cast<size_t>(target.x) * bytes_per_pixel;
    const unsigned char *source = frame + source_y * frame_pitch;
    if (source_y == previous_source) {
      memcpy(row, previous_row, row_bytes);  // a game row shown on several screen rows
    } else if (screen_scale_is_identity(scale)) {
      memcpy(row, source + static_cast<size_t>(target.x) * bytes_per_pixel, row_bytes);
    } else if (bytes_per_pixel == 4) {
      scale_row(reinterpret_cast<const uint32_t *>(source), reinterpret_cast<uint32_t *>(row), columns, target.w);
    } else {
      scale_row(reinterpret_cast<const uint16_t *>(source), reinterpret_cast<uint16_t *>(row), columns, target.w);
    }
    previous_row = row;
    previous_source = source_y;
  }
}
