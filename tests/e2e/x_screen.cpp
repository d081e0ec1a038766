// The root window's pixels through Xlib.
#include "tests/e2e/x_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>

namespace {

// Where a channel's bits lie in a pixel, and how far up they go to fill 8 bits.
struct Channel {
  int shift, bits;
  unsigned long mask;
};

Channel channel(unsigned long mask) {
  Channel c = {0, 0, mask};
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++c.shift;
  }
  while (mask & 1) {
    mask >>= 1;
    ++c.bits;
  }
  return c;
}

unsigned char level(unsigned long pixel, const Channel &c) {
  unsigned long value = (pixel & c.mask) >> c.shift;
  return static_cast<unsigned char>(c.bits >= 8 ? value >> (c.bits - 8) : value << (8 - c.bits));
}

}  // namespace

bool x_screen_read(const std::string &display, int *width, int *height, std::vector<unsigned char> *rgb) {
  Display *connection = XOpenDisplay(display.c_str());
  if (!connection) return false;
  Window root = DefaultRootWindow(connection);
  XWindowAttributes attributes;
  XImage *image = nullptr;
  if (XGetWindowAttributes(connection, root, &attributes))
    image = XGetImage(connection, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes,
                      ZPixmap);
  if (image) {
    Channel r = channel(image->red_mask), g = channel(image->green_mask), b = channel(image->blue_mask);
    *width = image->width;
    *height = image->height;
    rgb->resize(size_t(image->width) * size_t(image->height) * 3);
    unsigned char *out = rgb->data();
    // Whole pixels of the server's own byte order are read directly;
    // anything else through XGetPixel.
    bool direct = (image->bits_per_pixel == 32 || image->bits_per_pixel == 16) &&
                  image->byte_order == (ImageByteOrder(connection) == LSBFirst ? LSBFirst : MSBFirst) &&
                  image->byte_order == LSBFirst;
    for (int y = 0; y < image->height; ++y)
      for (int x = 0; x < image->width; ++x) {
        const char *row = image->data + size_t(y) * size_t(image->bytes_per_line);
        unsigned long pixel = !direct                      ? XGetPixel(image, x, y)
                              : image->bits_per_pixel == 32 ? reinterpret_cast<const uint32_t *>(row)[x]
                                                            : reinterpret_cast<const uint16_t *>(row)[x];
        *out++ = level(pixel, r);
        *out++ = level(pixel, g);
        *out++ = level(pixel, b);
      }
    XDestroyImage(image);
  }
  XCloseDisplay(connection);
  return image != nullptr;
}
