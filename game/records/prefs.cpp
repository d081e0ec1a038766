// The preferences file, the bounded reader of stored files and the
// replace-whole save shared with the scores file.
#include "game/records/prefs.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "game/base/buffer.h"
#include "game/base/error_log.h"
#include "game/base/text.h"
#include "game/resources/read_stream.h"

namespace {

bool completed_flag = false;

void append_u32(ByteBuffer *buffer, uint32_t value, bool *ok) {
  unsigned char bytes[4] = {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                            static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
  if (buffer_add(buffer, bytes, 4) < 0) *ok = false;
}

// The path "<data folder>/<name>" into a growable string; -1 when memory runs out.
int data_path(char **path, const char *name) {
  char *folder = nullptr;
  int result = data_folder(&folder) < 0 ? -1 : text_format(path, "%s/%s", folder, name);
  std::free(folder);
  return result;
}

bool write_all(int handle, const unsigned char *bytes, int n) {
  while (n > 0) {
    ssize_t done = ::write(handle, bytes, size_t(n));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes += done;
    n -= int(done);
  }
  return true;
}

bool name_char_typable(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::strchr(" '*+,-./;=[\\]`", c) != nullptr && c != 0;
}

}  // namespace

int data_folder(char **text) { return text_copy(text, "../data") < 0 ? -1 : 1; }

void prefs_set_completed() { completed_flag = true; }
bool prefs_completed() { return completed_flag; }

int stored_reader_open(StoredReader *reader, const char *path) {
  reader->stream = nullptr;
  reader->remaining = 0;
  int handle = path ? ::open(path, O_RDONLY | O_CLOEXEC) : -1;
  if (handle < 0) return -1;
  struct stat info;
  if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(handle);
    return -1;
  }
  reader->stream = read_stream_create(handle);
  if (!reader->stream) {
    ::close(handle);
    return -1;
  }
  reader->stream->owns_handle = true;
  reader->remaining = info.st_size;
  return 1;
}

void stored_reader_close(StoredReader *reader) {
  if (!reader) return;
  read_stream_free(reader->stream);
  reader->stream = nullptr;
  reader->remaining = 0;
}

bool stored_read_u32(StoredReader *reader, uint32_t *value) {
  unsigned char bytes[4] = {0, 0, 0, 0};
  *value = 0;
  if (reader->remaining < 4) {
    reader->remaining = 0;
    return false;
  }
  read_stream_read(reader->stream, bytes, 4);  // a file that shrank meanwhile reads as zeros
  reader->remaining -= 4;
  *value = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
  return true;
}

bool stored_read_count(StoredReader *reader, int32_t *count) {
  uint32_t value;
  bool ok = stored_read_u32(reader, &value);
  *count = (value & 0x80000000u) ? 0 : int32_t(value);
  return ok;
}

bool stored_read_text(StoredReader *reader, int32_t length, char **text) {
  *text = nullptr;
  if (length <= 0) return length == 0;
  if (length > reader->remaining) {
    reader->remaining = 0;
    return false;
  }
  char *bytes = static_cast<char *>(std::calloc(size_t(length) + 1, 1));
  if (!bytes) {
    error_log_out_of_memory();
    return false;
  }
  read_stream_read(reader->stream, bytes, length);
  reader->remaining -= length;
  // Byte by byte rather than text_shift: a stored byte may unscramble past a 0.
  for (int32_t i = 0; i < length; ++i) bytes[i] = char(static_cast<unsigned char>(bytes[i]) - NAME_SCRAMBLE);
  *text = bytes;
  return true;
}

void stored_name_clean(char *name) {
  if (!name) return;
  char *out = name;
  for (const char *in = name; *in; ++in)
    if (name_char_typable(static_cast<unsigned char>(*in))) *out++ = *in;
  *out = 0;
}

int file_replace(const char *path, const void *bytes, int n) {
  char *temporary = nullptr;
  if (text_format(&temporary, "%s.XXXXXX", path) < 0) return -1;
  int handle = ::mkstemp(temporary);
  if (handle < 0) {
    error_log_errno("open");
    error_log_write("Could not open file %s for writing\n", path);
    std::free(temporary);
    return -1;
  }

  // A file size limit would otherwise kill the game with SIGXFSZ instead of
  // failing the write; the old file must survive either way.
  struct sigaction ignore = {}, old_action = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old_action);
  bool written = write_all(handle, static_cast<const unsigned char *>(bytes), n);
  const char *failed = written ? nullptr : "write";
  if (written && ::fsync(handle) != 0) failed = "fsync";
  sigaction(SIGXFSZ, &old_action, nullptr);
  if (::close(handle) != 0 && !failed) failed = "close";
  if (!failed && std::rename(temporary, path) != 0) failed = "rename";

  if (failed) {
    error_log_errno(failed);
    error_log_write("Could not write file %s\n", path);
    ::unlink(temporary);
  }
  std::free(temporary);
  return failed ? -1 : 1;
}

int prefs_read_file(const char *path, char **player_name) {
  if (player_name) *player_name = nullptr;
  StoredReader reader;
  if (stored_reader_open(&reader, path) < 0) return -1;

  uint32_t marker, flag = 0;
  int32_t length = 0;
  char *name = nullptr;
  stored_read_u32(&reader, &marker);  // the format marker is not checked
  stored_read_count(&reader, &length);
  // A length that does not fit in the file leaves no name and, as the file
  // cannot be trusted after it, no completed flag either.
  bool fits = stored_read_text(&reader, length, &name);
  if (fits) stored_read_u32(&reader, &flag);
  stored_reader_close(&reader);

  stored_name_clean(name);
  completed_flag = flag != 0;
  if (name && name[0] && player_name)
    *player_name = name;
  else
    std::free(name);
  return 1;
}

int prefs_write_file(const char *path, const char *player_name) {
  const char *name = player_name ? player_name : "";
  ByteBuffer *buffer = buffer_create();
  if (!buffer) return -1;
  char *scrambled = nullptr;
  int length = text_copy(&scrambled, name) < 0 ? 0 : int(std::strlen(scrambled));
  text_shift(scrambled, NAME_SCRAMBLE);

  bool ok = true;
  append_u32(buffer, 1, &ok);
  append_u32(buffer, uint32_t(length), &ok);
  if (length > 0 && buffer_add(buffer, scrambled, length) < 0) ok = false;
  append_u32(buffer, completed_flag ? 1 : 0, &ok);

  int result = -1;
  int count = 0;
  const unsigned char *bytes = buffer_data(buffer, &count);
  if (ok) result = file_replace(path, bytes, count);
  std::free(scrambled);
  buffer_free(buffer);
  return result;
}

int prefs_read(char **player_name) {
  if (player_name) *player_name = nullptr;
  char *path = nullptr;
  int result = data_path(&path, "prefs") < 0 ? -1 : prefs_read_file(path, player_name);
  std::free(path);
  return result;
}

int prefs_write(const char *player_name) {
  char *path = nullptr;
  int result = data_path(&path, "prefs") < 0 ? -1 : prefs_write_file(path, player_name);
  std::free(path);
  return result;
}
