// ByteBuffer: bytes collected in memory so that a file can be written in one piece.
// Single-threaded; the caller owns the buffer and frees it with buffer_free.
#pragma once
#include <cstddef>

struct ByteBuffer {
  unsigned char *data;  // none while empty
  int length;           // bytes held
  int capacity;         // bytes allocated; grows to exactly the length needed
};

// A new empty buffer, or none (after logging) when memory runs out.
ByteBuffer *buffer_create();
// Releases the bytes and the buffer; none is allowed.
void buffer_free(ByteBuffer *buffer);
// Appends n bytes; returns the new length, or -1 (buffer unchanged) when memory runs out.
int buffer_add(ByteBuffer *buffer, const void *bytes, int n);
// The bytes and their count, or none (count untouched) when the buffer is empty.
const unsigned char *buffer_data(const ByteBuffer *buffer, int *count);
