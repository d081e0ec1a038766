/*
 * Decodes an XPM picture from a data archive and measures how much of it a screenshot shows. The
 * member's text is fetched through the game's own archive code, cut down to its quoted strings,
 * and read as a header, a colour table and pixel rows. A picture that cannot be decoded keeps
 * width 0, which makes ok() false and the share 0.
 */
#include "tests/e2e/archive_picture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "game/resources/archive.h"

namespace e2e {
namespace {

std::string member_bytes(const std::string &archive_path, const std::string &member) {
  Archive *archive = file_archive_create(archive_path.c_str());
  if (!archive) return "";
  std::string bytes;
  int handle = file_archive_open_member(member.c_str());
  if (handle >= 0) {
    bytes.resize(size_t(file_archive_current_size()));
    size_t got = 0;
    while (got < bytes.size()) {
      // read may return fewer bytes than asked, so the loop continues until the member is
      // complete, the data ends or an error occurs. The string is then cut to what arrived.
      ssize_t n = ::read(handle, &bytes[got], bytes.size() - got);
      if (n <= 0) break;
      got += size_t(n);
    }
    bytes.resize(got);
  }
  file_archive_free(archive);
  return bytes;
}

// The quoted strings of an XPM file, in order.
std::vector<std::string> quoted_lines(const std::string &xpm) {
  std::vector<std::string> lines;
  size_t at = 0;
  while ((at = xpm.find('"', at)) != std::string::npos) {
    size_t end = xpm.find('"', at + 1);
    if (end == std::string::npos) break;
    lines.push_back(xpm.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  return lines;
}

}  // namespace

Picture archive_picture(const std::string &archive_path, const std::string &member) {
  std::vector<std::string> lines = quoted_lines(member_bytes(archive_path, member));
  Picture picture;
  if (lines.empty()) return picture;
  int w = 0, h = 0, colours = 0, chars = 0;
  std::istringstream(lines[0]) >> w >> h >> colours >> chars;
  // A header "2 2 3 1" needs 1 + 3 + 2 = 6 strings. This check keeps the indexing of lines below
  // in range.
  if (w <= 0 || h <= 0 || colours <= 0 || chars <= 0 || lines.size() < size_t(1 + colours + h)) return picture;
  // Each colour line is "<symbol> c #RRGGBB"; the key colour is transparent.
  std::map<std::string, unsigned> table;
  for (int i = 1; i <= colours; i++) {
    const std::string &line = lines[size_t(i)];
    // The search starts after the symbol, since '#' can itself be a symbol character. A colour
    // without a hex value makes the whole picture fail.
    size_t hash = line.find('#', size_t(chars));
    if (hash == std::string::npos) return picture;
    table[line.substr(0, size_t(chars))] = unsigned(std::strtoul(line.c_str() + hash + 1, nullptr, 16));
  }
  picture.rgb.resize(size_t(w) * h);
  picture.opaque.resize(size_t(w) * h);
  for (int y = 0; y < h; y++) {
    const std::string &row = lines[size_t(1 + colours + y)];
    // The vectors are already sized here, so a fresh Picture is returned to keep a failed result
    // empty.
    if (row.size() < size_t(w) * chars) return Picture{};
    for (int x = 0; x < w; x++) {
      auto found = table.find(row.substr(size_t(x) * chars, size_t(chars)));
      if (found == table.end()) return Picture{};
      unsigned c = found->second;
      size_t i = size_t(y) * w + x;
      picture.opaque[i] = c != 0xEA008A;
      picture.rgb[i] = {int(c >> 16), int((c >> 8) & 0xff), int(c & 0xff)};
    }
  }
  picture.width = w;
  picture.height = h;
  return picture;
}

double shown_share(const Screenshot &shot, const Picture &picture, int left, int top, int tolerance) {
  if (!shot.ok() || !picture.ok()) return 0;
  int opaque = 0, shown = 0;
  for (int y = 0; y < picture.height; y++)
    for (int x = 0; x < picture.width; x++) {
      size_t i = size_t(y) * picture.width + x;
      if (!picture.opaque[i]) continue;
      opaque++;
      // near counts as 0 or 1, so 40 matches among 50 opaque pixels give 0.8. A fully transparent
      // picture gives 0.
      shown += shot.near(left + x, top + y, picture.rgb[i], tolerance);
    }
  return opaque ? double(shown) / opaque : 0;
}

}  // namespace e2e
