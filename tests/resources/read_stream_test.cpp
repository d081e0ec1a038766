/*
 * Writes files whose bytes depend on their position and reads them back through a ReadStream,
 * comparing each piece with the same stretch of the expected contents. The requests are sized
 * around READ_STREAM_BUFFER_SIZE and the file's end, where a stream has to refill its buffer or
 * stop. A further test covers who closes the file handle: a stream does so just when owns_handle
 * is set, which open_stream does after creating it.
 */
#include "game/resources/read_stream.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/base/test_support.h"

namespace {

// Byte i of a test file is a function of i, so any misplaced byte shows.
std::string pattern(size_t size) {
  std::string bytes(size, '\0');
  // i * 7 alone would repeat every 256 bytes. The slow term i / 251 breaks that up: byte 0 is 0
  // but byte 256 is 1, so data shifted by a whole block is noticed.
  for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// A stream that owns its handle, as the archive and the stored files open them.
ReadStream *open_stream(const std::string &path) {
  int handle = ::open(path.c_str(), O_RDONLY);
  if (handle < 0) return nullptr;
  ReadStream *stream = read_stream_create(handle);
  if (stream) stream->owns_handle = true;
  return stream;
}

// contents_ belongs to the file made last, so expected() must not be used for an earlier one.
class ReadStreamTest : public testing::Test {
 protected:
  std::string make_file(size_t size) {
    std::string path = dir_.file("f" + std::to_string(size));
    contents_ = pattern(size);
    write_whole_file(path, contents_);
    return path;
  }
  std::string expected(size_t from, size_t n) const { return contents_.substr(from, n); }
  TempDir dir_;
  std::string contents_;
};

TEST_F(ReadStreamTest, FourBytesAcrossTheBufferEndComeFromBothFills) {
  ReadStream *stream = open_stream(make_file(READ_STREAM_BUFFER_SIZE + 100));
  ASSERT_NE(stream, nullptr);
  // Stopping two bytes before the buffer's end makes the next request take two bytes from this
  // fill and two from the following one.
  std::string head(READ_STREAM_BUFFER_SIZE - 2, '\0');
  EXPECT_EQ(read_stream_read(stream, &head[0], int(head.size())), READ_STREAM_OK);
  EXPECT_EQ(head, expected(0, head.size()));

  std::string crossing(4, '\0');
  EXPECT_EQ(read_stream_read(stream, &crossing[0], 4), READ_STREAM_OK);
  EXPECT_EQ(crossing, expected(READ_STREAM_BUFFER_SIZE - 2, 4));

  std::string tail(98, '\0');
  EXPECT_EQ(read_stream_read(stream, &tail[0], 98), READ_STREAM_END);  // ends exactly at the file's end
  EXPECT_EQ(tail, expected(READ_STREAM_BUFFER_SIZE + 2, 98));
  read_stream_free(stream);
}

TEST_F(ReadStreamTest, RequestsLongerThanTheBufferAreServedWhole) {
  const size_t size = 2 * READ_STREAM_BUFFER_SIZE + 5000;
  ReadStream *stream = open_stream(make_file(size));
  std::string first(10, '\0');
  read_stream_read(stream, &first[0], 10);
  // With 10 bytes already taken, this request starts inside a filled buffer and needs more than
  // two further buffers' worth. It leaves 10 bytes in the file, so the result is still
  // READ_STREAM_OK.
  std::string big(size - 20, '\0');
  EXPECT_EQ(read_stream_read(stream, &big[0], int(big.size())), READ_STREAM_OK);
  EXPECT_EQ(big, expected(10, big.size()));
  std::string last(10, '\0');
  read_stream_read(stream, &last[0], 10);
  EXPECT_EQ(last, expected(size - 10, 10));
  read_stream_free(stream);
}

TEST_F(ReadStreamTest, TheEndDeliversWhatIsLeftAndThenNothing) {
  ReadStream *stream = open_stream(make_file(6));
  unsigned char bytes[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(read_stream_read(stream, bytes, 4), READ_STREAM_OK);
  // The marker bytes are set again because the first read overwrote them. Of the six bytes two are
  // left, so the last two markers must survive.
  bytes[0] = bytes[1] = bytes[2] = bytes[3] = 0xEE;
  EXPECT_EQ(read_stream_read(stream, bytes, 4), READ_STREAM_END);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(bytes), 2), expected(4, 2));
  EXPECT_EQ(bytes[2], 0xEE);  // the missing bytes are not written
  EXPECT_EQ(bytes[3], 0xEE);
  EXPECT_TRUE(stream->at_end);
  EXPECT_EQ(read_stream_read(stream, bytes, 1), READ_STREAM_END);
  EXPECT_EQ(bytes[0], (unsigned char)contents_[4]);  // untouched after the end
  read_stream_free(stream);
}

TEST_F(ReadStreamTest, IntegersAreBigEndianAndMissingBytesReadAsZero) {
  std::string path = dir_.file("ints");
  // The length is given because the bytes contain zeros, which would otherwise end the string
  // early. The ninth byte stands alone and becomes the top byte of the third number.
  write_whole_file(path, std::string("\x12\x34\x56\x78\xFF\x00\x00\x01\xAB", 9));
  ReadStream *stream = open_stream(path);
  EXPECT_EQ(read_stream_u32(stream), 0x12345678u);
  EXPECT_EQ(read_stream_u32(stream), 0xFF000001u);
  EXPECT_EQ(read_stream_u32(stream), 0xAB000000u);
  EXPECT_EQ(read_stream_u32(stream), 0u);
  read_stream_free(stream);
}

TEST_F(ReadStreamTest, OnlyAStreamThatOpenedItsFileClosesIt) {
  std::string path = make_file(10);
  int handle = ::open(path.c_str(), O_RDONLY);
  ReadStream *borrowed = read_stream_create(handle);
  char bytes[16];
  EXPECT_EQ(read_stream_read(borrowed, bytes, 16), READ_STREAM_END);
  read_stream_free(borrowed);
  EXPECT_NE(fcntl(handle, F_GETFD), -1);  // still the caller's
  ::close(handle);

  ReadStream *owned = open_stream(path);
  // The number is copied before reading, since the stream closes its handle on reaching the end
  // and its own field may no longer hold it.
  int own_handle = owned->handle;
  EXPECT_EQ(read_stream_read(owned, bytes, 16), READ_STREAM_END);
  EXPECT_EQ(fcntl(own_handle, F_GETFD), -1);  // closed at the end of the file
  read_stream_free(owned);                    // and not closed twice
  read_stream_free(nullptr);
}

}  // namespace
