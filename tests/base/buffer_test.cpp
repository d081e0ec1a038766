/*
 * Checks that a ByteBuffer grows to the exact number of bytes it holds and that refused calls
 * leave it unchanged.
 */
#include "game/base/buffer.h"

#include <gtest/gtest.h>

#include <string>

TEST(Buffer, GrowsToExactlyTheBytesAdded) {
  ByteBuffer *buffer = buffer_create();
  // No length can be -7, so any write to count would show.
  int count = -7;
  EXPECT_EQ(buffer_data(buffer, &count), nullptr);
  EXPECT_EQ(count, -7);  // left alone when empty

  EXPECT_EQ(buffer_add(buffer, "abc", 3), 3);
  EXPECT_EQ(buffer->capacity, 3);
  EXPECT_EQ(buffer_add(buffer, "", 0), 3);
  EXPECT_EQ(buffer_add(buffer, "defgh", 5), 8);
  EXPECT_EQ(buffer->capacity, 8);

  const unsigned char *data = buffer_data(buffer, &count);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(data), size_t(count)), "abcdefgh");
  buffer_free(buffer);
  buffer_free(nullptr);
}

TEST(Buffer, RefusesBadArgumentsWithoutChange) {
  ByteBuffer *buffer = buffer_create();
  buffer_add(buffer, "xy", 2);
  // A successful add returns the new total length, so -1 cannot be confused with one.
  EXPECT_EQ(buffer_add(buffer, "z", -1), -1);
  EXPECT_EQ(buffer_add(buffer, nullptr, 4), -1);
  EXPECT_EQ(buffer_add(nullptr, "z", 1), -1);
  EXPECT_EQ(buffer->length, 2);
  buffer_free(buffer);
}
