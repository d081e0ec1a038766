// XPM loader: reads a picture's colour lines into a lookup table by symbol,
// then converts its rows straight into the display format and the run list.
// The parsed form (symbol buffer and symbol trie) is built for inspection.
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

// Hexadecimal digit values by byte; any other character counts as 0, as it
// does for hex_byte. Colour lines are read through this table because a
// large picture has a thousand of them.
constexpr std::array<uint8_t, 256> make_hex_values() {
  std::array<uint8_t, 256> values{};
  for (int c = '0'; c <= '9'; ++c) values[c] = static_cast<uint8_t>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) values[c] = static_cast<uint8_t>(c - 'a' + 10);
  for (int c = 'A'; c <= 'F'; ++c) values[c] = static_cast<uint8_t>(c - 'A' + 10);
  return values;
}
constexpr std::array<uint8_t, 256> HEX_VALUES = make_hex_values();

uint8_t hex_pair(const char *digits) {
  return static_cast<uint8_t>(HEX_VALUES[static_cast<unsigned char>(digits[0])] << 4 |
                              HEX_VALUES[static_cast<unsigned char>(digits[1])]);
}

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

// The header fields, checked against the text that follows them.
struct Header {
  int32_t width;
  int32_t height;
  int32_t color_count;
  int32_t chars_per_pixel;
  size_t symbol_chars;  // width x height x chars_per_pixel
};

bool read_header(Cursor &cursor, Header &header) {
  if (!cursor.skip_to('"')) return false;
  header.width = read_header_field(cursor, ' ');
  header.height = read_header_field(cursor, ' ');
  header.color_count = read_header_field(cursor, ' ');
  header.chars_per_pixel = read_header_field(cursor, '"');
  if (header.width < 0 || header.height < 0 || header.color_count < 0 || header.chars_per_pixel < 1 ||
      header.chars_per_pixel > CHARS_PER_PIXEL_MAX)
    return false;
  // Every symbol character and every colour line must lie in the remaining
  // text, which bounds the buffers by the picture's own size whatever the
  // header claims.
  const size_t left = cursor.remaining();
  const size_t cpp = static_cast<size_t>(header.chars_per_pixel);
  const size_t width = static_cast<size_t>(header.width);
  if (static_cast<size_t>(header.color_count) > left || cpp > left) return false;
  if (width > 0 && cpp > left / width) return false;
  if (width > 0 && header.height > 0 && static_cast<size_t>(header.height) > left / (width * cpp)) return false;
  header.symbol_chars = width * cpp * static_cast<size_t>(header.height);
  return header.symbol_chars <= static_cast<size_t>(INT32_MAX);
}

struct ColourLine {
  const char *symbol;  // chars_per_pixel characters of the alphabet
  uint8_t r, g, b;
};

// One colour line: the symbol, then the colour after the first "c" and the
// space that follows it, "#RRGGBB" or black for anything else.
bool read_colour_line(Cursor &cursor, int cpp, ColourLine *line) {
  if (!cursor.skip_to('"')) return false;
  line->symbol = cursor.take(cpp);
  if (!line->symbol || !symbols_valid(line->symbol, cpp)) return false;
  const char *rest = cursor.text + cursor.position;
  if (cursor.remaining() >= 11 && std::memcmp(rest, " c #", 4) == 0 && rest[10] == '"') {
    // The form every generated picture uses, read without the skips.
    cursor.position += 11;
    line->r = hex_pair(rest + 4);
    line->g = hex_pair(rest + 6);
    line->b = hex_pair(rest + 8);
    return true;
  }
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
  line->r = hex_pair(digits);
  line->g = hex_pair(digits + 2);
  line->b = hex_pair(digits + 4);
  return true;
}

bool parse_colour_lines(Cursor &cursor, XpmData *xpm) {
  for (int i = 0; i < xpm->color_count; ++i) {
    ColourLine line;
    if (!read_colour_line(cursor, xpm->chars_per_pixel, &line)) return false;
    PaletteNode *node = palette_find(xpm->palette, line.symbol, xpm->chars_per_pixel);
    if (!node) return false;
    node->r = line.r;
    node->g = line.g;
    node->b = line.b;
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

uint32_t pack_pixel(int bits_per_pixel, uint8_t r, uint8_t g, uint8_t b) {
  if (bits_per_pixel == 16) return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
  return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
}

uint32_t key_pixel_at(int bits_per_pixel) { return pack_pixel(bits_per_pixel, 0xEA, 0x00, 0x8A); }

bool depth_supported(int bits_per_pixel) {
  if (bits_per_pixel == 16 || bits_per_pixel == 32) return true;
  std::fprintf(stderr, "Warning: Unsupported color depth: %i\n", bits_per_pixel);
  return false;
}

// The member read whole, in one go, so nothing the text claims can make the
// parser read or allocate beyond the member's own size. (A buffered stream
// would fetch a full 200 KiB buffer for every small picture.) None when the
// member is missing; one cut short by the end of the file is returned as far
// as it goes.
char *read_member(const char *member_name, int *length) {
  const int handle = file_archive_open_member(member_name);
  if (handle < 0) return nullptr;
  const int size = file_archive_current_size();
  if (size < 0) return nullptr;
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
  *length = count;
  return text;
}

// Colour lookup of the loader: a symbol's display pixel, or -1 when one of
// its characters lies outside the alphabet (a packed pixel never has the top
// bit set). A symbol no colour line defined is black, pixel 0 at both depths.
// One character: a table by byte value.
struct SingleLookup {
  static constexpr int CHARS = 1;
  int32_t pixel[256];

  void clear() {
    for (int c = 0; c < 256; ++c) pixel[c] = SYMBOL_SLOTS[c] < 0 ? -1 : 0;
  }
  void set(const char *symbol, int32_t value) { pixel[static_cast<unsigned char>(*symbol)] = value; }
  int32_t operator()(const char *symbol) const { return pixel[static_cast<unsigned char>(*symbol)]; }
};

// Two characters: a table by pair of alphabet positions, with one more
// position for every character outside the alphabet.
constexpr int PAIR_SIDE = XPM_ALPHABET_SIZE + 1;
constexpr std::array<uint8_t, 256> make_pair_slots() {
  std::array<uint8_t, 256> slots{};
  for (int c = 0; c < 256; ++c) slots[c] = SYMBOL_SLOTS[c] < 0 ? XPM_ALPHABET_SIZE : static_cast<uint8_t>(SYMBOL_SLOTS[c]);
  return slots;
}
constexpr std::array<uint8_t, 256> PAIR_SLOTS = make_pair_slots();

struct PairLookup {
  static constexpr int CHARS = 2;
  int32_t pixel[PAIR_SIDE * PAIR_SIDE];

  static int index(const char *symbol) {
    return PAIR_SLOTS[static_cast<unsigned char>(symbol[0])] * PAIR_SIDE + PAIR_SLOTS[static_cast<unsigned char>(symbol[1])];
  }
  void clear() {
    std::memset(pixel, 0, sizeof pixel);
    for (int i = 0; i < PAIR_SIDE; ++i) {
      pixel[i * PAIR_SIDE + XPM_ALPHABET_SIZE] = -1;
      pixel[XPM_ALPHABET_SIZE * PAIR_SIDE + i] = -1;
    }
  }
  void set(const char *symbol, int32_t value) { pixel[index(symbol)] = value; }
  int32_t operator()(const char *symbol) const { return pixel[index(symbol)]; }
};

// Longer symbols, which the game's pictures never use: the symbol trie.
struct TrieLookup {
  static constexpr int CHARS = 0;  // chars_per_pixel
  PaletteNode *root;
  int chars_per_pixel;
  int bits_per_pixel;

  int32_t operator()(const char *symbol) const {
    for (int i = 0; i < chars_per_pixel; ++i)
      if (SYMBOL_SLOTS[static_cast<unsigned char>(symbol[i])] < 0) return -1;
    const PaletteNode *node = palette_lookup(root, symbol, chars_per_pixel);
    return static_cast<int32_t>(pack_pixel(bits_per_pixel, node->r, node->g, node->b));
  }
};

// Converts every row straight into the image's pixels and the run list while
// the row is still in the cache. False on a row that is cut short or holds a
// character outside the alphabet (warned about).
template <int BYTES, typename Lookup>
bool convert_rows(Cursor &cursor, const Header &header, const Lookup &lookup, Image *image, RunListBuilder *runs) {
  const int cpp = Lookup::CHARS ? Lookup::CHARS : header.chars_per_pixel;
  const size_t row_chars = static_cast<size_t>(header.width) * cpp;
  unsigned char *out = image->pixels;
  for (int y = 0; y < header.height; ++y, out += static_cast<size_t>(header.width) * BYTES) {
    if (!cursor.skip_to('"')) return false;
    const char *row = cursor.take(row_chars);
    if (!row) return false;
    int32_t all = 0;
    const char *symbol = row;
    unsigned char *pixel = out;
    for (int x = 0; x < header.width; ++x, symbol += cpp, pixel += BYTES) {
      const int32_t value = lookup(symbol);
      all |= value;
      if (BYTES == 2) {
        const uint16_t packed = static_cast<uint16_t>(value);
        std::memcpy(pixel, &packed, 2);
      } else {
        std::memcpy(pixel, &value, 4);
      }
    }
    if (all < 0) return symbols_valid(row, row_chars);  // warns about the character at fault
    run_list_add_row(runs, out, header.width);
    // A row shorter than the header says would swallow its closing quote.
    if (!cursor.skip_to('"')) return false;
  }
  return true;
}

template <typename Lookup>
bool convert_rows_at(int bits_per_pixel, Cursor &cursor, const Header &header, const Lookup &lookup, Image *image,
                     RunListBuilder *runs) {
  return bits_per_pixel == 16 ? convert_rows<2>(cursor, header, lookup, image, runs)
                              : convert_rows<4>(cursor, header, lookup, image, runs);
}

// Reads the colour lines into the lookup, then the rows.
template <typename Lookup>
bool decode_with(Lookup &lookup, int bits_per_pixel, Cursor &cursor, const Header &header, Image *image,
                 RunListBuilder *runs) {
  for (int i = 0; i < header.color_count; ++i) {
    ColourLine line;
    if (!read_colour_line(cursor, header.chars_per_pixel, &line)) return false;
    lookup.set(line.symbol, static_cast<int32_t>(pack_pixel(bits_per_pixel, line.r, line.g, line.b)));
  }
  return convert_rows_at(bits_per_pixel, cursor, header, lookup, image, runs);
}

bool decode_with_trie(int bits_per_pixel, Cursor &cursor, const Header &header, Image *image, RunListBuilder *runs) {
  TrieLookup lookup{palette_node_new(), header.chars_per_pixel, bits_per_pixel};
  bool ok = lookup.root != nullptr;
  for (int i = 0; ok && i < header.color_count; ++i) {
    ColourLine line;
    ok = read_colour_line(cursor, header.chars_per_pixel, &line);
    PaletteNode *node = ok ? palette_find(lookup.root, line.symbol, header.chars_per_pixel) : nullptr;
    ok = node != nullptr;
    if (ok) {
      node->r = line.r;
      node->g = line.g;
      node->b = line.b;
    }
  }
  ok = ok && convert_rows_at(bits_per_pixel, cursor, header, lookup, image, runs);
  palette_free(lookup.root);
  return ok;
}

// The loader: header, colour lines into a lookup table, then the rows straight
// into the display format with the run list built on the way. None with
// *malformed set when the text is not a picture it reads; none without it
// when memory runs out (logged).
Image *image_from_text(const char *text, size_t length, int bits_per_pixel, bool *malformed) {
  Cursor cursor{text, length, 0};
  Header header;
  if (!text || !read_header(cursor, header)) {
    *malformed = true;
    return nullptr;
  }
  Image *image = image_new_empty();
  if (!image) return nullptr;
  const size_t size = static_cast<size_t>(header.width) * header.height * (bits_per_pixel / 8);
  if (size > INT32_MAX) {
    *malformed = true;
    image_free(image);
    return nullptr;
  }
  image->width = header.width;
  image->height = header.height;
  image->size = static_cast<int32_t>(size);
  image->pixels = static_cast<unsigned char *>(std::malloc(size ? size : 1));
  if (!image->pixels) {
    error_log_out_of_memory();
    image_free(image);
    return nullptr;
  }
  RunListBuilder runs;
  run_list_begin(&runs, bits_per_pixel, key_pixel_at(bits_per_pixel));
  bool ok;
  if (header.chars_per_pixel == 1) {
    SingleLookup lookup;
    lookup.clear();
    ok = decode_with(lookup, bits_per_pixel, cursor, header, image, &runs);
  } else if (header.chars_per_pixel == 2) {
    static_assert(sizeof(PairLookup) < 64 * 1024, "the pair table lives on the stack");
    PairLookup lookup;
    lookup.clear();
    ok = decode_with(lookup, bits_per_pixel, cursor, header, image, &runs);
  } else {
    ok = decode_with_trie(bits_per_pixel, cursor, header, image, &runs);
  }
  if (!ok) {
    *malformed = true;
    run_list_discard(&runs);
    image_free(image);
    return nullptr;
  }
  run_list_finish(&runs, image);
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
  Header header;
  bool ok = read_header(cursor, header);
  if (ok) {
    xpm->width = header.width;
    xpm->height = header.height;
    xpm->color_count = header.color_count;
    xpm->chars_per_pixel = header.chars_per_pixel;
    xpm->palette = palette_node_new();
    ok = xpm->palette && parse_colour_lines(cursor, xpm);
  }
  if (ok) {
    xpm->symbol_chars = static_cast<int32_t>(header.symbol_chars);
    xpm->symbols = static_cast<char *>(std::malloc(header.symbol_chars ? header.symbol_chars : 1));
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
  int length = 0;
  char *text = read_member(member_name, &length);
  if (!text) return nullptr;
  XpmData *xpm = xpm_parse_text(text, static_cast<size_t>(length));
  std::free(text);
  return xpm;
}

Image *xpm_load_text(const char *text, size_t length, int bits_per_pixel, const char *name) {
  if (!depth_supported(bits_per_pixel)) return nullptr;
  bool malformed = false;
  Image *image = image_from_text(text, length, bits_per_pixel, &malformed);
  if (malformed) error_log_write("Error loading xpm file %s\n", name);
  return image;
}

Image *xpm_load(const char *name) {
  if (!depth_supported(video.bits_per_pixel)) return nullptr;
  char *member = nullptr;
  if (text_format(&member, "%s/%s", "xpm", name) < 0) return nullptr;
  int length = 0;
  char *text = read_member(member, &length);
  bool malformed = !text;
  Image *image = text ? image_from_text(text, static_cast<size_t>(length), video.bits_per_pixel, &malformed) : nullptr;
  std::free(text);
  if (malformed) {
    error_log_write("Error loading xpm file %s\n", name);
    // Say which file is at fault: a picture the game needs is missing or
    // unreadable only in an archive that is damaged or not the game's own.
    const char *archive = file_archive_path();
    error_log_write("The data archive %s is damaged or not this game's: %s %s\n", archive ? archive : "(none)", member,
                    file_archive_member_size(member) < 0 ? "is missing" : "is not a picture");
  }
  std::free(member);
  return image;
}
