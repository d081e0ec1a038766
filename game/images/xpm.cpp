// XPM loader: parses a picture's text into a symbol buffer and a symbol trie,
// then converts every pixel into the display format and builds the run list.
#include "game/images/xpm.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/base/error_log.h"
#include "game/base/text.h"
#include "game/display/video.h"
#include "game/images/image.h"
#include "game/resources/archive.h"

namespace {

constexpr char ALPHABET[] =
    " .+@#$%&*=-;>,')!~{]^/(_:<[}|1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ`";
static_assert(sizeof(ALPHABET) - 1 == XPM_ALPHABET_SIZE, "alphabet size");

// Child slot of every byte value, -1 outside the alphabet.
constexpr std::array<int8_t, 256> make_symbol_slots() {
  std::array<int8_t, 256> slots{};
  for (int c = 0; c < 256; ++c) slots[c] = -1;
  for (int i = 0; i < XPM_ALPHABET_SIZE; ++i) slots[static_cast<unsigned char>(ALPHABET[i])] = static_cast<int8_t>(i);
  return slots;
}
constexpr std::array<int8_t, 256> SYMBOL_SLOTS = make_symbol_slots();

// Header fields are short decimal numbers; anything longer is malformed.
constexpr int HEADER_TOKEN_MAX = 15;
// Eight characters name far more colours than any picture holds; a longer
// symbol would only make the trie deeper (every level of it allocated per
// colour line, and freed recursively).
constexpr int CHARS_PER_PIXEL_MAX = 8;

// A forward-only cursor over the picture's text. Every read stops at the end
// of the text instead of waiting for a delimiter that never comes.
struct Cursor {
  const char *text;
  size_t length;
  size_t position;

  // Reads characters until the one just read is c; false at the end.
  bool skip_to(char c) {
    const void *found = std::memchr(text + position, c, length - position);
    if (!found) {
      position = length;
      return false;
    }
    position = static_cast<const char *>(found) - text + 1;
    return true;
  }
  // The next n characters, or none when fewer remain.
  const char *take(size_t n) {
    if (length - position < n) return nullptr;
    const char *start = text + position;
    position += n;
    return start;
  }
  size_t remaining() const { return length - position; }
};

// Reads one header field up to the delimiter: its leading decimal digits,
// anything after them ignored (a hot spot follows the last field). -1 when
// the field is too long, does not start with a digit or the text ends.
int32_t read_header_field(Cursor &cursor, char delimiter) {
  char token[HEADER_TOKEN_MAX + 1];
  int used = 0;
  for (;;) {
    const char *c = cursor.take(1);
    if (!c) return -1;
    if (*c == delimiter) break;
    if (used == HEADER_TOKEN_MAX) return -1;
    token[used++] = *c;
  }
  token[used] = '\0';
  if (used == 0 || token[0] < '0' || token[0] > '9') return -1;
  int64_t value = 0;
  for (int i = 0; i < used && token[i] >= '0' && token[i] <= '9'; ++i) {
    value = value * 10 + (token[i] - '0');
    if (value > INT32_MAX) return -1;
  }
  return static_cast<int32_t>(value);
}

// Every character of a symbol must be in the alphabet; warns about the first that is not.
bool symbols_valid(const char *symbols, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (SYMBOL_SLOTS[static_cast<unsigned char>(symbols[i])] < 0) {
      palette_symbol_index(static_cast<unsigned char>(symbols[i]));
      return false;
    }
  }
  return true;
}

// The node of a symbol, without inserting: a symbol no colour line defined is black.
const PaletteNode BLACK{};

const PaletteNode *palette_lookup(const PaletteNode *root, const char *symbol, int length) {
  const PaletteNode *node = root;
  for (int i = 0; i < length; ++i) {
    if (!node->children) return &BLACK;
    node = node->children[SYMBOL_SLOTS[static_cast<unsigned char>(symbol[i])]];
    if (!node) return &BLACK;
  }
  return node;
}

bool parse_colour_lines(Cursor &cursor, XpmData *xpm) {
  const int cpp = xpm->chars_per_pixel;
  for (int i = 0; i < xpm->color_count; ++i) {
    if (!cursor.skip_to('"')) return false;
    const char *symbol = cursor.take(cpp);
    if (!symbol || !symbols_valid(symbol, cpp)) return false;
    if (!cursor.skip_to('c') || !cursor.skip_to(' ')) return false;
    const char *kind = cursor.take(1);
    if (!kind) return false;
    char digits[7] = "000000";
    if (*kind == '#') {
      const char *hex = cursor.take(6);
      if (!hex) return false;
      std::memcpy(digits, hex, 6);
    }
    if (!cursor.skip_to('"')) return false;
    PaletteNode *node = palette_find(xpm->palette, symbol, cpp);
    if (!node) return false;
    node->r = static_cast<uint8_t>(hex_byte(digits));
    node->g = static_cast<uint8_t>(hex_byte(digits + 2));
    node->b = static_cast<uint8_t>(hex_byte(digits + 4));
  }
  return true;
}

bool parse_rows(Cursor &cursor, XpmData *xpm) {
  const size_t row_chars = static_cast<size_t>(xpm->width) * xpm->chars_per_pixel;
  char *out = xpm->symbols;
  for (int y = 0; y < xpm->height; ++y) {
    if (!cursor.skip_to('"')) return false;
    const char *row = cursor.take(row_chars);
    // A row shorter than the header says would swallow its closing quote.
    if (!row || !symbols_valid(row, row_chars)) return false;
    std::memcpy(out, row, row_chars);
    out += row_chars;
    if (!cursor.skip_to('"')) return false;
  }
  return true;
}

uint32_t pack_pixel(int bits_per_pixel, const PaletteNode *n) {
  if (bits_per_pixel == 16) return (n->r >> 3) << 11 | (n->g >> 2) << 5 | (n->b >> 3);
  return static_cast<uint32_t>(n->r) << 16 | static_cast<uint32_t>(n->g) << 8 | n->b;
}

uint32_t key_pixel_at(int bits_per_pixel) {
  const PaletteNode key{nullptr, 0xEA, 0x00, 0x8A};
  return pack_pixel(bits_per_pixel, &key);
}

void store_pixel(unsigned char *out, uint32_t packed, int bytes) {
  out[0] = static_cast<unsigned char>(packed);
  out[1] = static_cast<unsigned char>(packed >> 8);
  if (bytes == 4) {
    out[2] = static_cast<unsigned char>(packed >> 16);
    out[3] = 0;
  }
}

// Writes every pixel in the display format, taking each symbol's packed
// colour from symbol_pixel.
template <int BYTES, typename Lookup>
void write_pixels(const char *symbol, int cpp, size_t pixel_count, unsigned char *out, Lookup symbol_pixel) {
  for (size_t i = 0; i < pixel_count; ++i, symbol += cpp, out += BYTES) store_pixel(out, symbol_pixel(symbol), BYTES);
}

template <int BYTES>
void write_pixels_by_depth(const XpmData *xpm, size_t pixel_count, unsigned char *out) {
  const int bits = BYTES * 8;
  const int cpp = xpm->chars_per_pixel;
  const PaletteNode *root = xpm->palette;
  if (cpp == 1) {
    // One character per pixel: a table by character replaces the trie walk.
    uint32_t table[256] = {};
    for (int c = 0; c < 256; ++c) {
      const char symbol = static_cast<char>(c);
      if (SYMBOL_SLOTS[c] >= 0) table[c] = pack_pixel(bits, palette_lookup(root, &symbol, 1));
    }
    write_pixels<BYTES>(xpm->symbols, 1, pixel_count, out,
                        [&](const char *s) { return table[static_cast<unsigned char>(*s)]; });
  } else if (cpp == 2 && pixel_count >= XPM_ALPHABET_SIZE * XPM_ALPHABET_SIZE / 4) {
    // Two characters on a picture large enough to repay a table of every pair.
    std::vector<uint32_t> table(XPM_ALPHABET_SIZE * XPM_ALPHABET_SIZE, pack_pixel(bits, &BLACK));
    for (int i = 0; root->children && i < XPM_ALPHABET_SIZE; ++i) {
      const PaletteNode *first = root->children[i];
      if (!first || !first->children) continue;
      for (int j = 0; j < XPM_ALPHABET_SIZE; ++j)
        if (first->children[j]) table[i * XPM_ALPHABET_SIZE + j] = pack_pixel(bits, first->children[j]);
    }
    write_pixels<BYTES>(xpm->symbols, 2, pixel_count, out, [&](const char *s) {
      return table[SYMBOL_SLOTS[static_cast<unsigned char>(s[0])] * XPM_ALPHABET_SIZE +
                   SYMBOL_SLOTS[static_cast<unsigned char>(s[1])]];
    });
  } else {
    write_pixels<BYTES>(xpm->symbols, cpp, pixel_count, out,
                        [&](const char *s) { return pack_pixel(bits, palette_lookup(root, s, cpp)); });
  }
}

// Fills the image from the parsed picture; false (with the message) on a
// depth it cannot write or a pixel count beyond the picture's size.
bool convert_pixels(const XpmData *xpm, Image *image, int bits_per_pixel) {
  if (bits_per_pixel != 16 && bits_per_pixel != 32) {
    std::fprintf(stderr, "Warning: Unsupported color depth: %i\n", bits_per_pixel);
    return false;
  }
  const int cpp = xpm->chars_per_pixel;
  const size_t pixel_count = static_cast<size_t>(xpm->width) * xpm->height;
  if (cpp <= 0 || static_cast<size_t>(xpm->symbol_chars) / cpp > pixel_count ||
      static_cast<size_t>(xpm->symbol_chars) < pixel_count * cpp) {
    std::fprintf(stderr, "Warning: data format error processing xpm - possible corrupt file\n");
    return false;
  }
  if (bits_per_pixel == 16)
    write_pixels_by_depth<2>(xpm, pixel_count, image->pixels);
  else
    write_pixels_by_depth<4>(xpm, pixel_count, image->pixels);
  return true;
}

Image *image_from_xpm(const XpmData *xpm, int bits_per_pixel) {
  if (bits_per_pixel != 16 && bits_per_pixel != 32) {
    std::fprintf(stderr, "Warning: Unsupported color depth: %i\n", bits_per_pixel);
    return nullptr;
  }
  Image *image = image_new_empty();
  if (!image) return nullptr;
  const size_t size = static_cast<size_t>(xpm->width) * xpm->height * (bits_per_pixel / 8);
  if (size > INT32_MAX) {
    std::fprintf(stderr, "Warning: data format error processing xpm - possible corrupt file\n");
    image_free(image);
    return nullptr;
  }
  image->width = xpm->width;
  image->height = xpm->height;
  image->size = static_cast<int32_t>(size);
  image->pixels = static_cast<unsigned char *>(std::malloc(size ? size : 1));
  if (!image->pixels) {
    error_log_out_of_memory();
    image_free(image);
    return nullptr;
  }
  if (!convert_pixels(xpm, image, bits_per_pixel)) {
    image_free(image);
    return nullptr;
  }
  image_build_runs_format(image, bits_per_pixel, key_pixel_at(bits_per_pixel));
  if (!image->runs) {
    image_free(image);
    return nullptr;
  }
  return image;
}

}  // namespace

int palette_symbol_index(int c) {
  const int slot = SYMBOL_SLOTS[static_cast<unsigned char>(c)];
  if (slot < 0) std::fprintf(stderr, "Warning, palette symbol %c does not exist, returning -1\n", c);
  return slot;
}

PaletteNode *palette_node_new() {
  PaletteNode *node = static_cast<PaletteNode *>(std::calloc(1, sizeof(PaletteNode)));
  if (!node) std::fprintf(stderr, "Warning: could not allocate memory for palette node\n");
  return node;
}

void palette_free(PaletteNode *node) {
  if (!node) return;
  if (node->children) {
    for (int i = 0; i < XPM_ALPHABET_SIZE; ++i) palette_free(node->children[i]);
    std::free(node->children);
  }
  std::free(node);
}

PaletteNode *palette_find(PaletteNode *root, const char *symbol, int length) {
  PaletteNode *node = root;
  for (int i = 0; node && i < length; ++i) {
    const int slot = palette_symbol_index(static_cast<unsigned char>(symbol[i]));
    if (slot < 0) return nullptr;
    if (!node->children) {
      node->children = static_cast<PaletteNode **>(std::calloc(XPM_ALPHABET_SIZE, sizeof(PaletteNode *)));
      if (!node->children) {
        std::fprintf(stderr, "Warning: could not allocate memory for palette node\n");
        return nullptr;
      }
    }
    if (!node->children[slot]) node->children[slot] = palette_node_new();
    node = node->children[slot];
  }
  return node;
}

void xpm_free(XpmData *xpm) {
  if (!xpm) return;
  std::free(xpm->symbols);
  palette_free(xpm->palette);
  std::free(xpm);
}

XpmData *xpm_parse_text(const char *text, size_t length) {
  if (!text) return nullptr;
  XpmData *xpm = static_cast<XpmData *>(std::calloc(1, sizeof(XpmData)));
  if (!xpm) {
    error_log_out_of_memory();
    return nullptr;
  }
  Cursor cursor{text, length, 0};
  bool ok = cursor.skip_to('"');
  if (ok) {
    xpm->width = read_header_field(cursor, ' ');
    xpm->height = read_header_field(cursor, ' ');
    xpm->color_count = read_header_field(cursor, ' ');
    xpm->chars_per_pixel = read_header_field(cursor, '"');
    ok = xpm->width >= 0 && xpm->height >= 0 && xpm->color_count >= 0 && xpm->chars_per_pixel >= 1 &&
         xpm->chars_per_pixel <= CHARS_PER_PIXEL_MAX;
  }
  // Every symbol character and every colour line must lie in the remaining
  // text, which bounds the buffers below by the picture's own size whatever
  // the header claims.
  size_t symbol_chars = 0;
  if (ok) {
    const size_t left = cursor.remaining();
    const size_t cpp = static_cast<size_t>(xpm->chars_per_pixel);
    const size_t width = static_cast<size_t>(xpm->width);
    ok = static_cast<size_t>(xpm->color_count) <= left && cpp <= left;
    if (ok && width > 0) ok = cpp <= left / width;
    if (ok && width > 0 && xpm->height > 0) ok = static_cast<size_t>(xpm->height) <= left / (width * cpp);
    symbol_chars = width * cpp * static_cast<size_t>(xpm->height);
    ok = ok && symbol_chars <= static_cast<size_t>(INT32_MAX);
  }
  if (ok) {
    xpm->palette = palette_node_new();
    ok = xpm->palette && parse_colour_lines(cursor, xpm);
  }
  if (ok) {
    xpm->symbol_chars = static_cast<int32_t>(symbol_chars);
    xpm->symbols = static_cast<char *>(std::malloc(symbol_chars ? symbol_chars : 1));
    if (!xpm->symbols) std::fprintf(stderr, "Warning: could not allocate memory for xpm buffer\n");
    ok = xpm->symbols && parse_rows(cursor, xpm);
  }
  if (!ok) {
    xpm_free(xpm);
    return nullptr;
  }
  return xpm;
}

XpmData *xpm_parse(const char *member_name) {
  const int handle = file_archive_open_member(member_name);
  if (handle < 0) return nullptr;
  const int size = file_archive_current_size();
  if (size < 0) return nullptr;
  // The member is read whole, in one go, so nothing the text claims can make
  // the parser read or allocate beyond the member's own size. (A buffered
  // stream would fetch a full 200 KiB buffer for every small picture.)
  char *text = static_cast<char *>(std::malloc(size ? size : 1));
  if (!text) {
    error_log_out_of_memory();
    return nullptr;
  }
  int count = 0;
  while (count < size) {
    const ssize_t got = ::read(handle, text + count, static_cast<size_t>(size - count));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    count += static_cast<int>(got);
  }
  // A member cut short by the end of the file is parsed as far as it goes.
  XpmData *xpm = xpm_parse_text(text, static_cast<size_t>(count));
  std::free(text);
  return xpm;
}

Image *xpm_load_text(const char *text, size_t length, int bits_per_pixel, const char *name) {
  XpmData *xpm = xpm_parse_text(text, length);
  if (!xpm) {
    error_log_write("Error loading xpm file %s\n", name);
    return nullptr;
  }
  Image *image = image_from_xpm(xpm, bits_per_pixel);
  xpm_free(xpm);
  return image;
}

Image *xpm_load(const char *name) {
  char *member = nullptr;
  if (text_format(&member, "%s/%s", "xpm", name) < 0) return nullptr;
  XpmData *xpm = xpm_parse(member);
  if (!xpm) {
    error_log_write("Error loading xpm file %s\n", name);
    // Say which file is at fault: a picture the game needs is missing or
    // unreadable only in an archive that is damaged or not the game's own.
    const char *archive = file_archive_path();
    error_log_write("The data archive %s is damaged or not this game's: %s %s\n", archive ? archive : "(none)", member,
                    file_archive_member_size(member) < 0 ? "is missing" : "is not a picture");
  }
  std::free(member);
  if (!xpm) return nullptr;
  Image *image = image_from_xpm(xpm, video.bits_per_pixel);
  xpm_free(xpm);
  return image;
}
