// Queuing images on the frame being built: the main thread's side of drawing
// a picture; the render thread executes the commands (game/display/draw.h).
#include "game/display/draw.h"
#include "game/display/render_queue.h"
#include "game/images/image.h"

void image_draw(Image *image, int x, int y, bool erase_next) {
  const DrawCommand draw{image, x, y};
  render_queue_add(CMD_DRAW, &draw);
  if (erase_next) {
    const RectCommand restore{x, y, image->width, image->height};
    render_queue_add_next(CMD_RESTORE, &restore);
  }
}

void image_draw_background(Image *image, int x, int y) {
  const DrawCommand draw{image, x, y};
  render_queue_add(CMD_DRAW_BACKGROUND, &draw);
}

void image_draw_background_show(Image *image, int x, int y) {
  image_draw_background(image, x, y);
  const RectCommand restore{x, y, image->width, image->height};
  render_queue_add(CMD_RESTORE, &restore);
}

void slide_draw(const ImageSlide *slide) {
  if (slide->image) image_draw(slide->image, slide->x, slide->y, true);
}
