/*
 * Checks the small text helpers and the random range. text_format and text_copy take the address
 * of a heap string and replace what it points to, so each test starts from null or an earlier text
 * and frees the last one itself. Their results count differently: text_format returns the length
 * without the terminator, text_copy with it.
 */
#include "game/base/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/base/test_support.h"

namespace {

TEST(TextFormat, GrowsAcrossTheStepsAndStopsAtTwoMebibytes) {
  struct Case {
    int length;  // of the text to format
    bool fits;
  };
  // The lengths sit on both sides of 2048, 4096 and 2097152. With its terminator a text of 2097151
  // characters fills exactly 2 MiB, so one character more must fail.
  const Case cases[] = {
      {0, true},          {2047, true},       {2048, true},         {4000, true},
      {4095, true},       {4096, true},       {2097151, true},      {2097152, false},
      {3000000, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.length);
    LogCapture log;
    std::string body(size_t(c.length), 'x');
    char *text = nullptr;
    // An earlier text is in place so that the failing cases show it is given up too, leaving a
    // null pointer.
    text_copy(&text, "old");
    int result = text_format(&text, "%s", body.c_str());
    if (c.fits) {
      EXPECT_EQ(result, c.length);
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(std::strlen(text), size_t(c.length));
      EXPECT_EQ(log.text(), "");
    } else {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(text, nullptr);  // freed, never half-filled
      EXPECT_NE(log.text(), "");
    }
    std::free(text);
  }
}

TEST(TextFormat, FormatsArgumentsAndMayReadTheStringItReplaces) {
  char *text = nullptr;
  // %.2d pads 7 to "07", so the length is 3 + 1 + 4 + 2 = 10.
  EXPECT_EQ(text_format(&text, "%s/%s%.2d", "xpm", "card", 7), 10);
  EXPECT_STREQ(text, "xpm/card07");
  // The old text as an argument: the new text is built before the old is freed.
  EXPECT_EQ(text_format(&text, "%s-%s", text, text), 21);
  EXPECT_STREQ(text, "xpm/card07-xpm/card07");
  std::free(text);
}

TEST(TextCopy, CopiesOrEmptiesAndCountsTheTerminator) {
  char *text = nullptr;
  EXPECT_EQ(text_copy(&text, nullptr), 1);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(text_copy(&text, "Kalmio"), 7);
  EXPECT_STREQ(text, "Kalmio");
  EXPECT_EQ(text_copy(&text, text + 3), 4);  // a source inside the old text
  EXPECT_STREQ(text, "mio");
  std::free(text);
}

TEST(SmallUtilities, HexByteReadsTwoDigitsAndCountsOthersAsZero) {
  struct Case {
    const char *text;
    int value;
  };
  // The first digit is the high half: "G5" is 0 * 16 + 5, and "7" is 7 * 16 + 0 because the
  // terminator counts as a zero digit.
  const Case cases[] = {{"EA", 234}, {"8a", 138}, {"ff", 255}, {"00", 0}, {"G5", 5},
                        {"7", 0x70}, {"", 0},     {"5G", 0x50}, {"a0ff", 0xA0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(hex_byte(c.text), c.value);
  }
  EXPECT_EQ(hex_byte(nullptr), 0);
}

TEST(SmallUtilities, CharUpperChangesOnlyAsciiLetters) {
  EXPECT_EQ(char_upper('a'), 'A');
  EXPECT_EQ(char_upper('z'), 'Z');
  // The four signs are the direct neighbours of A to Z and a to z, where a wrong range check would
  // show.
  for (int c : {int('A'), int('0'), int('@'), int('['), int('`'), int('{'), 0, 200}) EXPECT_EQ(char_upper(c), c);
}

TEST(SmallUtilities, TextShiftRoundTripsAndStopsAtTheTerminator) {
  char text[] = "Anna B. ~8";
  text_shift(text, NAME_SCRAMBLE);
  EXPECT_STRNE(text, "Anna B. ~8");
  // The cast wraps the negated shift modulo 256, so both shifts add up to 256, which is 0 for a
  // byte.
  text_shift(text, (unsigned char)(-NAME_SCRAMBLE));
  EXPECT_STREQ(text, "Anna B. ~8");

  // A byte that the shift turns into 0 ends the text there.
  char cut[] = {'a', char(256 - 7), 'b', 0};
  // 249 + 7 wraps to 0, while 'a' before it becomes 'h', leaving one character.
  text_shift(cut, 7);
  EXPECT_EQ(std::strlen(cut), 1u);
  text_shift(nullptr, 3);
}

TEST(SmallUtilities, ScrambleKeepsEveryTypableByteOfAName) {
  std::string typable = "\b\n";
  for (int c = 32; c <= 126; ++c) typable += char(c);
  std::string text = typable;
  text_shift(&text[0], NAME_SCRAMBLE);
  EXPECT_EQ(std::strlen(text.c_str()), typable.size()) << "a scrambled byte became the terminator";
  text_shift(&text[0], (unsigned char)(-NAME_SCRAMBLE));
  EXPECT_EQ(text, typable);
}

TEST(SmallUtilities, RandomRangeStaysInsideAndReturnsLowForOneValueOrLess) {
  std::srand(1);
  // Remembers the first number of this seed; after reseeding, rand must still give it if the two
  // calls below drew nothing.
  int first = std::rand();
  std::srand(1);
  EXPECT_EQ(random_range(5, 5), 5);
  EXPECT_EQ(random_range(9, 2), 9);
  EXPECT_EQ(std::rand(), first);  // neither drew a number

  bool seen[7] = {};
  for (int i = 0; i < 2000; ++i) {
    int v = random_range(-3, 3);
    ASSERT_GE(v, -3);
    ASSERT_LE(v, 3);
    // v + 3 maps -3..3 to 0..6. The ASSERTs above end the test before a bad value could index
    // outside the array.
    seen[v + 3] = true;
  }
  for (bool s : seen) EXPECT_TRUE(s);

  // The widest span does not overflow: one draw, offset from the low end.
  std::srand(1);
  first = std::rand();
  std::srand(1);
  // rand is not negative, so this sum cannot overflow, whereas INT_MAX - INT_MIN would not fit in
  // an int.
  EXPECT_EQ(random_range(INT_MIN, INT_MAX), INT_MIN + first);
}

}  // namespace
