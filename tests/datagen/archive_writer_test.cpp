// Archives made by the generator's writer, read back by the game's reader.
#include "tools/datagen/archive_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/resources/archive.h"
#include "game/resources/read_stream.h"
#include "tests/base/test_support.h"
#include "tests/resources/member_reader.h"

namespace {

std::vector<uint8_t> bytes_of(const std::string &text) { return std::vector<uint8_t>(text.begin(), text.end()); }

class ArchiveRoundTrip : public testing::Test {
 protected:
  Archive *write_and_open(const std::vector<Member> &members) {
    std::string path = dir_.file("data.dar");
    EXPECT_TRUE(archive_write_file(path, members));
    return file_archive_create(path.c_str());
  }
  TempDir dir_;
  LogCapture log_;
};

TEST_F(ArchiveRoundTrip, EmptyArchiveHasNoMembers) {
  Archive *archive = write_and_open({});
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(archive->data_start, 4u);
  EXPECT_EQ(file_archive_open_member("txt/study0.txt"), -1);
  file_archive_free(archive);
  EXPECT_EQ(log_.text(), "");
}

TEST_F(ArchiveRoundTrip, EveryMemberReadsBackByName) {
  std::string binary;
  for (int i = 0; i < 256; ++i) binary += char(i);
  std::vector<Member> members = {
      {"txt/study0.txt", bytes_of("Seven eights are fifty-six.\n")},
      {"txt/empty.txt", {}},
      {"xpm/title/001.xpm", bytes_of("/* XPM */")},
      {"ogg/click.ogg", bytes_of(binary)},
      {"xpm/title/001.xpm", bytes_of("a later duplicate")},
      {"txt/Study0.txt", bytes_of("other case")},
  };
  Archive *archive = write_and_open(members);
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(read_member("txt/study0.txt"), "Seven eights are fifty-six.\n");
  EXPECT_EQ(read_member("txt/Study0.txt"), "other case");
  EXPECT_EQ(read_member("ogg/click.ogg"), binary);
  EXPECT_EQ(read_member("xpm/title/001.xpm"), "/* XPM */");  // the first of two
  EXPECT_EQ(file_archive_member_size("txt/empty.txt"), 0);

  char *text = nullptr;
  EXPECT_EQ(archive_read_text(&text, "empty.txt"), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(archive_read_text(&text, "study0.txt"), 28);
  EXPECT_STREQ(text, "Seven eights are fifty-six.\n");
  std::free(text);

  // Two members opened in turn: the handle serves the one opened last.
  file_archive_open_member("ogg/click.ogg");
  int handle = file_archive_open_member("txt/Study0.txt");
  char five[5];
  ASSERT_EQ(::read(handle, five, 5), 5);
  EXPECT_EQ(std::string(five, 5), "other");
  file_archive_free(archive);
  EXPECT_EQ(log_.text(), "");
}

// A directory longer than the 200 KiB stream buffer, with name lengths chosen
// so that a 4-byte field straddles the buffer's end: the name length field
// (names of 25 bytes) or the offset field (names of 45 bytes).
TEST_F(ArchiveRoundTrip, DirectoryFieldsAcrossTheStreamBufferEnd) {
  for (size_t name_length : {size_t(25), size_t(45)}) {
    SCOPED_TRACE(name_length);
    size_t entry = 12 + name_length;
    size_t count = READ_STREAM_BUFFER_SIZE / entry + 50;
    std::vector<Member> members;
    for (size_t i = 0; i < count; ++i) {
      std::string number = std::to_string(i);
      std::string name = "xpm/" + std::string(name_length - 4 - number.size(), 'n') + number;
      members.push_back({name, bytes_of("m" + number)});
    }
    Archive *archive = write_and_open(members);
    ASSERT_NE(archive, nullptr);
    ASSERT_GT(archive->data_start, unsigned(READ_STREAM_BUFFER_SIZE));
    size_t straddling = (READ_STREAM_BUFFER_SIZE - 4) / entry;  // the entry around the buffer's end
    for (size_t i : {size_t(0), straddling - 1, straddling, straddling + 1, count - 1}) {
      EXPECT_EQ(read_member(members[i].name), "m" + std::to_string(i)) << members[i].name;
    }
    for (const Member &m : members) ASSERT_NE(file_archive_find(archive, m.name.c_str()), nullptr) << m.name;
    file_archive_free(archive);
  }
  EXPECT_EQ(log_.text(), "");
}

// The archive the build made reads without a single warning.
TEST(BuiltArchive, OpensCleanly) {
  const char *medium = std::getenv("KALMIO_MEDIUM");
  ASSERT_NE(medium, nullptr) << "KALMIO_MEDIUM is not set";
  LogCapture log;
  std::string path = std::string(medium) + "/data/data.dar";
  Archive *archive = file_archive_create(path.c_str());
  ASSERT_NE(archive, nullptr) << log.text();
  EXPECT_GT(archive->data_start, 4u);
  file_archive_free(archive);
  EXPECT_EQ(log.text(), "");
}

}  // namespace
