// The archive directory reader on arbitrary files: it must refuse them or read
// them up to the damage, never crash, read out of bounds or allocate without
// bound; every member it accepts must then read back inside the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "game/resources/archive.h"

namespace {

char scratch_path[] = "/tmp/fuzz-archive-XXXXXX";

void remove_scratch() { unlink(scratch_path); }

// One scratch file per fuzzing process, rewritten for every input.
std::string archive_path() {
  int handle = mkstemp(scratch_path);
  if (handle >= 0) {
    close(handle);
    std::atexit(remove_scratch);
  }
  return scratch_path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string path = archive_path();
  FILE *file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);

  Archive *archive = file_archive_create(path.c_str());
  if (!archive) return 0;
  for (int b = 0; b < archive->index->bucket_count; ++b) {
    int it = list_first();
    while (void *element = list_next(archive->index->buckets[b], &it)) {
      const ArchiveEntry *entry = static_cast<const ArchiveEntry *>(element);
      if (uint64_t(archive->data_start) + entry->offset + entry->size > size) std::abort();
      // Equal names (also names cut short by a byte that unscrambles to 0)
      // open the first of them.
      const ArchiveEntry *first = file_archive_find(archive, entry->name);
      int handle = file_archive_open_member(entry->name);
      if (!first || handle < 0 || file_archive_current_size() != int(first->size)) std::abort();
      char bytes[64];
      ssize_t got = read(handle, bytes, sizeof bytes);
      if (got < 0 || (size_t(got) < sizeof bytes && size_t(got) < first->size)) std::abort();
    }
  }
  char *text = nullptr;
  archive_read_text(&text, "a");
  std::free(text);
  file_archive_free(archive);
  return 0;
}
