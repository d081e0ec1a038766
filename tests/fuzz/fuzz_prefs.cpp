// Reads arbitrary bytes as the preferences file; the name that comes out is
// typable, and what is written reads back to the same name and flag.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/records/prefs.h"

namespace {

std::string file_path(const char *name) {
  static const std::string folder = [] {
    // In memory where possible: every run writes a file or two.
    char in_memory[] = "/dev/shm/kalmio-fuzz-XXXXXX", on_disk[] = "/tmp/kalmio-fuzz-XXXXXX";
    const char *made = mkdtemp(in_memory);
    if (!made) made = mkdtemp(on_disk);
    return std::string(made ? made : "/tmp");
  }();
  return folder + "/" + name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string path = file_path("prefs");
  FILE *file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);

  char *first = nullptr;
  prefs_read_file(path.c_str(), &first);
  bool completed = prefs_completed();
  if (first)
    for (const char *c = first; *c; ++c)
      if (*c < 32 || *c > 126) std::abort();
  if (prefs_write_file(path.c_str(), first) != 1) std::abort();

  char *second = nullptr;
  prefs_read_file(path.c_str(), &second);
  if (std::strcmp(first ? first : "", second ? second : "") != 0 || prefs_completed() != completed) std::abort();
  std::free(first);
  std::free(second);
  return 0;
}
