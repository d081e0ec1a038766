// Every allocation failure of the foundation is logged with its own message and
// leaves the caller's data as it was (or none where the operation says so).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "game/base/buffer.h"
#include "game/base/hash.h"
#include "game/base/list.h"
#include "game/base/text.h"
#include "tests/base/failing_alloc.h"
#include "tests/base/test_support.h"

namespace {

// The elements are taken to be their own key strings. No test here adds or looks up anything, so
// these callbacks only fill hash_create's parameters.
const char *item_key(const void *e) { return static_cast<const char *>(e); }
int compare(const char *a, const char *b) { return std::string(a).compare(b); }

TEST(OutOfMemory, EachFailureIsLoggedAndChangesNothing) {
  // Arming has no effect there, so the calls below would succeed and the expectations fail.
  if (!alloc_failure_available()) GTEST_SKIP() << "the sanitizer owns the allocator";
  int element = 0;
  struct Case {
    const char *name;
    std::function<void()> run;  // arms the failure itself, then checks the result
    std::string logged;         // after the "[pid]" prefix
  };
  // Each case arms the failure immediately before the call under test, so that no other allocation
  // uses it up.
  const Case cases[] = {
      {"buffer_create", [] { EXPECT_EQ((alloc_fail_once(0), buffer_create()), nullptr); }, "Out of memory\n"},
      {"buffer_add",
       [] {
         ByteBuffer *buffer = buffer_create();
         buffer_add(buffer, "ab", 2);
         // The first add needs memory too, so arming waits until it is done and the failure hits
         // the growth from 2 to 4 bytes.
         alloc_fail_once(0);
         EXPECT_EQ(buffer_add(buffer, "cd", 2), -1);
         EXPECT_EQ(buffer->length, 2);
         EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer->data), 2), "ab");
         buffer_free(buffer);
       },
       "buffer_add (): out of memory\n"},
      {"list_create", [] { EXPECT_EQ((alloc_fail_once(0), list_create()), nullptr); }, "Out of memory\n"},
      {"list_append",
       [&element] {
         PtrList *list = list_create();
         list_append(list, &element);
         alloc_fail_once(0);
         EXPECT_EQ(list_append(list, &element), -1);
         // A failure fires once and disarms itself, so the prepend needs its own. This is why the
         // case expects two logged lines.
         alloc_fail_once(0);
         EXPECT_EQ(list_prepend(list, &element), -1);
         EXPECT_EQ(list->count, 1);
         // A failed add does not use up a number either, so the next successful one would still
         // return 1.
         EXPECT_EQ(list->adds, 1);
         list_free(list);
       },
       ": out of memory\n: out of memory\n"},
      {"text_format",
       [] {
         char *text = nullptr;
         text_copy(&text, "old");
         alloc_fail_once(0);
         EXPECT_EQ(text_format(&text, "%d", 42), -1);
         // Formatting does not keep the old text on failure, so nothing is left to free here, in
         // contrast to text_copy below.
         EXPECT_EQ(text, nullptr);
       },
       "Out of memory\n"},
      {"text_copy keeps the old text",
       [] {
         char *text = nullptr;
         text_copy(&text, "old");
         alloc_fail_once(0);
         // This failure writes nothing to the log: the return value is its only sign.
         EXPECT_EQ(text_copy(&text, "new"), -1);
         EXPECT_STREQ(text, "old");
         std::free(text);
       },
       ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Created before the case arms anything, so its own allocations are not the ones that fail.
    LogCapture log;
    c.run();
    // If a case did not use up its failure, it would otherwise strike the strings built below.
    alloc_restore();
    std::string expected;
    // Cuts the text after each newline and puts a prefix before each piece, so the list_append
    // case becomes two prefixed lines. A non-empty text must end in a newline: without one, find
    // gives npos, `end` wraps to 0 and the loop starts over for ever.
    for (size_t at = 0; at < c.logged.size();) {
      size_t end = c.logged.find('\n', at) + 1;
      expected += log_prefix() + c.logged.substr(at, end - at);
      at = end;
    }
    EXPECT_EQ(log.text(), expected);
  }
}

TEST(OutOfMemory, HashCreateReportsOnStandardError) {
  if (!alloc_failure_available()) GTEST_SKIP() << "the sanitizer owns the allocator";
  for (int skip : {0, 1}) {  // the table itself, then its bucket array
    SCOPED_TRACE(skip);
    // Capturing starts before arming, because it may allocate and would use up the skip count.
    testing::internal::CaptureStderr();
    alloc_fail_once(skip);
    HashTable *table = hash_create(128, item_key, hash_byte_sum, compare);
    alloc_restore();
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "hash_create (): out of memory\n");
  }
  // A bucket list that cannot be made: none, and the buckets made so far are released.
  LogCapture log;
  // Passes over the table, the bucket array and five bucket lists, so the sixth list is the one
  // that fails.
  alloc_fail_once(2 + 5);
  EXPECT_EQ(hash_create(128, item_key, hash_byte_sum, compare), nullptr);
  alloc_restore();
  // This is the message a failed list_create leaves in the log, not the line hash_create prints on
  // standard error for its own two allocations.
  EXPECT_EQ(log.text(), log_prefix() + "Out of memory\n");
}

}  // namespace
