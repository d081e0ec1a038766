// The root window's pixels through XGetImage.
#include "tests/e2e/x_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstddef>
#include <map>

namespace {

// Where a channel lies in a pixel value, and how far to shift it up to 8 bits.
struct Channel {
  int shift = 0, bits = 0;
  unsigned long mask = 0;
  explicit Channel(unsigned long m) : mask(m) {
    while (m && !(m & 1)) {
      m >>= 1;
      ++shift;
    }
    while (m & 1) {
      m >>= 1;
      ++bits;
    }
  }
  unsigned char of(unsigned long pixel) const {
    unsigned long v = (pixel & mask) >> shift;
    return static_cast<unsigned char>(bits >= 8 ? v >> (bits - 8) : v << (8 - bits));
  }
};

}  // namespace

namespace {

// One connection per display, kept between looks: opening one costs more
// than reading the screen.
std::map<std::string, Display *> &connections() {
  static std::map<std::string, Display *> open;
  return open;
}

}  // namespace

void x_forget_display(const std::string &display) {
  auto it = connections().find(display);
  if (it == connections().end()) return;
  XCloseDisplay(it->second);
  connections().erase(it);
}

bool x_root_pixels(const std::string &display, int *width, int *height, std::vector<unsigned char> *rgb) {
  Display *&connection = connections()[display];
  if (!connection) connection = XOpenDisplay(display.c_str());
  if (!connection) {
    connections().erase(display);
    return false;
  }
  Window root = DefaultRootWindow(connection);
  XWindowAttributes attributes;
  XImage *image = nullptr;
  if (XGetWindowAttributes(connection, root, &attributes))
    image = XGetImage(connection, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes,
                      ZPixmap);
  bool ok = image != nullptr;
  if (ok) {
    Channel red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
    *width = image->width;
    *height = image->height;
    rgb->resize(static_cast<size_t>(image->width) * image->height * 3);
    unsigned char *out = rgb->data();
    // Pixels are read straight from the image's rows where they are 16 or
    // 32 bits, least significant byte first (XGetPixel costs a call per
    // pixel, and tests look often).
    const int bytes = image->byte_order == LSBFirst && (image->bits_per_pixel == 32 || image->bits_per_pixel == 16)
                          ? image->bits_per_pixel / 8
                          : 0;
    for (int y = 0; y < image->height; ++y) {
      const auto *row = reinterpret_cast<const unsigned char *>(image->data) + static_cast<size_t>(y) * image->bytes_per_line;
      for (int x = 0; x < image->width; ++x) {
        unsigned long pixel = 0;
        if (bytes == 0)
          pixel = XGetPixel(image, x, y);
        else
          for (int i = bytes - 1; i >= 0; --i) pixel = pixel << 8 | row[bytes * x + i];
        *out++ = red.of(pixel);
        *out++ = green.of(pixel);
        *out++ = blue.of(pixel);
      }
    }
    XDestroyImage(image);
  }
  return ok;
}
