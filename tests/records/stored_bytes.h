// Builders for the bytes of the game's stored files (big-endian integers and
// scrambled names), and a file size limit that makes a save fail part-way, as
// a full disk would.
#pragma once
#include <sys/resource.h>

#include <cstdint>
#include <string>

#include "game/base/text.h"

inline std::string stored_u32(uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

inline std::string stored_text(const std::string &text) {
  std::string out = stored_u32(uint32_t(text.size()));
  for (char c : text) out += char(static_cast<unsigned char>(c) + NAME_SCRAMBLE);
  return out;
}

// While alive, no file may grow beyond limit bytes (writes past it fail).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lower = old_;
    lower.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

 private:
  rlimit old_;
};
