// The picture's place on the real screen surface and the scaled copy.
//
// A sharp copy when enlarging: every screen column either lies inside one
// game column (a pure column, showing that pixel) or straddles the edge
// between game columns e and e + 1 (showing their blend), and each edge is
// straddled by at most one screen column. So each game row needed becomes a
// work row holding each pixel followed by its edge's blend with the next
// one (entry 2n: game column n, 2n + 1: edge n), in which the screen columns
// read entries in increasing order, most of them one after another: the
// row's screen columns are copied from it in runs of consecutive entries.
// Rows likewise: a pure screen row is a picked row as it is, a straddling
// one the blend of two.
// Work pixels are 4 bytes, B, G, R, X; at 16 bits each 565 channel is
// widened to 8 bits (exactly: shifted up) and rounded back at the end.
// The plain loops below define the arithmetic; the SSE2 routines do the same
// on four pixels at a time, and where the processor has AVX2 its routines on
// eight.
#include "game/display/screen_scale.h"

#include <cstdlib>
#include <cstring>

#include "game/display/video.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define SCREEN_SCALE_SSE2 1
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define SCREEN_SCALE_AVX2 1
#endif
#endif

namespace {

// Scratch: a work row (with room for the last run's whole-block reads), a
// game row of widened pixels, two picked rows and a blended one.
constexpr int WORK_ROW = 2 * SCREEN_WIDTH + 4;
constexpr int WIDENED_ROW = SCREEN_WIDTH;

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

// The samples of `size` screen pixels showing `game_size` game pixels
// (size >= game_size). Screen pixel i covers game positions
// [i, i + 1) * game_size / size, at most one game pixel wide; it takes game
// pixel n weighted 256 - weight and n + 1 weighted weight, in the share of
// its footprint on each side of their common edge. Positions are kept in
// units of 1 / (2 * size) so the arithmetic is exact and an integer factor
// gives weights of exactly 0 and 256. A weight of 256 becomes the next pixel
// at 0, so every weight is below 256 and n + 1 is only read when weight > 0.
void fill_taps(ScaleTap *taps, int size, int game_size) {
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
      n = game_size - 1;
      weight = 0;
    }
    taps[i] = {static_cast<uint16_t>(n), static_cast<uint16_t>(weight)};
  }
}

// --- the plain row routines ---

// Each byte of a weighted 256 - take and of b weighted take, rounded:
// (a * (256 - take) + b * take + 128) / 256.
uint32_t mix_plain(uint32_t a, uint32_t b, unsigned take) {
  const unsigned keep = 256 - take;
  uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8)
    result |= ((((a >> shift) & 0xFF) * keep + ((b >> shift) & 0xFF) * take + 128) >> 8) << shift;
  return result;
}

// 565 game pixels [from, to) of a row widened into work pixels at their own column.
void widen565_plain(const unsigned char *source, int from, int to, uint32_t *pixels) {
  for (int x = from; x < to; x++) {
    uint16_t p;
    memcpy(&p, source + x * 2, 2);
    pixels[x] = ((p & 0xF800u) << 8) | ((p & 0x07E0u) << 5) | ((p & 0x001Fu) << 3);
  }
}

// The work row of game columns [from, to): each pixel, and but for the last
// its blend with the next one by its edge's weight (edge_take: two lanes an
// edge).
void interleave_plain(const uint32_t *pixels, const uint16_t *edge_take, int from, int to, uint32_t *work) {
  for (int n = from; n < to; n++) {
    work[2 * n] = pixels[n];
    if (n + 1 < to) work[2 * n + 1] = mix_plain(pixels[n], pixels[n + 1], edge_take[2 * n]);
  }
}

// out = upper and lower mixed by one weight, pixels [from, to).
void mix_rows_plain(const uint32_t *upper, const uint32_t *lower, unsigned take, int from, int to, uint32_t *out) {
  for (int i = from; i < to; i++) out[i] = mix_plain(upper[i], lower[i], take);
}

// Work pixels back to 565, rounded to the nearest step.
void pack565_plain(const uint32_t *work, int from, int to, unsigned char *out) {
  for (int i = from; i < to; i++) {
    uint32_t q = work[i] + 0x00040204u;  // half a step of each channel; no byte overflows
    uint16_t p = static_cast<uint16_t>(((q >> 8) & 0xF800u) | ((q >> 5) & 0x07E0u) | ((q >> 3) & 0x001Fu));
    memcpy(out + i * 2, &p, 2);
  }
}

// --- the SSE2 row routines: the same arithmetic; a row's last pixels by one
// more block ending at the row's end, which overlaps the one before it and
// writes the same values again, or by the plain loops ---

#ifdef SCREEN_SCALE_SSE2
__m128i load(const void *p) { return _mm_loadu_si128(static_cast<const __m128i *>(p)); }
void store(void *p, __m128i v) { _mm_storeu_si128(static_cast<__m128i *>(p), v); }

// Four pixels mixed as mix_plain does, each pixel's take in its two 16-bit
// lanes. The even bytes (B, R) and odd ones (G, X) are worked on in place in
// 16-bit lanes, which needs no shuffles.
__m128i mix_sse2(__m128i a, __m128i b, __m128i take) {
  const __m128i low = _mm_set1_epi16(0x00FF), half = _mm_set1_epi16(128);
  const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(256), take);
  __m128i even = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(a, low), keep), _mm_mullo_epi16(_mm_and_si128(b, low), take));
  __m128i odd = _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(a, 8), keep), _mm_mullo_epi16(_mm_srli_epi16(b, 8), take));
  even = _mm_srli_epi16(_mm_add_epi16(even, half), 8);
  odd = _mm_andnot_si128(low, _mm_add_epi16(odd, half));
  return _mm_or_si128(even, odd);
}

void widen565_sse2(const unsigned char *source, int from, int to, uint32_t *pixels) {
  const __m128i zero = _mm_setzero_si128();
  int x = from;
  for (; x + 8 <= to; x += 8) {
    __m128i p = load(source + x * 2);
    for (int half = 0; half < 2; half++) {
      __m128i wide = half ? _mm_unpackhi_epi16(p, zero) : _mm_unpacklo_epi16(p, zero);
      __m128i r = _mm_slli_epi32(_mm_and_si128(wide, _mm_set1_epi32(0xF800)), 8);
      __m128i g = _mm_slli_epi32(_mm_and_si128(wide, _mm_set1_epi32(0x07E0)), 5);
      __m128i b = _mm_slli_epi32(_mm_and_si128(wide, _mm_set1_epi32(0x001F)), 3);
      store(pixels + x + half * 4, _mm_or_si128(_mm_or_si128(r, g), b));
    }
  }
  widen565_plain(source, x, to, pixels);
}

void interleave_sse2(const uint32_t *pixels, const uint16_t *edge_take, int from, int to, uint32_t *work) {
  if (to - from < 5) return interleave_plain(pixels, edge_take, from, to, work);
  auto block = [&](int n) {  // pixels n .. n + 3 and their blends, reading pixel n + 4
    __m128i a = load(pixels + n);
    __m128i mixed = mix_sse2(a, load(pixels + n + 1), load(edge_take + 2 * n));
    store(work + 2 * n, _mm_unpacklo_epi32(a, mixed));
    store(work + 2 * n + 4, _mm_unpackhi_epi32(a, mixed));
  };
  for (int n = from; n + 5 <= to; n += 4) block(n);
  block(to - 5);
  work[2 * (to - 1)] = pixels[to - 1];
}

void mix_rows_sse2(const uint32_t *upper, const uint32_t *lower, unsigned take, int from, int to, uint32_t *out) {
  if (to - from < 4) return mix_rows_plain(upper, lower, take, from, to, out);
  const __m128i weight = _mm_set1_epi16(static_cast<int16_t>(take));
  for (int i = from; i + 4 <= to; i += 4) store(out + i, mix_sse2(load(upper + i), load(lower + i), weight));
  store(out + to - 4, mix_sse2(load(upper + to - 4), load(lower + to - 4), weight));
}

void pack565_sse2(const uint32_t *work, int from, int to, unsigned char *out) {
  const __m128i rounding = _mm_set1_epi32(0x00040204), bias = _mm_set1_epi32(32768);
  int i = from;
  for (; i + 8 <= to; i += 8) {
    __m128i packed[2];
    for (int half = 0; half < 2; half++) {
      __m128i q = _mm_add_epi32(load(work + i + half * 4), rounding);
      __m128i p = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(q, 8), _mm_set1_epi32(0xF800)),
                               _mm_or_si128(_mm_and_si128(_mm_srli_epi32(q, 5), _mm_set1_epi32(0x07E0)),
                                            _mm_and_si128(_mm_srli_epi32(q, 3), _mm_set1_epi32(0x001F))));
      packed[half] = _mm_sub_epi32(p, bias);  // into the signed range packs keeps
    }
    __m128i pixels = _mm_xor_si128(_mm_packs_epi32(packed[0], packed[1]), _mm_set1_epi16(-32768));
    store(out + i * 2, pixels);
  }
  pack565_plain(work, i, to, out);
}
#endif

// --- the AVX2 routines, for processors that have it: the SSE2 ones on eight
// pixels at a time. Each clears the registers' upper halves when done: SSE2
// code after it would otherwise wait on them. ---

#ifdef SCREEN_SCALE_AVX2
#define AVX2_ROUTINE __attribute__((target("avx2")))

AVX2_ROUTINE __m256i load256(const void *p) { return _mm256_loadu_si256(static_cast<const __m256i *>(p)); }
AVX2_ROUTINE void store256(void *p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i *>(p), v); }

AVX2_ROUTINE __m256i mix_avx2(__m256i a, __m256i b, __m256i take) {
  const __m256i low = _mm256_set1_epi16(0x00FF), half = _mm256_set1_epi16(128);
  const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(256), take);
  __m256i even = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(a, low), keep),
                                  _mm256_mullo_epi16(_mm256_and_si256(b, low), take));
  __m256i odd = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(a, 8), keep),
                                 _mm256_mullo_epi16(_mm256_srli_epi16(b, 8), take));
  even = _mm256_srli_epi16(_mm256_add_epi16(even, half), 8);
  odd = _mm256_andnot_si256(low, _mm256_add_epi16(odd, half));
  return _mm256_or_si256(even, odd);
}

AVX2_ROUTINE void interleave_avx2(const uint32_t *pixels, const uint16_t *edge_take, int from, int to, uint32_t *work) {
  if (to - from < 9) return interleave_sse2(pixels, edge_take, from, to, work);
  auto block = [&](int n) AVX2_ROUTINE {  // pixels n .. n + 7 and their blends, reading pixel n + 8
    __m256i a = load256(pixels + n);
    __m256i mixed = mix_avx2(a, load256(pixels + n + 1), load256(edge_take + 2 * n));
    // Interleaved within each 128-bit half, then the halves put in order.
    __m256i low = _mm256_unpacklo_epi32(a, mixed), high = _mm256_unpackhi_epi32(a, mixed);
    store256(work + 2 * n, _mm256_permute2x128_si256(low, high, 0x20));
    store256(work + 2 * n + 8, _mm256_permute2x128_si256(low, high, 0x31));
  };
  for (int n = from; n + 9 <= to; n += 8) block(n);
  block(to - 9);
  _mm256_zeroupper();
  work[2 * (to - 1)] = pixels[to - 1];
}

AVX2_ROUTINE void mix_rows_avx2(const uint32_t *upper, const uint32_t *lower, unsigned take, int from, int to,
                                uint32_t *out) {
  if (to - from < 8) return mix_rows_sse2(upper, lower, take, from, to, out);
  const __m256i weight = _mm256_set1_epi16(static_cast<int16_t>(take));
  for (int i = from; i + 8 <= to; i += 8) store256(out + i, mix_avx2(load256(upper + i), load256(lower + i), weight));
  store256(out + to - 8, mix_avx2(load256(upper + to - 8), load256(lower + to - 8), weight));
  _mm256_zeroupper();
}

AVX2_ROUTINE void widen565_avx2(const unsigned char *source, int from, int to, uint32_t *pixels) {
  if (to - from < 8) return widen565_sse2(source, from, to, pixels);
  auto block = [&](int x) AVX2_ROUTINE {
    __m256i wide = _mm256_cvtepu16_epi32(load(source + x * 2));
    __m256i r = _mm256_slli_epi32(_mm256_and_si256(wide, _mm256_set1_epi32(0xF800)), 8);
    __m256i g = _mm256_slli_epi32(_mm256_and_si256(wide, _mm256_set1_epi32(0x07E0)), 5);
    __m256i b = _mm256_slli_epi32(_mm256_and_si256(wide, _mm256_set1_epi32(0x001F)), 3);
    store256(pixels + x, _mm256_or_si256(_mm256_or_si256(r, g), b));
  };
  for (int x = from; x + 8 <= to; x += 8) block(x);
  block(to - 8);
  _mm256_zeroupper();
}

AVX2_ROUTINE void pack565_avx2(const uint32_t *work, int from, int to, unsigned char *out) {
  if (to - from < 16) return pack565_sse2(work, from, to, out);
  auto block = [&](int i) AVX2_ROUTINE {
    const __m256i rounding = _mm256_set1_epi32(0x00040204), bias = _mm256_set1_epi32(32768);
    __m256i packed[2];
    for (int half = 0; half < 2; half++) {
      __m256i q = _mm256_add_epi32(load256(work + i + half * 8), rounding);
      __m256i p = _mm256_or_si256(
          _mm256_and_si256(_mm256_srli_epi32(q, 8), _mm256_set1_epi32(0xF800)),
          _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(q, 5), _mm256_set1_epi32(0x07E0)),
                          _mm256_and_si256(_mm256_srli_epi32(q, 3), _mm256_set1_epi32(0x001F))));
      packed[half] = _mm256_sub_epi32(p, bias);
    }
    // Packing works within each 128-bit half: the four 64-bit quarters come
    // out as pixels 0-3, 8-11, 4-7, 12-15 and are put back in order.
    __m256i pixels = _mm256_xor_si256(_mm256_packs_epi32(packed[0], packed[1]), _mm256_set1_epi16(-32768));
    store256(out + i * 2, _mm256_permute4x64_epi64(pixels, 0xD8));
  };
  for (int i = from; i + 16 <= to; i += 16) block(i);
  block(to - 16);
  _mm256_zeroupper();
}
#endif

void widen565(const ScreenScale &scale, const unsigned char *source, int from, int to, uint32_t *pixels) {
#ifdef SCREEN_SCALE_AVX2
  if (scale.vector_rows && scale.wide_rows) return widen565_avx2(source, from, to, pixels);
#endif
#ifdef SCREEN_SCALE_SSE2
  if (scale.vector_rows) return widen565_sse2(source, from, to, pixels);
#endif
  widen565_plain(source, from, to, pixels);
}

void interleave(const ScreenScale &scale, const uint32_t *pixels, int from, int to, uint32_t *work) {
#ifdef SCREEN_SCALE_AVX2
  if (scale.vector_rows && scale.wide_rows) return interleave_avx2(pixels, scale.edge_take, from, to, work);
#endif
#ifdef SCREEN_SCALE_SSE2
  if (scale.vector_rows) return interleave_sse2(pixels, scale.edge_take, from, to, work);
#endif
  interleave_plain(pixels, scale.edge_take, from, to, work);
}

void mix_rows(const ScreenScale &scale, const uint32_t *upper, const uint32_t *lower, unsigned take, int from, int to,
              uint32_t *out) {
#ifdef SCREEN_SCALE_AVX2
  if (scale.vector_rows && scale.wide_rows) return mix_rows_avx2(upper, lower, take, from, to, out);
#endif
#ifdef SCREEN_SCALE_SSE2
  if (scale.vector_rows) return mix_rows_sse2(upper, lower, take, from, to, out);
#endif
  mix_rows_plain(upper, lower, take, from, to, out);
}

void pack565(const ScreenScale &scale, const uint32_t *work, int from, int to, unsigned char *out) {
#ifdef SCREEN_SCALE_AVX2
  if (scale.vector_rows && scale.wide_rows) return pack565_avx2(work, from, to, out);
#endif
#ifdef SCREEN_SCALE_SSE2
  if (scale.vector_rows) return pack565_sse2(work, from, to, out);
#endif
  pack565_plain(work, from, to, out);
}

// Screen columns [first, end) of a row picked from its work row. Where the
// runs of columns showing consecutive entries are long enough, each is
// copied in blocks of four pixels; a block may run past its run's end into
// the next run, which overwrites it, but never past `end`. Shorter runs
// would cost more than they save, in branches the processor cannot foresee:
// there each column is picked alone.
void pick_columns(const ScreenScale &scale, const uint32_t *work, int first, int end, uint32_t *out) {
  if (!scale.column_blocks) return scale_row(work, out + first, scale.work_column + first, end - first);
  // The runs are taken in turn from the table, so finding where one ends
  // never waits on the copy of the one before.
  for (int run = scale.column_run[first], i = first; i < end; run++) {
    const int stop = scale.run_start[run + 1] < end ? scale.run_start[run + 1] : end;
    const uint32_t *from = work + scale.work_column[i];
    if (stop + 3 <= end) {
      for (; i < stop; i += 4, from += 4) memcpy(out + i, from, 16);
    } else {
      for (; i + 4 <= stop; i += 4, from += 4) memcpy(out + i, from, 16);
      for (; i < stop; i++) out[i] = *from++;
    }
    i = stop;
  }
}

// The game area clipped to the game screen; when the copy filters, widened by
// one game pixel, the filter's reach: the pixels beside the area are mixed
// with it on the screen.
void copy_span(int start, int length, int game_size, bool filtered, int *from, int *to) {
  *from = clamp(start, 0, game_size);
  *to = clamp(start + length, *from, game_size);
  if (!filtered || *from == *to) return;
  *from = clamp(*from - 1, 0, game_size);
  *to = clamp(*to + 1, 0, game_size);
}

// The filtered copy of the picture columns [first_column, end_column) and
// rows [first_row, end_row) (picture coordinates). The picked rows are
// addressed by picture column, like the column table.
void copy_filtered(const ScreenScale &scale, const unsigned char *frame, unsigned char *surface, int surface_pitch,
                   int bytes_per_pixel, int first_column, int end_column, int first_row, int end_row) {
  const size_t frame_pitch = static_cast<size_t>(SCREEN_WIDTH) * bytes_per_pixel;
  const size_t row_bytes = static_cast<size_t>(end_column - first_column) * bytes_per_pixel;
  // The game columns [game_from, game_to) the screen columns read.
  const int game_from = scale.work_column[first_column] / 2;
  const int game_to = (scale.work_column[end_column - 1] + 1) / 2 + 1;
  uint32_t *work = scale.scratch;
  uint32_t *widened = work + WORK_ROW;
  uint32_t *const slots[2] = {widened + WIDENED_ROW, widened + WIDENED_ROW + scale.width};
  uint32_t *mixed = widened + WIDENED_ROW + 2 * scale.width;
  // The two game rows last picked into screen columns, each in its scratch
  // slot or, at 32 bits, straight in the screen row that shows it unmixed.
  const uint32_t *picked[2] = {nullptr, nullptr};
  int picked_row[2] = {-1, -1};
  auto screen_row = [&](int row) {
    return surface + static_cast<size_t>(scale.top + row) * surface_pitch +
           static_cast<size_t>(scale.left) * bytes_per_pixel;
  };
  // Where game row `game_row` is shown unmixed on screen row `row` of this
  // copy at 32 bits: it is picked straight into it. Otherwise null.
  auto shown_unmixed = [&](int row, int game_row) -> uint32_t * {
    if (bytes_per_pixel != 4 || row >= end_row) return nullptr;
    const ScaleTap tap = scale.row_taps[row];
    if (tap.weight || tap.first != game_row) return nullptr;
    return reinterpret_cast<uint32_t *>(screen_row(row));
  };
  // Game row `row` picked into screen columns (into `into`, else a scratch
  // slot); the row `keep` stays picked.
  auto pick = [&](int row, int keep, uint32_t *into) {
    for (int slot = 0; slot < 2; slot++)
      if (picked_row[slot] == row) return picked[slot];
    int slot = picked_row[0] == keep ? 1 : 0;
    uint32_t *target = into ? into : slots[slot];
    const unsigned char *source = frame + row * frame_pitch;
    const uint32_t *pixels = reinterpret_cast<const uint32_t *>(source);
    if (bytes_per_pixel == 2) {
      widen565(scale, source, game_from, game_to, widened);
      pixels = widened;
    }
    interleave(scale, pixels, game_from, game_to, work);
    pick_columns(scale, work, first_column, end_column, target);
    picked[slot] = target;
    picked_row[slot] = row;
    return static_cast<const uint32_t *>(target);
  };
  const unsigned char *previous_out = nullptr;
  ScaleTap previous_tap = {0, 0xFFFF};
  for (int row = first_row; row < end_row; row++) {
    const ScaleTap tap = scale.row_taps[row];
    unsigned char *line = screen_row(row);
    unsigned char *out = line + static_cast<size_t>(first_column) * bytes_per_pixel;
    if (tap.first == previous_tap.first && tap.weight == previous_tap.weight) {
      memcpy(out, previous_out, row_bytes);
    } else if (!tap.weight) {
      const uint32_t *pixels = pick(tap.first, tap.first + 1, shown_unmixed(row, tap.first));
      if (bytes_per_pixel == 2) {
        pack565(scale, pixels, first_column, end_column, line);
      } else if (pixels != reinterpret_cast<uint32_t *>(line)) {
        memcpy(out, pixels + first_column, row_bytes);
      }
    } else {
      const uint32_t *upper = pick(tap.first, tap.first + 1, nullptr);
      const uint32_t *lower = pick(tap.first + 1, tap.first, shown_unmixed(row + 1, tap.first + 1));
      uint32_t *into = bytes_per_pixel == 4 ? reinterpret_cast<uint32_t *>(line) : mixed;
      mix_rows(scale, upper, lower, tap.weight, first_column, end_column, into);
      if (bytes_per_pixel == 2) pack565(scale, mixed, first_column, end_column, line);
    }
    previous_out = out;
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
  const int width = scale->width > 0 ? scale->width : 1;
  // Sharp filters only when enlarging; at an integer factor its weights are
  // all 0 or 256 and the nearest-neighbour copy gives the same picture with
  // less work.
  const bool sharp = method == SCALE_SHARP && scale->width >= SCREEN_WIDTH && scale->height >= SCREEN_HEIGHT;
  scale->filtered = sharp && (scale->width % SCREEN_WIDTH != 0 || scale->height % SCREEN_HEIGHT != 0);
#ifdef SCREEN_SCALE_SSE2
  scale->vector_rows = true;
#endif
#ifdef SCREEN_SCALE_AVX2
  scale->wide_rows = __builtin_cpu_supports("avx2");
#endif
  scale->source_column = static_cast<uint16_t *>(malloc(sizeof(uint16_t) * width));
  bool allocated = scale->source_column != nullptr;
  ScaleTap *column_taps = nullptr;
  if (sharp) {
    column_taps = static_cast<ScaleTap *>(malloc(sizeof(ScaleTap) * width));
    scale->work_column = static_cast<uint16_t *>(malloc(sizeof(uint16_t) * width));
    scale->column_run = static_cast<uint16_t *>(malloc(sizeof(uint16_t) * width));
    scale->run_start = static_cast<uint16_t *>(malloc(sizeof(uint16_t) * (width + 1)));
    scale->row_taps = static_cast<ScaleTap *>(malloc(sizeof(ScaleTap) * scale->height));
    scale->edge_take = static_cast<uint16_t *>(calloc(SCREEN_WIDTH * 2, sizeof(uint16_t)));
    scale->scratch = static_cast<uint32_t *>(calloc(WORK_ROW + WIDENED_ROW + 3 * width, sizeof(uint32_t)));
    allocated = allocated && column_taps && scale->work_column && scale->column_run && scale->run_start && scale->row_taps &&
                scale->edge_take && scale->scratch;
  }
  if (!allocated) {
    free(column_taps);
    screen_scale_free(scale);
    scale->surface_width = surface_width;
    scale->surface_height = surface_height;
    return -1;
  }
  for (int i = 0; i < scale->width; i++)
    scale->source_column[i] = static_cast<uint16_t>(static_cast<long>(i) * SCREEN_WIDTH / scale->width);
  if (sharp) {
    fill_taps(column_taps, scale->width, SCREEN_WIDTH);
    fill_taps(scale->row_taps, scale->height, SCREEN_HEIGHT);
    // A pure column picks its game pixel, a straddling one its edge's blend.
    for (int i = 0; i < scale->width; i++) {
      const ScaleTap tap = column_taps[i];
      scale->work_column[i] = static_cast<uint16_t>(2 * tap.first + (tap.weight ? 1 : 0));
      if (tap.weight) scale->edge_take[2 * tap.first] = scale->edge_take[2 * tap.first + 1] = tap.weight;
    }
    int runs = 0;
    for (int i = 0; i < scale->width; i++) {
      if (i == 0 || scale->work_column[i] != scale->work_column[i - 1] + 1) scale->run_start[runs++] = static_cast<uint16_t>(i);
      scale->column_run[i] = static_cast<uint16_t>(runs - 1);
    }
    scale->run_start[runs] = static_cast<uint16_t>(scale->width);
    scale->column_blocks = scale->width >= 4 * runs;
    free(column_taps);
  }
  return 1;
}

void screen_scale_free(ScreenScale *scale) {
  free(scale->source_column);
  free(scale->work_column);
  free(scale->row_taps);
  free(scale->column_run);
  free(scale->run_start);
  free(scale->edge_take);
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
  copy_span(game_area.x, game_area.w, SCREEN_WIDTH, scale.filtered, &x0, &x1);
  copy_span(game_area.y, game_area.h, SCREEN_HEIGHT, scale.filtered, &y0, &y1);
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
