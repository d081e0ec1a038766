// Pictures in the display's pixel format, with the transparency run lists the
// keyed drawing routines walk, numbered picture sets, and sliding pictures.
//
// Images are created and freed on the main thread (in load and unload steps,
// after the video mode and the colour key exist). The render thread only reads
// them while it executes the commands that point at them, so an image must
// outlive every frame that draws it. The font's tinted copies are the one
// exception: the glyph executor rewrites them on the render thread (font.h).
#pragma once
#include <cstdint>

#include "game/display/image_data.h"

// An image with every field zero, or none after "Out of memory\n".
Image *image_new_empty();
// An image of the given size at the current display depth, pixels allocated
// but not initialised (no run list yet); none after "Out of memory\n".
Image *image_new(int width, int height);
// Frees the pixels, the run list and the record; none is allowed.
void image_free(Image *image);

// Builds the run list from the pixels at the current display depth, comparing
// each pixel with the colour key as it reads back from the display format,
// and replaces any earlier list. On allocation failure the image is left
// without a run list (logged).
void image_build_runs(Image *image);
// The same at an explicit depth (16 or 32) and key pixel in that format; the
// routine behind image_build_runs, usable without a display.
void image_build_runs_format(Image *image, int bits_per_pixel, uint32_t key_pixel);

// A run list built a row at a time, for a loader that makes the pixels row by
// row and reads each row while it is still in the cache; image_build_runs
// uses it over the whole picture. Rows are read at bits_per_pixel (16 or 32)
// and compared with key_pixel as image_build_runs does.
struct RunListBuilder {
  int32_t *entries;
  int32_t count;
  int32_t capacity;
  int bits_per_pixel;
  uint32_t key_pixel;
  bool failed;  // memory ran out; finishing leaves the image without a list
};
void run_list_begin(RunListBuilder *list, int bits_per_pixel, uint32_t key_pixel);
// Appends the runs of one row of width pixels and its end-of-row marker.
void run_list_add_row(RunListBuilder *list, const unsigned char *row, int width);
// Ends the list and hands it to the image, replacing any earlier list, then
// builds the image's spans. Out of memory: "Out of memory\n", and the image
// is left without a run list or spans.
void run_list_finish(RunListBuilder *list, Image *image);
// Frees a list that will not be finished.
void run_list_discard(RunListBuilder *list);

// Loads "<prefix>001.xpm" ... into images[0 .. count-1] from the archive's xpm
// folder. Returns 1, or -1 at the first picture that fails to load; pictures
// already loaded stay in the array for the caller's unload step to free.
// A count of 0 or less returns 1. Main thread.
int imageset_load(Image **images, int count, const char *prefix);
// Frees every non-empty slot and empties it.
void imageset_free(Image **images, int count);

// Queue drawing commands on the frame being built (main thread, inside the
// draw step). image_draw: keyed draw onto the screen; with erase_next also a
// restore of the image's area from the background at the start of the next
// frame. image_draw_background: keyed draw into the background frame only.
// image_draw_background_show: the same, then a restore of that area so it shows.
void image_draw(Image *image, int x, int y, bool erase_next);
void image_draw_background(Image *image, int x, int y);
void image_draw_background_show(Image *image, int x, int y);

// A picture moving in steps from one position to another (previews, pieces,
// panels). Owned by its user, usually a static record; main thread.
constexpr uint32_t SLIDE_ARRIVED = 0x01;

struct ImageSlide {
  Image *image;  // none: the slide is idle
  uint32_t flags;  // SLIDE_ARRIVED
  int32_t x, y;
  int32_t target_x, target_y;
  int32_t step_x, step_y;
};

// Starts a move from (x0, y0) to (x1, y1) in about steps steps (at least 1);
// a distance no larger than steps is covered in one step.
void slide_start(ImageSlide *slide, Image *image, int x0, int y0, int x1, int y1, int steps);
// One step towards the target; sets SLIDE_ARRIVED on the call in which both
// coordinates are found at the target. Nothing for an idle or arrived slide.
void slide_step(ImageSlide *slide);
// Jumps to the target and marks the slide arrived.
void slide_finish(ImageSlide *slide);
// image_draw at the current position with erase_next, if there is an image.
void slide_draw(const ImageSlide *slide);
