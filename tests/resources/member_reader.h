// Reads one member of the program's archive whole, the way the game's
// loaders do: through the shared handle, after opening it by name.
#pragma once
#include <unistd.h>

#include <string>

#include "game/resources/archive.h"

// The member's bytes, "<missing>" when it cannot be opened, "<short>" when the
// file ends before the member's size.
inline std::string read_member(const std::string &name) {
  int handle = file_archive_open_member(name.c_str());
  if (handle < 0) return "<missing>";
  std::string bytes(size_t(file_archive_current_size()), '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = ::read(handle, &bytes[got], bytes.size() - got);
    if (n <= 0) return "<short>";
    got += size_t(n);
  }
  return bytes;
}
