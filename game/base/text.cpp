// Growable strings and the small text and number helpers used across the game.
#include "game/base/text.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/base/error_log.h"

namespace {

constexpr int FORMAT_STEP = 2048;
constexpr int FORMAT_CEILING = 2 * 1024 * 1024;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// Gives up on a growable string: frees it and leaves none behind.
int text_drop(char **text) {
  std::free(*text);
  *text = nullptr;
  return -1;
}

}  // namespace

int text_format(char **text, const char *format, ...) {
  if (!text) return -1;
  // The text is formatted into a new block and only then replaces the old one,
  // so the old text may itself be one of the arguments.
  int size = FORMAT_STEP;
  char *block = nullptr;
  for (;;) {
    char *grown = static_cast<char *>(std::realloc(block, size_t(size)));
    if (!grown) {
      std::free(block);
      error_log_out_of_memory();
      return text_drop(text);
    }
    block = grown;
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(block, size_t(size), format, args);
    va_end(args);
    if (length >= 0 && length < size) {
      char *fitted = static_cast<char *>(std::realloc(block, size_t(length) + 1));
      if (fitted) block = fitted;  // a failed shrink keeps the larger block
      std::free(*text);
      *text = block;
      return length;
    }
    // Grow in whole steps; the formatter already said how long the text is,
    // so the step that holds it is taken at once instead of one per attempt.
    if (length < 0 || size >= FORMAT_CEILING || length >= FORMAT_CEILING) {
      std::free(block);
      error_log_write("text_format (): text does not fit in %i bytes\n", FORMAT_CEILING);
      return text_drop(text);
    }
    size = (length / FORMAT_STEP + 1) * FORMAT_STEP;
  }
}

int text_copy(char **text, const char *source) {
  if (!text) return -1;
  size_t length = source ? std::strlen(source) : 0;
  if (length >= size_t(INT_MAX)) return -1;  // the count would not fit the result
  char *block = static_cast<char *>(std::calloc(length + 1, 1));
  if (!block) return -1;
  if (length) std::memcpy(block, source, length);
  std::free(*text);
  *text = block;
  return int(length + 1);
}

int char_upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

int hex_byte(const char *text) {
  if (!text) return 0;
  int high = hex_digit(text[0]);
  // A text that ends after one character has no second digit to read.
  int low = text[0] ? hex_digit(text[1]) : 0;
  return high * 16 + low;
}

void text_shift(char *text, unsigned char amount) {
  if (!text) return;
  for (unsigned char *p = reinterpret_cast<unsigned char *>(text); *p; ++p) *p = (unsigned char)(*p + amount);
}

int random_range(int low, int high) {
  long long span = (long long)high - low + 1;
  if (span <= 1) return low;
  return int(low + (long long)std::rand() % span);
}
