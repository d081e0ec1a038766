// Drawing commands: the records the main thread queues (render_queue.h) and
// the executors the render thread runs on the screen surface and the
// background frame (video.h). The screen is two layers: the background frame
// holds what lies behind moving things, the screen what is shown; CMD_RESTORE
// copies background to screen, which is how anything drawn is wiped again.
// Pictures are drawn through their transparency run lists (image.h), so colour
// key pixels are skipped. Every routine has a 16-bit and a 32-bit member,
// selected once at start-up.
//
// Records are plain structs; a kind's record length is the size of its struct,
// so an image pointer counts 8 bytes on a 64-bit build.
#pragma once
#include <cstdint>

struct Image;

enum CommandKind {
  CMD_DRAW = 0,             // DrawCommand: keyed draw onto the screen
  CMD_RESTORE = 1,          // RectCommand: background -> screen
  CMD_DRAW_EFFECT = 2,      // EffectCommand: opaque pixels with an effect
  CMD_DRAW_BACKGROUND = 3,  // DrawCommand: keyed draw into the background
  CMD_DIM = 4,              // RectCommand: halve every channel on the screen
  CMD_FILL = 6,             // FillCommand
  CMD_DIM_BACKGROUND = 7,   // RectCommand: halve every channel in the background
  CMD_SAVE_RECT = 10,       // SaveCommand: screen area -> save slot
  CMD_RESTORE_SAVED = 11,   // SaveCommand: save slot -> screen
  CMD_GRAB_BACKGROUND = 12, // RectCommand: screen -> background
  CMD_DRAW_CLIPPED = 13,    // ClippedCommand
  CMD_FRAME = 15,           // FillCommand: one-pixel outline
  CMD_LINE = 20,            // LineCommand
  CMD_GLYPH = 21,           // GlyphCommand, executed by the font module (font.h)
  CMD_KIND_COUNT = 22,      // 5, 8, 9, 14, 16 to 19: reserved, never queued
};

enum EffectFlags : uint32_t {
  EFFECT_FILL = 0x01,      // opaque pixels become the record colour (silhouette)
  EFFECT_NO_DIRTY = 0x04,  // add no dirty rectangle
  EFFECT_BLEND = 0x80,     // average of screen and image pixel
  EFFECT_TINT = 0x100,     // average of screen pixel and the record colour
};

struct DrawCommand {  // CMD_DRAW, CMD_DRAW_BACKGROUND
  Image *image;
  int32_t x, y;
};
struct RectCommand {  // CMD_RESTORE, CMD_DIM, CMD_DIM_BACKGROUND, CMD_GRAB_BACKGROUND
  int32_t x, y, w, h;
};
struct EffectCommand {  // CMD_DRAW_EFFECT
  Image *image;
  int32_t x, y;
  uint32_t flags;      // EffectFlags; FILL before TINT before BLEND
  uint8_t colour[3];   // R, G, B
  uint8_t unused[21];
};
struct FillCommand {  // CMD_FILL, CMD_FRAME
  int32_t x, y, w, h;
  uint8_t colour[4];   // R, G, B, unread
  int32_t mark_dirty;
};
struct SaveCommand {  // CMD_SAVE_RECT, CMD_RESTORE_SAVED (area not read)
  int32_t x, y, w, h;
  int32_t slot;        // 0 or 1
};
struct ClippedCommand {  // CMD_DRAW_CLIPPED
  Image *image;
  int32_t x, y;
  int32_t clip_x, clip_y, clip_w, clip_h;
};
struct LineCommand {  // CMD_LINE
  int32_t x0, y0, x1, y1;
  uint8_t colour[4];
  int32_t mark_dirty;
};
struct GlyphCommand {  // CMD_GLYPH: queued by text_draw, run by the font's executor
  int32_t x, y;          // top-left of the glyph picture
  uint8_t character;
  uint8_t padding[3];
  int32_t r, g, b;       // 0 .. 255
  int32_t to_background; // nonzero: draw into the background frame
};

// An executor reads its record (unaligned) and returns the record's length.
typedef int (*CommandExecutor)(const void *record);

// Start-up, right after video_init: selects the rectangle and line routines
// for the depth. 1, or -1 after "Unsupported color depth: %i\n".
int draw_select_primitives();
// Selects the keyed-draw routines (16 or 32 bits); called by color_key_init.
int draw_select_keyed(int bits_per_pixel);
// Builds the picture's opaque spans from its run list, replacing any earlier
// ones; the run list is read at bytes_per_pixel (2 or 4). A picture without a
// run list or larger than the frame gets none, as it does when memory runs
// out (logged): its draws then walk the run list, with the same result.
void draw_build_spans(Image *image, int bytes_per_pixel);
// Installs the executor of a kind that another module owns (the font's glyph
// kind). Start-up, before the render thread runs.
void draw_set_executor(int kind, CommandExecutor executor);
// Runs the commands of one buffer in order: render thread under screen_mutex
// (or a test). Stops at a kind without an executor, since its length is unknown.
void draw_execute_buffer(const unsigned char *bytes, int used);
// True when every command of the buffer sets screen pixels to values that do
// not depend on the screen (restores, keyed draws, fills, outlines, lines,
// glyphs onto the screen) and none writes the background: running such a
// buffer a second time leaves the screen as the first run left it.
bool draw_buffer_repeatable(const unsigned char *bytes, int used);

// The routines behind the executors, for the executors of other modules and
// for screens that draw while the render thread is paused (render_pause).
// They add no dirty rectangles unless said.
void draw_image(const Image *image, int x, int y);             // keyed, onto the screen
void draw_image_background(const Image *image, int x, int y);  // keyed, into the background
// Keyed onto the screen, only inside the clip rectangle (limited to the screen).
void draw_image_clipped(const Image *image, int x, int y, int clip_x, int clip_y, int clip_w, int clip_h);
void draw_image_effect(const Image *image, int x, int y, uint32_t flags, const uint8_t *colour);
// Copies between the two layers; the area is limited to the screen.
void draw_restore(int x, int y, int w, int h);   // background -> screen
void draw_grab(int x, int y, int w, int h);      // screen -> background
void draw_fill(int x, int y, int w, int h, const uint8_t *colour);
void draw_dim(int x, int y, int w, int h, bool background);
void draw_frame(int x, int y, int w, int h, const uint8_t *colour);
void draw_line(int x0, int y0, int x1, int y1, const uint8_t *colour);

// The two save slots of CMD_SAVE_RECT; freed by video_shutdown.
struct SaveSlot {
  unsigned char *pixels;
  int32_t x, y, w, h;  // x -1: the slot holds nothing
};
extern SaveSlot save_slots[2];
void draw_free_save_slots();
