// The data archive: the directory is read once into a name index; members are
// read through one shared handle. The file comes from outside the program, so
// every length and position in its directory is checked against the directory
// and the file before it is used.
#include "game/resources/archive.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "game/base/error_log.h"
#include "game/base/text.h"
#include "game/resources/read_stream.h"

namespace {

constexpr int ARCHIVE_BUCKETS = 128;
// Bytes of one directory entry besides its name: length, offset, size.
constexpr long long ENTRY_FIXED_BYTES = 12;

// The program's one archive, which the member functions read from.
Archive *program_archive = nullptr;

const char *entry_key(const void *element) { return static_cast<const ArchiveEntry *>(element)->name; }

int key_compare(const char *a, const char *b) { return std::strcmp(a, b); }

void entry_free(void *element) {
  ArchiveEntry *entry = static_cast<ArchiveEntry *>(element);
  std::free(entry->name);
  std::free(entry);
}

// Opens the archive read-only when it is a regular file, so that a named pipe
// or a device in its place never blocks start-up. The handle and the file's
// size, or -1 after logging.
int open_regular(const char *path, long long *size) {
  int handle = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (handle < 0) {
    error_log_write("Could not open %s for reading\n", path);
    return -1;
  }
  struct stat info;
  if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(handle);
    error_log_write("%s is not a data archive: it is not a regular file\n", path);
    return -1;
  }
  *size = info.st_size;
  return handle;
}

// Reads the directory into the index: 1, or -1 when the file cannot be read
// or is not an archive at all. A directory that is damaged part-way keeps the
// entries before the damage and logs where it stopped.
int archive_read_directory(Archive *archive) {
  long long file_size = 0;
  int handle = open_regular(archive->path, &file_size);
  if (handle < 0) return -1;
  ReadStream *stream = read_stream_create(handle);
  if (!stream) {
    ::close(handle);
    return -1;
  }
  stream->owns_handle = true;
  if (file_size < 4) {
    error_log_write("%s is not a data archive: it is too short to hold a directory\n", archive->path);
    read_stream_free(stream);
    return -1;
  }

  hash_clear(archive->index);
  long long directory_size = read_stream_u32(stream);
  archive->data_start = unsigned(directory_size);
  // The size counts its own 4 bytes: less is no directory at all (a file of zeros).
  if (directory_size < 4) {
    error_log_write("%s is not a data archive: its directory size is %lld bytes\n", archive->path, directory_size);
    read_stream_free(stream);
    return -1;
  }
  if (directory_size > file_size) {
    error_log_write("Archive %s is damaged: its directory (%lld bytes) is larger than the file (%lld bytes)\n",
                    archive->path, directory_size, file_size);
    read_stream_free(stream);
    return -1;
  }

  int result = 1;
  char *name = nullptr;
  long long total = 4;
  int number = 0;
  while (total < directory_size) {
    long long room = directory_size - total;
    // The name length is bounded by what is left of the directory, and so by
    // the file, before anything is allocated for it.
    int name_length = room >= ENTRY_FIXED_BYTES ? int(read_stream_u32(stream)) : -1;
    if (name_length < 0 || name_length > room - ENTRY_FIXED_BYTES) {
      error_log_write("Archive %s is damaged: directory entry %i runs past the end of the directory; "
                      "the entries from there on are left out\n",
                      archive->path, number);
      break;
    }
    char *grown = static_cast<char *>(std::realloc(name, size_t(name_length) + 1));
    if (!grown) {
      error_log_out_of_memory();
      result = -1;
      break;
    }
    name = grown;
    std::memset(name, 0, size_t(name_length) + 1);
    read_stream_read(stream, name, name_length);
    text_shift(name, (unsigned char)(0x100 - NAME_SCRAMBLE));
    unsigned int offset = read_stream_u32(stream);
    unsigned int size = read_stream_u32(stream);
    total += ENTRY_FIXED_BYTES + name_length;
    number++;

    // Member sizes are handed out as int, and every byte must lie inside the file.
    if (size > unsigned(0x7fffffff) || directory_size + offset + size > file_size) {
      error_log_write("Archive %s is damaged: member %s (offset %u, %u bytes) lies outside the file "
                      "and is left out\n",
                      archive->path, name, offset, size);
      continue;
    }
    ArchiveEntry *entry = static_cast<ArchiveEntry *>(std::calloc(1, sizeof(ArchiveEntry)));
    if (!entry || text_copy(&entry->name, name) < 0) {
      std::free(entry);
      error_log_out_of_memory();
      result = -1;
      break;
    }
    entry->offset = offset;
    entry->size = size;
    if (hash_add(archive->index, entry) < 0) {
      entry_free(entry);
      result = -1;
      break;
    }
  }
  std::free(name);
  read_stream_free(stream);
  return result;
}

// Opens the shared handle on the first member request. Handle 0 means "not
// open", so a descriptor that lands on 0 (standard input closed) is moved up.
bool archive_open_handle(Archive *archive) {
  if (archive->handle > 0) return true;
  long long size = 0;
  int handle = open_regular(archive->path, &size);
  if (handle == 0) {
    int moved = fcntl(handle, F_DUPFD_CLOEXEC, 3);
    ::close(handle);
    handle = moved;
  }
  if (handle <= 0) return false;
  archive->handle = handle;
  return true;
}

}  // namespace

Archive *file_archive_create(const char *path) {
  Archive *archive = static_cast<Archive *>(std::calloc(1, sizeof(Archive)));
  if (!archive) {
    error_log_write("file_archive_create () - Out of memory\n");
    return nullptr;
  }
  archive->index = hash_create(ARCHIVE_BUCKETS, entry_key, hash_byte_sum, key_compare);
  if (!archive->index) {
    file_archive_free(archive);
    return nullptr;
  }
  if (text_copy(&archive->path, path) < 0) {
    error_log_out_of_memory();
    file_archive_free(archive);
    return nullptr;
  }
  hash_set_free_func(archive->index, entry_free);
  if (archive_read_directory(archive) < 0) {
    file_archive_free(archive);
    return nullptr;
  }
  program_archive = archive;
  return archive;
}

void file_archive_free(Archive *archive) {
  if (!archive) return;
  if (program_archive == archive) program_archive = nullptr;
  hash_free(archive->index);
  if (archive->handle > 0) ::close(archive->handle);
  std::free(archive->path);
  std::free(archive);
}

ArchiveEntry *file_archive_find(const Archive *archive, const char *name) {
  if (!archive) return nullptr;
  return static_cast<ArchiveEntry *>(hash_find(archive->index, name));
}

int file_archive_open_member(const char *name) {
  Archive *archive = program_archive;
  if (!archive || !archive_open_handle(archive)) return -1;
  ArchiveEntry *entry = file_archive_find(archive, name);
  if (!entry) return -1;
  if (::lseek(archive->handle, off_t(archive->data_start) + off_t(entry->offset), SEEK_SET) < 0) {
    std::perror("lseek ()");
    return -1;
  }
  archive->current = entry;
  return archive->handle;
}

const char *file_archive_path() { return program_archive ? program_archive->path : nullptr; }

int file_archive_member_size(const char *name) {
  ArchiveEntry *entry = file_archive_find(program_archive, name);
  return entry ? int(entry->size) : -1;
}

int file_archive_current_size() {
  if (!program_archive || !program_archive->current) return -1;
  return int(program_archive->current->size);
}

int archive_read_text(char **text, const char *name) {
  if (!text || !name) return -1;
  char *member = nullptr;
  if (text_format(&member, "%s/%s", "txt", name) < 0) return -1;
  int handle = file_archive_open_member(member);
  std::free(member);
  if (handle < 0) return -1;

  int size = file_archive_current_size();
  char *block = static_cast<char *>(std::realloc(*text, size_t(size) + 1));
  if (!block) {
    error_log_out_of_memory();
    return -1;
  }
  std::memset(block, 0, size_t(size) + 1);
  *text = block;
  int count = 0;
  while (count < size) {
    ssize_t got = ::read(handle, block + count, size_t(size - count));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    count += int(got);
  }
  return count < size ? -2 : count;
}
