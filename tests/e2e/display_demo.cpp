// A game program with a screen table of its own, for the end-to-end tests of
// the spine and the display: one screen that paints a panel into the
// background, draws a keyed ring, a moving sprite and a line of text every
// frame, and sets the quit bit once a file named "quit" appears beside it.
#include <unistd.h>

#include "game/display/video.h"
#include "game/images/font.h"
#include "game/images/image.h"
#include "game/shell/game.h"
#include "game/shell/screen.h"
#include "game/shell/session.h"

namespace {

Image *panel = nullptr;   // 200 x 150, green, drawn into the background once
Image *ring = nullptr;    // 100 x 100 red square with a 40 x 40 transparent hole
Image *sprite = nullptr;  // 20 x 20 yellow, moves right every frame
int ticks = 0;
bool panel_drawn = false;

Image *make_image(int w, int h, uint8_t r, uint8_t g, uint8_t b, int hole) {
  Image *image = image_new(w, h);
  if (!image) return nullptr;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      bool transparent = hole > 0 && x >= (w - hole) / 2 && x < (w + hole) / 2 && y >= (h - hole) / 2 && y < (h + hole) / 2;
      unsigned char *p = image->pixels + (static_cast<size_t>(y) * w + x) * video.bytes_per_pixel;
      if (transparent) pixel_pack(p, 0xEA, 0x00, 0x8A);
      else pixel_pack(p, r, g, b);
    }
  image_build_runs(image);
  return image;
}

int demo_load() {
  panel = make_image(200, 150, 0, 255, 0, 0);
  ring = make_image(100, 100, 255, 0, 0, 40);
  sprite = make_image(20, 20, 255, 255, 0, 0);
  return panel && ring && sprite ? 1 : -1;
}

void demo_unload() {
  image_free(panel);
  image_free(ring);
  image_free(sprite);
  panel = ring = sprite = nullptr;
}

void demo_draw() {
  if (!panel_drawn) {
    image_draw_background_show(panel, 300, 200);
    panel_drawn = true;
  }
  image_draw(ring, 350, 225, false);  // its hole shows the panel
  image_draw(sprite, 20 + (ticks % 600), 500, true);
  const uint8_t white[3] = {255, 255, 255};
  text_draw("Display check", 50, 80, white, TEXT_ERASE_NEXT);
}

void demo_tick() {
  ticks++;
  if (ticks % 5 == 0 && access("quit", F_OK) == 0) game_quit();
}

const Screen DEMO_TABLE[SCREEN_COUNT] = {
    {}, {}, {}, {}, {}, {},
    {demo_load, demo_unload, nullptr, demo_draw, demo_tick, nullptr, nullptr, nullptr},  // SCREEN_SPLASH
};

}  // namespace

int main(int, char **) { game_main(DEMO_TABLE); }
