// The bitmap font: the glyph table, text layout (line height FONT_LINE_HEIGHT, one pixel
// between characters), measuring, word wrapping and the glyph command.
#include "game/images/font.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "game/display/draw.h"
#include "game/display/render_queue.h"
#include "game/display/video.h"
#include "game/images/glyph_files.h"
#include "game/images/image.h"
#include "game/images/xpm.h"

namespace {

// Keeps one glyph table for both layout and drawing. font_load fills it and installs glyph_execute
// for CMD_GLYPH, so it has to run before any text is drawn. text_draw then only queues commands
// holding a position, a character and a colour; the recolouring waits until glyph_execute handles
// each command. Tinting changes pixels but not sizes, so text already laid out stays correct.
Font font;

struct GlyphFiles {
  std::string names[256];
  GlyphFiles() {
    for (int c = 0; c < 256; ++c) names[c] = glyph_member_name(static_cast<unsigned char>(c));
  }
};

bool is_key(const unsigned char *pixel) {
  uint8_t r, g, b;
  pixel_unpack(pixel, &r, &g, &b);
  return r == video.key_rgb_display[0] && g == video.key_rgb_display[1] && b == video.key_rgb_display[2];
}

// Fully transparent rows at the top of the picture; 0 when every row is.
int count_top_blank(const Image *image) {
  const int bytes = video.bytes_per_pixel;
  const int row_bytes = image->width * bytes;
  for (int offset = 0; offset < image->size; offset += bytes) {
    // The byte offset of the first opaque pixel, divided by the row length, gives its row: with
    // 40-byte rows, offset 130 is row 3. A picture of width 0 has no bytes, so nothing is divided
    // by zero.
    if (!is_key(image->pixels + offset)) return offset / row_bytes;
  }
  return 0;
}

const Glyph *glyph_of(unsigned char c) {
  const Glyph *glyph = &font.glyphs[c];
  return glyph->source ? glyph : nullptr;
}

}  // namespace

const char *font_glyph_file(unsigned char c) {
  // Built on the first call and kept until exit, so the returned pointers stay valid.
  static const GlyphFiles files;
  return files.names[c].empty() ? nullptr : files.names[c].c_str();
}

Font *font_get() { return &font; }

int font_load() {
  font_free();
  draw_set_executor(CMD_GLYPH, glyph_execute);
  for (int c = 0; c < 256; ++c) {
    const char *file = font_glyph_file(static_cast<unsigned char>(c));
    if (!file) continue;
    Image *source = xpm_load(file);
    if (!source) return -1;
    Glyph &glyph = font.glyphs[c];
    // Stored before the later steps can fail, so that font_free finds the picture after an early
    // return.
    glyph.source = source;
    glyph.code = static_cast<uint8_t>(c);
    glyph.width = source->width;
    glyph.height = source->height;
    glyph.tinted = image_new(source->width, source->height);
    if (!glyph.tinted) return -1;
    std::memcpy(glyph.tinted->pixels, source->pixels, source->size);
    // Built once, from the untinted copy: glyph_tint skips the key pixels, so the runs fit every
    // later colour.
    image_build_runs(glyph.tinted);
    if (!glyph.tinted->runs) return -1;
    // Matches no real channel, since glyph_execute clamps them to 0 to 255, so the first draw is
    // sure to tint.
    glyph.tint_r = -1;
    glyph.tint_g = glyph.tint_b = 0;
    glyph.top_blank = count_top_blank(glyph.tinted);
  }
  return 1;
}

void font_free() {
  for (Glyph &glyph : font.glyphs) {
    image_free(glyph.source);
    image_free(glyph.tinted);
    glyph = Glyph{};
  }
}

void text_measure(const char *text, int *width, int *height, int *top) {
  int line = 0, w = 0, h = 0, t = 0;
  for (const char *p = text ? text : ""; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\n') {
      // h carries the lines above: two lines of glyphs 20 high give 20, then 44 at the break, and
      // the second line leaves it at 44.
      h += FONT_LINE_HEIGHT;
      line = 0;
      continue;
    }
    const Glyph *glyph = glyph_of(c);
    if (!glyph) continue;
    line += glyph->width + FONT_SPACING;
    if (line > w) w = line;
    if (glyph->top_blank > t) t = glyph->top_blank;
    if (glyph->height > h) h = glyph->height;
  }
  if (width) *width = w;
  if (height) *height = h;
  if (top) *top = t;
}

void text_wrap(char *text, int max_width) {
  if (!text) return;
  int line = 0;         // width of the line so far
  int at_space = 0;     // the line's width just after its last space
  char *space = nullptr;
  for (char *p = text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\n') {
      // A new line: spaces of the line before are no longer break points.
      line = 0;
      at_space = 0;
      space = nullptr;
      continue;
    }
    const Glyph *glyph = glyph_of(c);
    if (glyph) line += glyph->width + FONT_SPACING;
    if (c == ' ') {
      space = p;
      at_space = line;
    }
    // Only a recorded space can move text to the next line; a word longer
    // than the line stays whole and ends at the next space.
    if (line > max_width && space) {
      // What followed the space moves down with the word, so only its width remains. With
      // max_width 100, a space that ended at 70 and a line now 108 wide, the new line starts at
      // 38.
      line -= at_space;
      *space = '\n';
      space = nullptr;
      at_space = 0;
    }
  }
}

void text_draw(const char *text, int x, int y, const uint8_t *colour, uint32_t flags) {
  if (!text) return;
  int w = 0, h = 0, t = 0;
  if (flags & (TEXT_CENTER | TEXT_DARK_BOX | TEXT_ERASE_NEXT)) text_measure(text, &w, &h, &t);
  // w is the widest line, so the text is centred as one block and shorter lines start at its left
  // edge.
  if (flags & TEXT_CENTER) x = center_x(w);
  if (flags & TEXT_DARK_BOX) {
    const RectCommand box{x - 2, y - h - 2, w + 4, h + t + 4};
    // Two passes give the quarter that TEXT_DARK_BOX asks for; they are queued ahead of the glyphs
    // so that the text itself stays bright.
    render_queue_add(CMD_DIM, &box);
    render_queue_add(CMD_DIM, &box);
  }
  // The last line sits at y, so the first starts one line height higher for each break: three
  // lines get offsets 48, 24 and 0.
  int offset = 0;
  for (const char *p = text; *p; ++p)
    if (*p == '\n') offset += FONT_LINE_HEIGHT;
  int pen = x;
  for (const char *p = text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\n') {
      offset -= FONT_LINE_HEIGHT;
      pen = x;
      continue;
    }
    const Glyph *glyph = glyph_of(c);
    if (!glyph) continue;
    GlyphCommand command{};
    command.x = pen;
    // With y 100, top_blank 3, height 20 and offset 24, the picture's top row is 59.
    command.y = y + glyph->top_blank - glyph->height - offset;
    command.character = c;
    command.r = colour[0];
    command.g = colour[1];
    command.b = colour[2];
    command.to_background = (flags & TEXT_TO_BACKGROUND) ? 1 : 0;
    render_queue_add(CMD_GLYPH, &command);
    pen += glyph->width + FONT_SPACING;
  }
  if (flags & TEXT_ERASE_NEXT) {
    const RectCommand restore = (flags & TEXT_DARK_BOX) ? RectCommand{x - 2, y - h - 2, w + 4, h + t + 5}
                                                        : RectCommand{x, y - h, w, h + t + 1};
    render_queue_add_next(CMD_RESTORE, &restore);
  }
}

bool glyph_tint(Glyph *glyph, int r, int g, int b) {
  if (glyph->tint_r == r && glyph->tint_g == g && glyph->tint_b == b) return false;
  Image *tinted = glyph->tinted;
  // Starts again from the source; otherwise each new colour would be multiplied into the one
  // before.
  std::memcpy(tinted->pixels, glyph->source->pixels, tinted->size);
  const int bytes = video.bytes_per_pixel;
  for (int offset = 0; offset < tinted->size; offset += bytes) {
    unsigned char *pixel = tinted->pixels + offset;
    if (is_key(pixel)) continue;
    uint8_t pr, pg, pb;
    pixel_unpack(pixel, &pr, &pg, &pb);
    // White becomes exactly the colour; darker edge pixels proportionally darker.
    pixel_pack(pixel, static_cast<uint8_t>(pr * r / 255), static_cast<uint8_t>(pg * g / 255),
               static_cast<uint8_t>(pb * b / 255));
  }
  glyph->tint_r = r;
  glyph->tint_g = g;
  glyph->tint_b = b;
  return true;
}

int glyph_execute(const void *record) {
  GlyphCommand command;
  std::memcpy(&command, record, sizeof command);
  Glyph *glyph = &font.glyphs[command.character];
  if (!glyph->source) return sizeof command;
  // A glyph wholly off the screen is dropped before the cost of tinting, but the full record
  // length is still returned, as on every path.
  if (command.x + glyph->width < 0 || command.y + glyph->height < 0 || command.x >= SCREEN_WIDTH ||
      command.y >= SCREEN_HEIGHT)
    return sizeof command;
  const auto channel = [](int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
  glyph_tint(glyph, channel(command.r), channel(command.g), channel(command.b));
  if (command.to_background)
    draw_image_background(glyph->tinted, command.x, command.y);
  else
    draw_image(glyph->tinted, command.x, command.y);
  dirty_rect_add(command.x, command.y, glyph->width, glyph->height);
  return sizeof command;
}
