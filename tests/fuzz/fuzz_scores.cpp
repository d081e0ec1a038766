// Loads arbitrary bytes as the scores file. Whatever is read must save and
// read back to the same bytes, and nothing may allocate more than the file holds.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/base/buffer.h"
#include "game/puzzle/puzzle_table.h"
#include "game/records/scores.h"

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

void write_file(const std::string &path, const void *data, size_t size) {
  FILE *file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);
}

std::string encode() {
  ByteBuffer *buffer = buffer_create();
  if (scores_encode(buffer) != 1) std::abort();
  int count = 0;
  const unsigned char *bytes = buffer_data(buffer, &count);
  std::string out(reinterpret_cast<const char *>(bytes), size_t(count));
  buffer_free(buffer);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string path = file_path("scores");
  write_file(path, data, size);
  scores_init(puzzle_time_limit);
  scores_load_file(path.c_str());
  scores_record(int(size % 11), "Fuzz", int(size));
  std::string first = encode();
  scores_free();

  write_file(path, first.data(), first.size());
  scores_init(puzzle_time_limit);
  scores_load_file(path.c_str());
  if (encode() != first) std::abort();
  scores_free();
  return 0;
}
