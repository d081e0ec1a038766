// ReadStream: hands out bytes from a 200 KiB buffer refilled by one read() at a time.
#include "game/resources/read_stream.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "game/base/error_log.h"

namespace {

// One read of up to a buffer's worth; 0 at the end of the file or on an error.
int stream_refill(ReadStream *stream) {
  ssize_t got;
  do {
    got = ::read(stream->handle, stream->buffer, READ_STREAM_BUFFER_SIZE);
  } while (got < 0 && errno == EINTR);
  if (got < 0) stream->failed = true;
  stream->fill = got > 0 ? int(got) : 0;
  stream->position = 0;
  return stream->fill;
}

void stream_close(ReadStream *stream) {
  if (stream->owns_handle && stream->handle >= 0) {
    ::close(stream->handle);
    stream->handle = -1;
  }
}

int stream_end(ReadStream *stream) {
  stream->at_end = true;
  stream_close(stream);
  return READ_STREAM_END;
}

}  // namespace

ReadStream *read_stream_create(int handle) {
  ReadStream *stream = static_cast<ReadStream *>(std::calloc(1, sizeof(ReadStream)));
  unsigned char *buffer = stream ? static_cast<unsigned char *>(std::malloc(READ_STREAM_BUFFER_SIZE)) : nullptr;
  if (!buffer) {
    std::free(stream);
    error_log_out_of_memory();
    return nullptr;
  }
  stream->handle = handle;
  stream->buffer = buffer;
  return stream;
}

int read_stream_read(ReadStream *stream, void *destination, int n) {
  if (!stream || stream->at_end) return READ_STREAM_END;
  if (n <= 0) return READ_STREAM_OK;
  unsigned char *out = static_cast<unsigned char *>(destination);
  int left = stream->fill - stream->position;
  if (n < left) {
    std::memcpy(out, stream->buffer + stream->position, size_t(n));
    stream->position += n;
    return READ_STREAM_OK;
  }
  // The request reaches the end of the buffered bytes (even exactly): hand out
  // what is left, then refill. At the end of the file that reports the end
  // although every requested byte may have been delivered.
  std::memcpy(out, stream->buffer + stream->position, size_t(left));
  int copied = left;
  stream->position = stream->fill;
  do {
    if (stream_refill(stream) == 0) return stream_end(stream);
    // Requests longer than the buffer take several refills.
    int take = n - copied < stream->fill ? n - copied : stream->fill;
    std::memcpy(out + copied, stream->buffer, size_t(take));
    stream->position = take;
    copied += take;
  } while (copied < n);
  return READ_STREAM_OK;
}

void read_stream_free(ReadStream *stream) {
  if (!stream) return;
  stream_close(stream);
  std::free(stream->buffer);
  std::free(stream);
}

unsigned int read_stream_u32(ReadStream *stream) {
  unsigned char bytes[4] = {0, 0, 0, 0};
  read_stream_read(stream, bytes, 4);
  return (unsigned(bytes[0]) << 24) | (unsigned(bytes[1]) << 16) | (unsigned(bytes[2]) << 8) | unsigned(bytes[3]);
}
