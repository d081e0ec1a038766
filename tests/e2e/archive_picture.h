// A picture read straight from a data archive, so that screenshot checks can
// compare what the window shows with what it must show.
#pragma once
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {

struct Picture {
  int width = 0, height = 0;
  std::vector<Rgb> rgb;        // width * height
  std::vector<bool> opaque;    // false where the picture is transparent
  bool ok() const { return width > 0; }
};

// The XPM member (e.g. "xpm/splash/010.xpm") of the archive at archive_path;
// empty when it cannot be read.
Picture archive_picture(const std::string &archive_path, const std::string &member);

// The share (0 to 1) of the picture's opaque pixels that the screenshot shows
// within tolerance with the picture's top left corner at (left, top). 0 for an
// empty picture or a failed screenshot.
double shown_share(const Screenshot &shot, const Picture &picture, int left, int top, int tolerance = 8);

}  // namespace e2e
