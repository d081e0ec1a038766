// Archive pictures for end-to-end tests.
#include "tests/e2e/archive_pictures.h"

#include <cstdlib>
#include <fstream>

#include "game/base/text.h"
#include "game/images/xpm.h"

namespace e2e {

namespace {

// Each char passes through uint8_t first, because a negative char would be sign-extended and
// overwrite the higher bytes. The caller must make sure that four bytes exist at the position.
uint32_t be32(const std::string &bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
         uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

void put_be32(std::string &out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char(v >> shift);
}

// The tolerance applies to each channel separately, not to the sum of the differences.
bool close_to(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

constexpr Rgb COLOUR_KEY = {0xEA, 0x00, 0x8A};

}  // namespace

bool Picture::same_as(const Picture &other) const {
  if (width != other.width || height != other.height || opaque != other.opaque) return false;
  // Colours under transparent pixels are ignored; the masks were already compared above.
  for (size_t i = 0; i < pixels.size(); ++i)
    if (opaque[i] && !close_to(pixels[i], other.pixels[i], 0)) return false;
  return true;
}

// The file starts with the big-endian offset of the data. Directory entries follow: name length,
// shifted name, offset relative to the data, and size, which is 12 bytes plus the name. ok_ is set
// only after the whole directory has passed the bounds checks, though entries read before a
// failure stay in the list.
ArchiveFile::ArchiveFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (bytes_.size() < 4) return;
  data_start_ = be32(bytes_, 0);
  if (data_start_ > bytes_.size()) return;
  size_t at = 4;
  while (at + 4 <= data_start_) {
    size_t length = be32(bytes_, at);
    // The name and the two numbers after it must end inside the directory before they are read.
    if (at + 4 + length + 8 > data_start_) return;
    Entry entry;
    for (size_t i = 0; i < length; ++i) entry.name += char(uint8_t(bytes_[at + 4 + i]) - NAME_SCRAMBLE);
    entry.offset = be32(bytes_, at + 4 + length);
    entry.size = be32(bytes_, at + 8 + length);
    if (data_start_ + entry.offset + entry.size > bytes_.size()) return;
    entries_.push_back(entry);
    at += 12 + length;
  }
  ok_ = true;
}

bool ArchiveFile::has(const std::string &name) const {
  for (const Entry &entry : entries_)
    if (entry.name == name) return true;
  return false;
}

std::string ArchiveFile::member(const std::string &name) const {
  for (const Entry &entry : entries_)
    if (entry.name == name) return bytes_.substr(data_start_ + entry.offset, entry.size);
  return "";
}

Picture ArchiveFile::picture(const std::string &name) const {
  Picture picture;
  std::string text = member("xpm/" + name);
  if (text.empty()) return picture;
  XpmData *xpm = xpm_parse_text(text.data(), text.size());
  if (!xpm) return picture;
  picture.width = xpm->width;
  picture.height = xpm->height;
  int cpp = xpm->chars_per_pixel;
  for (int i = 0; i < xpm->width * xpm->height; ++i) {
    PaletteNode *node = palette_find(xpm->palette, xpm->symbols + i * cpp, cpp);
    // A symbol missing from the palette becomes black and counts as opaque.
    Rgb colour = node ? Rgb{node->r, node->g, node->b} : Rgb{0, 0, 0};
    picture.pixels.push_back(colour);
    picture.opaque.push_back(!close_to(colour, COLOUR_KEY, 0));
  }
  // The pixels have been copied into the picture, so the parsed XPM can be released.
  xpm_free(xpm);
  return picture;
}

// Leaving a member out moves the data behind it, so offsets are rebuilt instead of copied. An
// unknown name gives a copy with all entries.
bool ArchiveFile::write_without(const std::string &path, const std::string &left_out) const {
  std::string directory, data;
  // The size must be known before the entries are written, because it is the first field. It
  // counts itself: one entry with a 10-letter name gives 4 + 22 = 26.
  uint32_t directory_size = 4;
  for (const Entry &entry : entries_)
    if (entry.name != left_out) directory_size += 12 + uint32_t(entry.name.size());
  put_be32(directory, directory_size);
  for (const Entry &entry : entries_) {
    if (entry.name == left_out) continue;
    put_be32(directory, uint32_t(entry.name.size()));
    for (char c : entry.name) directory += char(uint8_t(c) + NAME_SCRAMBLE);
    // The offset is the length of the data so far, so it has to be taken before this member is
    // appended.
    put_be32(directory, uint32_t(data.size()));
    put_be32(directory, uint32_t(entry.size));
    data += bytes_.substr(data_start_ + entry.offset, entry.size);
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << directory << data;
  // Flushing first makes a late write error show in the result.
  return bool(out.flush());
}

double match_share(const Screenshot &shot, const Picture &picture, int x, int y, int tolerance) {
  return match_share_rows(shot, picture, x, y, 0, picture.height, tolerance);
}

double match_share_rows(const Screenshot &shot, const Picture &picture, int x, int y, int first_row, int rows,
                        int tolerance) {
  // The whole picture must fit on the screenshot, even when only some rows are compared.
  if (x < 0 || y < 0 || x + picture.width > shot.width || y + picture.height > shot.height) return 0;
  int opaque = 0, matching = 0;
  for (int py = first_row; py < first_row + rows && py < picture.height; ++py)
    for (int px = 0; px < picture.width; ++px) {
      size_t i = size_t(py * picture.width + px);
      if (!picture.opaque[i]) continue;
      ++opaque;
      if (close_to(shot.at(x + px, y + py), picture.pixels[i], tolerance)) ++matching;
    }
  return opaque ? double(matching) / opaque : 0;
}

std::vector<Point> find_picture(const Screenshot &shot, const Picture &picture, int left, int top, int w, int h,
                                double min_share, int tolerance) {
  std::vector<Point> hits;
  std::vector<size_t> order;  // opaque pixel indices
  for (size_t i = 0; i < picture.opaque.size(); ++i)
    if (picture.opaque[i]) order.push_back(i);
  if (order.empty()) return hits;
  // With 200 opaque pixels and a share of 0.97, 6 misses are allowed. A position is dropped at the
  // seventh, which keeps the search over many corners quick.
  size_t allowed_misses = size_t(double(order.size()) * (1 - min_share));
  for (int y = top; y < top + h; ++y)
    for (int x = left; x < left + w; ++x) {
      if (x < 0 || y < 0 || x + picture.width > shot.width || y + picture.height > shot.height) continue;
      size_t misses = 0;
      for (size_t i : order) {
        int px = int(i) % picture.width, py = int(i) / picture.width;
        if (!close_to(shot.at(x + px, y + py), picture.pixels[i], tolerance) && ++misses > allowed_misses) break;
      }
      if (misses > allowed_misses) continue;
      bool known = false;
      // The first hit in scan order is kept, not the best one. After (10, 10), a match at (12, 11)
      // is dropped as the same showing, while (13, 10) is reported as new.
      for (const Point &hit : hits)
        if (std::abs(hit.x - x) <= 2 && std::abs(hit.y - y) <= 2) known = true;
      if (!known) hits.push_back({x, y});
    }
  return hits;
}

}  // namespace e2e
