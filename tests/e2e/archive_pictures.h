// Pictures of the game's data archive for end-to-end tests: read a member's
// XPM straight from a data.dar file, find where it shows on a screenshot, and
// write a copy of an archive with one member left out. The tests learn where
// the game put things only from what is on the screen; the archive tells them
// what to look for.
#pragma once
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {

// One XPM picture with its transparent (colour key) pixels marked.
struct Picture {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;     // row after row
  std::vector<bool> opaque;    // false where the picture shows what lies behind
  bool ok() const { return width > 0; }
  bool same_as(const Picture &other) const;
};

struct Point {
  int x, y;
};

// The members of one archive file, read once.
class ArchiveFile {
 public:
  explicit ArchiveFile(const std::string &path);
  bool ok() const { return ok_; }
  bool has(const std::string &member) const;
  // The member's bytes, "" when it is missing.
  std::string member(const std::string &name) const;
  // "xpm/<name>" parsed; !ok() when it is missing or not a picture.
  Picture picture(const std::string &name) const;
  // Writes the archive without the named member to path; false on failure.
  bool write_without(const std::string &path, const std::string &left_out) const;

 private:
  struct Entry {
    std::string name;
    size_t offset, size;
  };
  bool ok_ = false;
  std::string bytes_;
  size_t data_start_ = 0;
  std::vector<Entry> entries_;
};

// The share (0 to 1) of the picture's opaque pixels that the screenshot shows
// at (x, y) within tolerance; 0 when the picture does not fit on the screen.
double match_share(const Screenshot &shot, const Picture &picture, int x, int y, int tolerance = 10);
// The same over the picture's rows first_row to first_row + rows - 1 only.
double match_share_rows(const Screenshot &shot, const Picture &picture, int x, int y, int first_row, int rows,
                        int tolerance = 10);

// Top-left corners inside the search rectangle (left, top, w, h: where the
// corner may lie) at which at least min_share of the picture's opaque pixels
// match. Neighbouring hits of one showing are reported once.
std::vector<Point> find_picture(const Screenshot &shot, const Picture &picture, int left, int top, int w, int h,
                                double min_share = 0.97, int tolerance = 10);

}  // namespace e2e
