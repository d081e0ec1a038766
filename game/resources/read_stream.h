// ReadStream: a 200 KiB buffered reader over a file handle, used for the
// archive's directory and for the preferences and scores files. Main thread only.
#pragma once

constexpr int READ_STREAM_BUFFER_SIZE = 204800;

enum {
  READ_STREAM_END = 1,  // the end of the file was reached (bytes may still have been delivered)
  READ_STREAM_OK = 2,
};

struct ReadStream {
  int handle;
  unsigned char *buffer;
  int fill;
  int position;
  bool at_end;
  bool failed;  // a read() failed: the end came early
  bool owns_handle;
};

// A stream over a handle the caller keeps; none when memory runs out.
ReadStream *read_stream_create(int handle);
// Copies the next n bytes: READ_STREAM_OK, or READ_STREAM_END once the file is exhausted.
int read_stream_read(ReadStream *stream, void *destination, int n);
void read_stream_free(ReadStream *stream);
// Reads a 32-bit big-endian integer (the files' one integer format).
unsigned int read_stream_u32(ReadStream *stream);
