// The X pointer's picture through the XFixes extension.
#include "tests/e2e/x_pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

// Asks for the cursor image over a connection that lasts only for this call, and looks for one
// pixel whose alpha byte, bits 24 to 31, is not zero.
int x_pointer_visible(const std::string &display) {
  Display *connection = XOpenDisplay(display.c_str());
  if (!connection) return -1;
  int visible = -1;
  if (XFixesCursorImage *image = XFixesGetCursorImage(connection)) {
    visible = 0;
    for (int i = 0; i < image->width * image->height; i++)
      if ((image->pixels[i] >> 24) & 0xff) visible = 1;
    XFree(image);
  }
  XCloseDisplay(connection);
  return visible;
}
