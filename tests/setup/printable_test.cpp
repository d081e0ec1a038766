// Text from outside shown safely: no terminal controls, only valid UTF-8.
#include <gtest/gtest.h>

#include "installer/printable.h"

TEST(Printable, EscapesControlsInvalidUtf8AndBackslashes) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"/home/ann/Games", "/home/ann/Games"},
      {"/home/ann/Spiele/Kalmio \xC3\xBC \xE2\x82\xAC \xF0\x9F\x98\x80", "/home/ann/Spiele/Kalmio \xC3\xBC \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"/x\x1B]0;owned\x07/y", "/x\\x1B]0;owned\\x07/y"},
      {"/x\r\n\t\x7F", "/x\\x0D\\x0A\\x09\\x7F"},
      {"/x\xC2\x9B" "31m", "/x\\xC2\\x9B31m"},           // C1 control (CSI) in UTF-8 form
      {"/x\xFF\xC3", "/x\\xFF\\xC3"},                    // not UTF-8, cut sequence
      {"/x\xC0\xAF\xED\xA0\x80", "/x\\xC0\\xAF\\xED\\xA0\\x80"},  // overlong, surrogate
      {"C:\\x", "C:\\x5Cx"},
  };
  for (const auto &c : cases) EXPECT_EQ(printable(c.text), c.shown) << c.shown;
  EXPECT_EQ(printable("one\ntwo\x1B", true), "one\ntwo\\x1B");
}
