// The preferences file, the bounded reader of stored files and the
// replace-whole save shared with the scores file.
#include "game/records/prefs.h"

#include <dirent.h>

#include <cctype>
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
#include "game/base/save_folder.h"
#include "game/base/text.h"
#include "game/resources/read_stream.h"

namespace {

bool completed_flag = false;
bool sound_off = false;
StoredFile prefs_file = {};  // the preferences as last read
char save_failure[256];      // why the last save failed; empty after one that worked
char folder_problem[256];    // why the data folder takes no saves; empty when it does

void remember_failure(const char *reason) { std::snprintf(save_failure, sizeof save_failure, "%s", reason); }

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

// Writes the bytes from the start of the file and flushes them to disk; none
// on success, else the name of the call that failed.
const char *write_synced(int handle, const void *bytes, int n) {
  // A file size limit would otherwise kill the game with SIGXFSZ instead of
  // failing the write; the old file must survive either way.
  struct sigaction ignore = {}, old_action = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old_action);
  const char *failed = write_all(handle, static_cast<const unsigned char *>(bytes), n) ? nullptr : "write";
  if (!failed && ::fsync(handle) != 0) failed = "fsync";
  sigaction(SIGXFSZ, &old_action, nullptr);
  return failed;
}

// Overwrites an existing regular file in place, for a folder where no
// temporary file can be made. Logs and returns false when that fails too.
bool write_in_place(const char *path, const void *bytes, int n) {
  int handle = ::open(path, O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (handle < 0) return false;
  struct stat info;
  const char *failed = ::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode) ? "open" : nullptr;
  if (!failed && ::ftruncate(handle, n) != 0) failed = "ftruncate";
  if (!failed) failed = write_synced(handle, bytes, n);
  if (::close(handle) != 0 && !failed) failed = "close";
  if (failed) {
    remember_failure(std::strerror(errno));
    error_log_errno(failed);
    error_log_write("Could not write file %s\n", path);
  }
  return !failed;
}

// Keeps a damaged file beside the new one as "<path>.damaged" (the latest
// damaged file only), by a second link, so the file itself is never missing.
void keep_damaged(const char *path) {
  char *kept = nullptr;
  if (text_format(&kept, "%s.damaged", path) < 0) return;
  ::unlink(kept);
  if (::link(path, kept) != 0) {
    error_log_errno("link");
    error_log_write("Could not keep the damaged file %s as %s\n", path, kept);
  } else {
    error_log_write("%s was damaged; it is kept as %s\n", path, kept);
  }
  std::free(kept);
}

// "prefs.XXXXXX" or "scores.XXXXXX": a save's temporary file (see mkstemp).
bool is_leftover_name(const char *name) {
  const char *rest = nullptr;
  if (std::strncmp(name, "prefs.", 6) == 0) rest = name + 6;
  if (std::strncmp(name, "scores.", 7) == 0) rest = name + 7;
  if (!rest || std::strlen(rest) != 6) return false;
  for (const char *c = rest; *c; ++c)
    if (!std::isalnum(static_cast<unsigned char>(*c))) return false;
  return true;
}

bool name_char_typable(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::strchr(" '*+,-./;=[\\]`", c) != nullptr && c != 0;
}

}  // namespace

int data_folder(char **text) { return text_copy(text, save_folder()) < 0 ? -1 : 1; }

const char *stored_save_failure() { return save_failure[0] ? save_failure : nullptr; }

int data_folder_check() {
  folder_problem[0] = 0;
  char *folder = nullptr, *scores = nullptr, *prefs = nullptr;
  int result = -1;
  if (data_folder(&folder) >= 0 && data_path(&scores, "scores") >= 0 && data_path(&prefs, "prefs") >= 0) {
    if (::access(folder, W_OK | X_OK) == 0) {
      result = 1;
    } else {
      int error = errno;
      // A folder that takes no new files still takes saves into its files when they are writable.
      if (::access(scores, W_OK) == 0 && ::access(prefs, W_OK) == 0) {
        result = 1;
      } else {
        std::snprintf(folder_problem, sizeof folder_problem, "%s", std::strerror(error));
        error_log_write("The data folder %s takes no saves: %s\n", folder, folder_problem);
      }
    }
  } else {
    std::snprintf(folder_problem, sizeof folder_problem, "%s", "out of memory");
  }
  std::free(folder);
  std::free(scores);
  std::free(prefs);
  return result;
}

const char *data_folder_problem() { return folder_problem[0] ? folder_problem : nullptr; }

void prefs_set_completed() { completed_flag = true; }
bool prefs_completed() { return completed_flag; }

void prefs_set_sound_off(bool off) { sound_off = off; }
bool prefs_sound_off() { return sound_off; }

StoredState stored_reader_open(StoredReader *reader, const char *path) {
  *reader = StoredReader{};
  reader->path = path ? path : "";
  // Without blocking: opening a named pipe for reading would wait for a writer.
  int handle = path ? ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
  if (handle < 0) {
    if (!path || errno == ENOENT || errno == ENOTDIR) return STORED_MISSING;
    error_log_errno("open");
    error_log_write("Could not read %s; it will not be saved over\n", path);
    return STORED_UNREADABLE;
  }
  struct stat info;
  if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(handle);
    return STORED_MISSING;
  }
  reader->stream = read_stream_create(handle);
  if (!reader->stream) {
    ::close(handle);
    error_log_write("Could not read %s; it will not be saved over\n", path);
    return STORED_UNREADABLE;
  }
  reader->stream->owns_handle = true;
  reader->remaining = info.st_size;
  return STORED_READ;
}

StoredState stored_reader_close(StoredReader *reader) {
  if (!reader || !reader->stream) return STORED_MISSING;
  StoredState state = reader->damaged || reader->remaining > 0 ? STORED_DAMAGED : STORED_READ;
  if (reader->stream->failed) {
    error_log_write("Could not read %s; it will not be saved over\n", reader->path);
    state = STORED_UNREADABLE;
  }
  if (reader->names_cut)
    error_log_write("Names longer than %d characters in %s were cut\n", NAME_MAX_CHARS, reader->path);
  read_stream_free(reader->stream);
  reader->stream = nullptr;
  reader->remaining = 0;
  return state;
}

bool stored_read_u32(StoredReader *reader, uint32_t *value) {
  unsigned char bytes[4] = {0, 0, 0, 0};
  *value = 0;
  if (reader->remaining < 4) {
    reader->remaining = 0;
    reader->damaged = true;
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
    reader->damaged = true;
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

bool stored_read_name(StoredReader *reader, char **name) {
  int32_t length;
  if (!stored_read_count(reader, &length) || !stored_read_text(reader, length, name)) return false;
  char *text = *name;
  if (!text) return true;
  int kept = 0;
  for (const char *in = text; *in; ++in) {
    if (!name_char_typable(static_cast<unsigned char>(*in))) continue;
    if (kept == NAME_MAX_CHARS) {
      reader->names_cut = true;
      break;
    }
    text[kept++] = *in;
  }
  text[kept] = 0;
  if (!kept) {
    std::free(text);
    *name = nullptr;
  }
  return true;
}

int file_replace(const char *path, const void *bytes, int n) {
  char *temporary = nullptr;
  if (text_format(&temporary, "%s.XXXXXX", path) < 0) return -1;
  int handle = ::mkostemp(temporary, O_CLOEXEC);
  if (handle < 0) {
    std::free(temporary);
    // A folder that refuses new files may still hold a file that can be written.
    int error = errno;
    if ((error == EACCES || error == EPERM) && write_in_place(path, bytes, n)) return 1;
    remember_failure(std::strerror(error));
    errno = error;
    error_log_errno("open");
    error_log_write("Could not open file %s for writing\n", path);
    return -1;
  }

  const char *failed = write_synced(handle, bytes, n);
  if (::close(handle) != 0 && !failed) failed = "close";
  if (!failed && std::rename(temporary, path) != 0) failed = "rename";

  if (failed) {
    remember_failure(std::strerror(errno));
    error_log_errno(failed);
    error_log_write("Could not write file %s\n", path);
    ::unlink(temporary);
  }
  std::free(temporary);
  return failed ? -1 : 1;
}

void stored_file_set(StoredFile *file, const char *path, StoredState state) {
  std::snprintf(file->path, sizeof file->path, "%s", path ? path : "");
  file->state = state;
}

int stored_file_save(StoredFile *file, const char *path, const void *bytes, int n) {
  bool last_read = std::strcmp(file->path, path) == 0;
  if (last_read && file->state == STORED_UNREADABLE) {
    remember_failure("the old file could not be read");
    return -1;
  }
  if (last_read && file->state == STORED_DAMAGED) keep_damaged(path);
  save_failure[0] = 0;
  int result = file_replace(path, bytes, n);
  if (last_read && result == 1) file->state = STORED_READ;
  return result;
}

void stored_remove_leftovers() {
  char *folder = nullptr;
  DIR *dir = data_folder(&folder) < 0 ? nullptr : ::opendir(folder);
  while (dir) {
    struct dirent *entry = ::readdir(dir);
    if (!entry) break;
    if (!is_leftover_name(entry->d_name)) continue;
    struct stat info;
    if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
    if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0)
      error_log_write("Removed %s/%s, left over from an interrupted save\n", folder, entry->d_name);
  }
  if (dir) ::closedir(dir);
  std::free(folder);
}

int prefs_read_file(const char *path, char **player_name) {
  if (player_name) *player_name = nullptr;
  StoredReader reader;
  StoredState state = stored_reader_open(&reader, path);
  stored_file_set(&prefs_file, path, state);
  if (state != STORED_READ) return -1;

  uint32_t marker, flag = 0, muted = 0;
  char *name = nullptr;
  stored_read_u32(&reader, &marker);  // the format marker is not checked
  // A length that does not fit in the file leaves no name and, as the file
  // cannot be trusted after it, no completed flag either. The sound field came
  // later: files written before it end after the flag and mean sound on.
  if (stored_read_name(&reader, &name) && stored_read_u32(&reader, &flag) && reader.remaining > 0)
    stored_read_u32(&reader, &muted);
  stored_file_set(&prefs_file, path, stored_reader_close(&reader));

  completed_flag = flag != 0;
  sound_off = muted != 0;
  if (name && player_name)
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
  append_u32(buffer, sound_off ? 1 : 0, &ok);

  int result = -1;
  int count = 0;
  const unsigned char *bytes = buffer_data(buffer, &count);
  if (ok) result = stored_file_save(&prefs_file, path, bytes, count);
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
