// Every allocation the archive and the read streams make is failed in turn:
// each failure is logged with its message and the operation fails cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "game/base/text.h"
#include "game/resources/archive.h"
#include "game/resources/read_stream.h"
#include "tests/base/failing_alloc.h"
#include "tests/base/test_support.h"

namespace {

std::string u32(unsigned v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

TEST(ResourcesOutOfMemory, ReadStreamCreateFailsLogged) {
  if (!alloc_failure_available()) GTEST_SKIP() << "the sanitizer owns the allocator";
  // The value is the number of allocations let through before one fails, so 0 hits the first and 1
  // the second.
  for (int skip : {0, 1}) {  // the stream, then its buffer
    LogCapture log;
    alloc_fail_once(skip);
    EXPECT_EQ(read_stream_create(0), nullptr);
    alloc_restore();
    EXPECT_EQ(log.text(), log_prefix() + "Out of memory\n");
  }
}

TEST(ResourcesOutOfMemory, EveryAllocationOfArchiveCreateAndReadText) {
  if (!alloc_failure_available()) GTEST_SKIP() << "the sanitizer owns the allocator";
  TempDir dir;
  std::string path = dir.file("data.dar");
  std::string name = "txt/a.txt";
  std::string scrambled = name;
  for (char &c : scrambled) c = char((unsigned char)c + NAME_SCRAMBLE);
  // A valid archive with one member: the directory takes 4 + 12 + 9 = 25 bytes, and "alpha"
  // follows at offset 0.
  write_whole_file(path, u32(4 + 12 + 9) + u32(9) + scrambled + u32(0) + u32(5) + "alpha");

  const std::set<std::string> messages = {
      log_prefix() + "Out of memory\n", log_prefix() + "file_archive_create () - Out of memory\n",
      log_prefix() + ": out of memory\n",  // a hash bucket that cannot grow
      ""};
  bool created = false;
  // Each round fails an allocation one later than the round before. The first round that succeeds
  // shows that no allocation was left to fail, and the limit of 1000 stops a loop that would not
  // end.
  for (int skip = 0; skip < 1000 && !created; ++skip) {
    SCOPED_TRACE(skip);
    LogCapture log;
    testing::internal::CaptureStderr();
    alloc_fail_once(skip);
    Archive *archive = file_archive_create(path.c_str());
    alloc_restore();
    std::string on_stderr = testing::internal::GetCapturedStderr();
    created = archive != nullptr;
    if (!created) {
      // The hash table reports on standard error, everything else in the log.
      EXPECT_TRUE(messages.count(log.text()) == 1) << log.text();
      EXPECT_TRUE(on_stderr.empty() || on_stderr == "hash_create (): out of memory\n") << on_stderr;
      // Exactly one of the two outputs may be empty, so a failure is reported in one place:
      // neither silently nor twice.
      EXPECT_NE(log.text().empty(), on_stderr.empty());
    }
    file_archive_free(archive);
  }
  ASSERT_TRUE(created);

  // The loop freed the archive of its successful round as well, so reading needs a new one.
  Archive *archive = file_archive_create(path.c_str());
  bool read = false;
  for (int skip = 0; skip < 100 && !read; ++skip) {
    SCOPED_TRACE(skip);
    LogCapture log;
    char *text = nullptr;
    // The old text is allocated before the failure is armed, so the failure falls inside
    // archive_read_text, which has to cope with a pointer already in use.
    text_copy(&text, "old");
    alloc_fail_once(skip);
    int result = archive_read_text(&text, "a.txt");
    alloc_restore();
    // 5 is the length of "alpha", the result of a complete read.
    read = result == 5;
    if (read) {
      EXPECT_STREQ(text, "alpha");
    } else {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(log.text(), log_prefix() + "Out of memory\n");
    }
    // The test owns the text after success and failure alike, so a failed read must leave a
    // pointer that can be freed.
    std::free(text);
  }
  EXPECT_TRUE(read);
  file_archive_free(archive);
}

}  // namespace
