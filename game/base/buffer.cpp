// ByteBuffer: grows to exactly the bytes it holds.
#include "game/base/buffer.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "game/base/error_log.h"

// Collects bytes in one heap block that grows with each append and is read back whole. The zeroed
// struct is a valid empty buffer, since the first append reallocates from a null pointer. A later
// append may move the block, so fetch the data pointer again afterwards.
ByteBuffer *buffer_create() {
  ByteBuffer *buffer = static_cast<ByteBuffer *>(std::calloc(1, sizeof(ByteBuffer)));
  if (!buffer) error_log_out_of_memory();
  return buffer;
}

void buffer_free(ByteBuffer *buffer) {
  if (!buffer) return;
  std::free(buffer->data);
  std::free(buffer);
}

int buffer_add(ByteBuffer *buffer, const void *bytes, int n) {
  if (!buffer || n < 0 || (n > 0 && !bytes)) return -1;
  // Tested by subtraction, as length + n could overflow: at length INT_MAX - 10, n = 10 fits and
  // 11 is refused.
  if (n > INT_MAX - buffer->length) {
    error_log_write("buffer_add (): out of memory\n");
    return -1;
  }
  int length = buffer->length + n;
  if (length > buffer->capacity) {
    void *data = std::realloc(buffer->data, size_t(length));
    if (!data) {
      error_log_write("buffer_add (): out of memory\n");
      return -1;
    }
    buffer->data = static_cast<unsigned char *>(data);
    buffer->capacity = length;
  }
  if (n > 0) std::memcpy(buffer->data + buffer->length, bytes, size_t(n));
  buffer->length = length;
  return length;
}

const unsigned char *buffer_data(const ByteBuffer *buffer, int *count) {
  if (!buffer || buffer->length == 0 || !buffer->data) return nullptr;
  if (count) *count = buffer->length;
  return buffer->data;
}
