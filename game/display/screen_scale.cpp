// The picture's place on the real screen surface and the scaled copy.
//
// A filtered copy works on rows of 16-bit channel lanes, four a pixel
// (B, G, R, X at 32 bits; B, G, R, 0 at 16 bits, each at its 5 or 6 bits):
// each game row it needs is widened into lanes, filtered across into the
// scratch row of screen columns (value x 256, exact), and each screen row is
// the blend of at most two such rows, rounded back to the display format.
// The plain loops below define the arithmetic; the SSE2 routines do the same
// operations on eight lanes at a time.
#include "game/display/screen_scale.h"

#include <cstdlib>
#include <cstring>

#include "game/display/video.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define SCREEN_SCALE_SSE2 1
#endif

namespace {

constexpr int LANES = 4;  // channel lanes a pixel
constexpr int EXPANDED_LANES = SCREEN_WIDTH * LANES;

int ceil_div(long a, long b) { return static_cast<int>((a + b - 1) / b); }
long floor_div(long a, long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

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

// The samples of `size` screen pixels showing `game_size` game pixels. Screen
// pixel i covers game positions [i, i + 1) * game_size / size; it takes game
// pixel n and n + 1 in the share of its footprint that lies on each side of
// their common edge (a footprint is at most one game pixel wide when
// enlarging, so two pixels are enough). Positions are kept in units of
// 1 / (2 * size) so the arithmetic is exact and an integer factor gives
// weights of exactly 0 and 256.
void fill_taps(ScaleTap *taps, int size, int game_size, bool columns) {
  const long span = 2L * size;
  for (int i = 0; i < size; i++) {
    // The footprint's centre minus half a game pixel: n + fraction.
    long position = (2L * i + 1) * game_size - size;
    long n = floor_div(position, span);
    long fraction = position - n * span;
    // Share of the footprint (game_size / size wide) right of game edge n + 1.
    long share = clamp(static_cast<int>(fraction - size + game_size), 0, 2 * game_size);
    int weight = static_cast<int>((256 * share + game_size) / (2L * game_size));
    if (n < 0) {
      n = 0;
      weight = 0;
    }
    if (weight == 256) {
      n++;
      weight = 0;
    }
    if (n >= game_size - 1) {
      // The last pixel alone: columns read it as the second of a pair (the
      // pair stays inside the row), rows read the first row only.
      n = columns ? game_size - 2 : game_size - 1;
      weight = columns ? 256 : 0;
    }
    taps[i] = {static_cast<uint16_t>(n), static_cast<uint16_t>(weight)};
  }
}

// --- the plain row routines ---

// Game pixels [from, to) of a row into lanes at their own column.
void expand_row_plain(const unsigned char *source, int bytes_per_pixel, int from, int to, uint16_t *lanes) {
  for (int x = from; x < to; x++) {
    uint16_t *lane = lanes + x * LANES;
    if (bytes_per_pixel == 4) {
      const unsigned char *p = source + x * 4;
      for (int c = 0; c < LANES; c++) lane[c] = p[c];
    } else {
      uint16_t p;
      memcpy(&p, source + x * 2, 2);
      lane[0] = p & 31;
      lane[1] = (p >> 5) & 63;
      lane[2] = p >> 11;
      lane[3] = 0;
    }
  }
}

// Screen columns [from, to) of a filtered row: lanes x 256.
void filter_across_plain(const uint16_t *lanes, const ScaleTap *taps, int from, int to, uint16_t *out) {
  for (int i = from; i < to; i++) {
    const uint16_t *a = lanes + taps[i].first * LANES;
    const int w = taps[i].weight;
    for (int c = 0; c < LANES; c++) out[i * LANES + c] = static_cast<uint16_t>(a[c] * (256 - w) + a[LANES + c] * w);
  }
}

// One lane of a screen row: the blend of two filtered rows (the second unread
// at weight 0), rounded from x 256 to the channel.
inline unsigned blend_lane(const uint16_t *upper, const uint16_t *lower, int weight, int j) {
  unsigned v = weight == 0 ? upper[j]
                           : ((upper[j] * (256u - weight)) >> 8) + ((lower[j] * static_cast<unsigned>(weight)) >> 8);
  return (v + 128) >> 8;
}

void blend_rows_plain(const uint16_t *upper, const uint16_t *lower, int weight, int from, int to,
                      unsigned char *out, int bytes_per_pixel) {
  for (int i = from; i < to; i++) {
    unsigned lane[LANES];
    for (int c = 0; c < LANES; c++) lane[c] = blend_lane(upper, lower, weight, i * LANES + c);
    if (bytes_per_pixel == 4) {
      for (int c = 0; c < LANES; c++) out[i * 4 + c] = static_cast<unsigned char>(lane[c]);
    } else {
      uint16_t p = static_cast<uint16_t>(lane[0] | (lane[1] << 5) | (lane[2] << 11));
      memcpy(out + i * 2, &p, 2);
    }
  }
}

// --- the SSE2 row routines: the same arithmetic, the tails left to the plain ones ---

#ifdef SCREEN_SCALE_SSE2
void expand_row_sse2(const unsigned char *source, int bytes_per_pixel, int from, int to, uint16_t *lanes) {
  const __m128i zero = _mm_setzero_si128();
  int x = from;
  if (bytes_per_pixel == 4) {
    for (; x + 4 <= to; x += 4) {
      __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(source + x * 4));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(lanes + x * LANES), _mm_unpacklo_epi8(p, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(lanes + x * LANES + 8), _mm_unpackhi_epi8(p, zero));
    }
  } else {
    for (; x + 8 <= to; x += 8) {
      __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(source + x * 2));
      __m128i b = _mm_and_si128(p, _mm_set1_epi16(31));
      __m128i g = _mm_and_si128(_mm_srli_epi16(p, 5), _mm_set1_epi16(63));
      __m128i r = _mm_srli_epi16(p, 11);
      __m128i bg_low = _mm_unpacklo_epi16(b, g), bg_high = _mm_unpackhi_epi16(b, g);
      __m128i r0_low = _mm_unpacklo_epi16(r, zero), r0_high = _mm_unpackhi_epi16(r, zero);
      __m128i *out = reinterpret_cast<__m128i *>(lanes + x * LANES);
      _mm_storeu_si128(out, _mm_unpacklo_epi32(bg_low, r0_low));
      _mm_storeu_si128(out + 1, _mm_unpackhi_epi32(bg_low, r0_low));
      _mm_storeu_si128(out + 2, _mm_unpacklo_epi32(bg_high, r0_high));
      _mm_storeu_si128(out + 3, _mm_unpackhi_epi32(bg_high, r0_high));
    }
  }
  expand_row_plain(source, bytes_per_pixel, x, to, lanes);
}

// Two screen columns at a time: each reads its pair of game pixels as one
// 8-lane load and multiplies it by its 8 weights; the halves are then added.
void filter_across_sse2(const uint16_t *lanes, const ScaleTap *taps, const uint16_t *weights, int from, int to,
                        uint16_t *out) {
  int i = from;
  for (; i + 2 <= to; i += 2) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(lanes + taps[i].first * LANES));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(lanes + taps[i + 1].first * LANES));
    a = _mm_mullo_epi16(a, _mm_loadu_si128(reinterpret_cast<const __m128i *>(weights + i * 8)));
    b = _mm_mullo_epi16(b, _mm_loadu_si128(reinterpret_cast<const __m128i *>(weights + i * 8 + 8)));
    __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i * LANES), sum);
  }
  filter_across_plain(lanes, taps, i, to, out);
}

// Eight lanes of a screen row, as blend_lane.
inline __m128i blend_lanes_sse2(const uint16_t *upper, const uint16_t *lower, int weight, __m128i upper_weight,
                                __m128i lower_weight, int j) {
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(upper + j));
  if (weight != 0)
    v = _mm_add_epi16(_mm_mulhi_epu16(v, upper_weight),
                      _mm_mulhi_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(lower + j)), lower_weight));
  return _mm_srli_epi16(_mm_add_epi16(v, _mm_set1_epi16(128)), 8);
}

// Four lane-pixels' channels to four 565 pixels in the low 64 bits of each of
// two 32-bit halves: B + 32 G + 2048 R summed pairwise.
inline __m128i pack565_pairs(__m128i lanes) {
  __m128i sums = _mm_madd_epi16(lanes, _mm_setr_epi16(1, 32, 2048, 0, 1, 32, 2048, 0));
  sums = _mm_add_epi32(sums, _mm_srli_epi64(sums, 32));
  return _mm_shuffle_epi32(sums, _MM_SHUFFLE(3, 1, 2, 0));  // the two pixels in the low 64 bits
}

void blend_rows_sse2(const uint16_t *upper, const uint16_t *lower, int weight, int from, int to,
                     unsigned char *out, int bytes_per_pixel) {
  // mulhi(v, w << 8) is (v * w) >> 8; a weight of 0 reads the upper row alone.
  const __m128i upper_weight = _mm_set1_epi16(static_cast<int16_t>(((256 - weight) << 8) & 0xFFFF));
  const __m128i lower_weight = _mm_set1_epi16(static_cast<int16_t>(weight << 8));
  int i = from;
  if (bytes_per_pixel == 4) {
    for (; i + 4 <= to; i += 4) {
      __m128i low = blend_lanes_sse2(upper, lower, weight, upper_weight, lower_weight, i * LANES);
      __m128i high = blend_lanes_sse2(upper, lower, weight, upper_weight, lower_weight, i * LANES + 8);
      _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i * 4), _mm_packus_epi16(low, high));
    }
  } else {
    const __m128i bias = _mm_set1_epi32(32768);
    for (; i + 8 <= to; i += 8) {
      __m128i pixels[2];
      for (int half = 0; half < 2; half++) {
        int j = (i + half * 4) * LANES;
        __m128i first = pack565_pairs(blend_lanes_sse2(upper, lower, weight, upper_weight, lower_weight, j));
        __m128i second = pack565_pairs(blend_lanes_sse2(upper, lower, weight, upper_weight, lower_weight, j + 8));
        pixels[half] = _mm_sub_epi32(_mm_unpacklo_epi64(first, second), bias);  // into the signed range
      }
      __m128i packed = _mm_xor_si128(_mm_packs_epi32(pixels[0], pixels[1]), _mm_set1_epi16(-32768));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i * 2), packed);
    }
  }
  blend_rows_plain(upper, lower, weight, i, to, out, bytes_per_pixel);
}
#endif

void expand_row(const ScreenScale &scale, const unsigned char *source, int bytes_per_pixel, int from, int to,
                uint16_t *lanes) {
#ifdef SCREEN_SCALE_SSE2
  if (scale.vector_rows) return expand_row_sse2(source, bytes_per_pixel, from, to, lanes);
#endif
  expand_row_plain(source, bytes_per_pixel, from, to, lanes);
}

void filter_across(const ScreenScale &scale, const uint16_t *lanes, int from, int to, uint16_t *out) {
#ifdef SCREEN_SCALE_SSE2
  if (scale.vector_rows) return filter_across_sse2(lanes, scale.column_taps, scale.column_weights, from, to, out);
#endif
  filter_across_plain(lanes, scale.column_taps, from, to, out);
}

void blend_rows(const ScreenScale &scale, const uint16_t *upper, const uint16_t *lower, int weight, int from,
                int to, unsigned char *out, int bytes_per_pixel) {
#ifdef SCREEN_SCALE_SSE2
  if (scale.vector_rows) return blend_rows_sse2(upper, lower, weight, from, to, out, bytes_per_pixel);
#endif
  blend_rows_plain(upper, lower, weight, from, to, out, bytes_per_pixel);
}

// The game area clipped to the game screen; when the copy filters, widened by
// the filter's reach (one game pixel when enlarging, two when shrinking),
// since the pixels beside the area are mixed with it on the screen.
void copy_span(int start, int length, int game_size, int size, bool filtered, int *from, int *to) {
  *from = clamp(start, 0, game_size);
  *to = clamp(start + length, *from, game_size);
  if (!filtered || *from == *to) return;
  const int reach = size >= game_size ? 1 : 2;
  *from = clamp(*from - reach, 0, game_size);
  *to = clamp(*to + reach, 0, game_size);
}

// The filtered copy of the picture columns [first_column, end_column) and
// rows [first_row, end_row) (picture coordinates). The scratch rows are
// addressed by picture column, like the tap and weight tables.
void copy_filtered(const ScreenScale &scale, const unsigned char *frame, unsigned char *surface, int surface_pitch,
                   int bytes_per_pixel, int first_column, int end_column, int first_row, int end_row) {
  const size_t frame_pitch = static_cast<size_t>(SCREEN_WIDTH) * bytes_per_pixel;
  const int count = end_column - first_column;
  const size_t row_bytes = static_cast<size_t>(count) * bytes_per_pixel;
  // The game columns the screen columns read.
  const int game_from = scale.column_taps[first_column].first;
  const int game_to = scale.column_taps[end_column - 1].first + 2;
  uint16_t *expanded = scale.scratch;
  uint16_t *filtered[2] = {expanded + EXPANDED_LANES, expanded + EXPANDED_LANES + scale.width * LANES};
  int filtered_row[2] = {-1, -1};
  // The filtered form of game row `row`; the slot holding `keep` is kept.
  auto filtered_game_row = [&](int row, int keep) {
    for (int slot = 0; slot < 2; slot++)
      if (filtered_row[slot] == row) return filtered[slot];
    int slot = filtered_row[0] == keep ? 1 : 0;
    expand_row(scale, frame + row * frame_pitch, bytes_per_pixel, game_from, game_to, expanded);
    filter_across(scale, expanded, first_column, end_column, filtered[slot]);
    filtered_row[slot] = row;
    return filtered[slot];
  };
  const unsigned char *previous_out = nullptr;
  ScaleTap previous_tap = {0, 0xFFFF};
  for (int row = first_row; row < end_row; row++) {
    const ScaleTap tap = scale.row_taps[row];
    unsigned char *out = surface + static_cast<size_t>(scale.top + row) * surface_pitch +
                         static_cast<size_t>(scale.left) * bytes_per_pixel;
    if (tap.first == previous_tap.first && tap.weight == previous_tap.weight) {
      memcpy(out + static_cast<size_t>(first_column) * bytes_per_pixel, previous_out, row_bytes);
    } else {
      const uint16_t *upper = filtered_game_row(tap.first, tap.first + 1);
      const uint16_t *lower = tap.weight ? filtered_game_row(tap.first + 1, tap.first) : upper;
      blend_rows(scale, upper, lower, tap.weight, first_column, end_column, out, bytes_per_pixel);
    }
    previous_out = out + static_cast<size_t>(first_column) * bytes_per_pixel;
    previous_tap = tap;
  }
}

// The nearest-neighbour copy into the surface area target.
void copy_nearest(const ScreenScale &scale, const unsigned char *frame, unsigned char *surface, int surface_pitch,
                  int bytes_per_pixel, DirtyRect target) {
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

}  // namespace

int screen_scale_fit(ScreenScale *scale, int surface_width, int surface_height, ScaleMethod method) {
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
  const int width = scale->width > 0 ? scale->width : 1, height = scale->height > 0 ? scale->height : 1;
  // At an integer factor the filter's weights are all 0 or 256: the
  // nearest-neighbour copy gives the same picture with less work.
  const bool sharp = method == SCALE_SHARP && scale->width > 0 && scale->height > 0;
  scale->filtered = sharp && (scale->width % SCREEN_WIDTH != 0 || scale->height % SCREEN_HEIGHT != 0);
#ifdef SCREEN_SCALE_SSE2
  scale->vector_rows = true;
#endif
  scale->source_column = static_cast<uint16_t *>(malloc(sizeof(uint16_t) * width));
  bool allocated = scale->source_column != nullptr;
  if (sharp) {
    scale->column_taps = static_cast<ScaleTap *>(malloc(sizeof(ScaleTap) * width));
    scale->row_taps = static_cast<ScaleTap *>(malloc(sizeof(ScaleTap) * height));
    scale->column_weights = static_cast<uint16_t *>(malloc(sizeof(uint16_t) * 8 * width));
    // The widened game row, then two filtered rows of picture width.
    scale->scratch = static_cast<uint16_t *>(malloc(sizeof(uint16_t) * (EXPANDED_LANES + 2 * LANES * width)));
    allocated = allocated && scale->column_taps && scale->row_taps && scale->column_weights && scale->scratch;
  }
  if (!allocated) {
    screen_scale_free(scale);
    scale->surface_width = surface_width;
    scale->surface_height = surface_height;
    return -1;
  }
  for (int i = 0; i < scale->width; i++)
    scale->source_column[i] = static_cast<uint16_t>(static_cast<long>(i) * SCREEN_WIDTH / scale->width);
  if (sharp) {
    fill_taps(scale->column_taps, scale->width, SCREEN_WIDTH, true);
    fill_taps(scale->row_taps, scale->height, SCREEN_HEIGHT, false);
    for (int i = 0; i < scale->width; i++)
      for (int lane = 0; lane < 8; lane++) {
        int w = scale->column_taps[i].weight;
        scale->column_weights[i * 8 + lane] = static_cast<uint16_t>(lane < LANES ? 256 - w : w);
      }
  }
  return 1;
}

void screen_scale_free(ScreenScale *scale) {
  free(scale->source_column);
  free(scale->column_taps);
  free(scale->row_taps);
  free(scale->column_weights);
  free(scale->scratch);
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

DirtyRect screen_scale_copy(const ScreenScale &scale, const unsigned char *frame, unsigned char *surface,
                            int surface_pitch, int bytes_per_pixel, DirtyRect game_area) {
  int x0, x1, y0, y1;
  copy_span(game_area.x, game_area.w, SCREEN_WIDTH, scale.width, scale.filtered, &x0, &x1);
  copy_span(game_area.y, game_area.h, SCREEN_HEIGHT, scale.height, scale.filtered, &y0, &y1);
  DirtyRect target = screen_scale_rect(
      scale, {static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<uint16_t>(x1 - x0),
              static_cast<uint16_t>(y1 - y0)});
  if (target.w == 0 || target.h == 0) return target;
  if (scale.filtered) {
    copy_filtered(scale, frame, surface, surface_pitch, bytes_per_pixel, target.x - scale.left,
                  target.x - scale.left + target.w, target.y - scale.top, target.y - scale.top + target.h);
  } else {
    copy_nearest(scale, frame, surface, surface_pitch, bytes_per_pixel, target);
  }
  return target;
}
