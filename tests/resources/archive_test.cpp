/*
 * Builds archives byte by byte, writes them to a temporary directory and opens them with
 * file_archive_create, then looks at what can be found, read and logged. An archive is a directory
 * followed by the members' data, and the offsets in the directory count from the start of that
 * data. The lookup functions take no archive argument but use the one opened for the whole
 * program, so a test has to free its archive before it opens the next. The damage cases go through
 * the same path with one field or the length falsified.
 */
#include "game/resources/archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/base/text.h"
#include "tests/base/test_support.h"
#include "tests/resources/member_reader.h"

namespace {

// Archive bytes written field by field, so that a test can damage any field.
constexpr int64_t REAL_LENGTH = INT64_MIN;

// The offset counts from the start of the data, not of the file. name_length is wider than the 32
// bits stored, so that false lengths such as -8 or 0x7FFFFFF0 fit beside the REAL_LENGTH marker.
struct Entry {
  std::string name;
  uint32_t offset;
  uint32_t size;
  int64_t name_length = REAL_LENGTH;  // as stored
};

std::string u32(uint32_t v) {
  // The highest byte goes first, so 9 is stored as 00 00 00 09.
  return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string scrambled(const std::string &name) {
  std::string out = name;
  // The sum is cut back to one byte, so a character near the top of the range wraps around.
  for (char &c : out) c = char(uint8_t(c) + NAME_SCRAMBLE);
  return out;
}

std::string directory(const std::vector<Entry> &entries, int64_t directory_size = -1) {
  std::string out;
  for (const Entry &e : entries) {
    // A false length changes just the stored number, while the name's own bytes are still written
    // in full. A length of -8 is stored as 0xFFFFFFF8.
    uint32_t stored = e.name_length == REAL_LENGTH ? uint32_t(e.name.size()) : uint32_t(e.name_length);
    out += u32(stored) + scrambled(e.name) + u32(e.offset) + u32(e.size);
  }
  // The directory size counts its own four bytes. One entry for "txt/a.txt" takes 4 + 9 + 4 + 4 =
  // 21 bytes, which gives a size of 25. A negative argument asks for this true size.
  uint32_t d = directory_size < 0 ? uint32_t(out.size() + 4) : uint32_t(directory_size);
  return u32(d) + out;
}

// A well-formed archive of the given members, in order.
std::string archive_of(const std::vector<std::pair<std::string, std::string>> &members) {
  std::vector<Entry> entries;
  std::string data;
  for (const auto &m : members) {
    // The offset is taken before the member's bytes are appended, so members lie end to end:
    // "alpha" at 0, then "bravo" at 5.
    entries.push_back({m.first, uint32_t(data.size()), uint32_t(m.second.size())});
    data += m.second;
  }
  return directory(entries) + data;
}

// Each call of open_bytes overwrites the same file. The path is kept so that tests can truncate
// the file or look for its name in the log.
class ArchiveTest : public testing::Test {
 protected:
  Archive *open_bytes(const std::string &bytes) {
    path_ = dir_.file("data.dar");
    write_whole_file(path_, bytes);
    return file_archive_create(path_.c_str());
  }
  TempDir dir_;
  std::string path_;
};

TEST_F(ArchiveTest, MembersAreFoundByExactNameAndReadThroughTheSharedHandle) {
  LogCapture log;
  Archive *archive = open_bytes(archive_of({{"txt/a.txt", "alpha"}, {"xpm/B.xpm", "bravo!"}, {"ogg/c.ogg", ""}}));
  ASSERT_NE(archive, nullptr);
  // The size field, three entries of 12 bytes besides their names, and three names of 9 characters
  // make 67.
  EXPECT_EQ(archive->data_start, 4u + 3 * 12 + 9 + 9 + 9);
  EXPECT_EQ(file_archive_current_size(), -1);  // nothing opened yet

  EXPECT_EQ(file_archive_member_size("xpm/B.xpm"), 6);
  EXPECT_EQ(file_archive_member_size("xpm/b.xpm"), -1);  // case-sensitive
  EXPECT_EQ(file_archive_member_size("B.xpm"), -1);
  EXPECT_EQ(file_archive_open_member("txt/none"), -1);

  // Opening one member and then another: the handle reads the second.
  int a = file_archive_open_member("txt/a.txt");
  int b = file_archive_open_member("xpm/B.xpm");
  // Both members come through one handle, so opening the second moves it away from the first. A
  // caller must finish with one member before opening another.
  EXPECT_EQ(a, b);
  EXPECT_EQ(file_archive_current_size(), 6);
  char bytes[6];
  ASSERT_EQ(::read(b, bytes, 6), 6);
  EXPECT_EQ(std::string(bytes, 6), "bravo!");
  EXPECT_EQ(read_member("txt/a.txt"), "alpha");
  EXPECT_EQ(read_member("ogg/c.ogg"), "");
  EXPECT_EQ(log.text(), "");  // a missing member is the caller's to report

  file_archive_free(archive);
  EXPECT_EQ(file_archive_open_member("txt/a.txt"), -1);  // the program's archive is gone
  EXPECT_EQ(file_archive_current_size(), -1);
  file_archive_free(nullptr);
}

TEST_F(ArchiveTest, ReadTextTerminatesAndReportsShortReads) {
  Archive *archive = open_bytes(archive_of({{"txt/empty.txt", ""}, {"txt/study0.txt", "Nine times six"}}));
  ASSERT_NE(archive, nullptr);
  char *text = nullptr;
  // The name is given without its "txt/" folder, which archive_read_text supplies. The result is
  // the text's length, -1 for a missing member or a null name, and -2 for a short read.
  EXPECT_EQ(archive_read_text(&text, "empty.txt"), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(archive_read_text(&text, "study0.txt"), 14);
  EXPECT_STREQ(text, "Nine times six");
  EXPECT_EQ(archive_read_text(&text, "missing.txt"), -1);
  EXPECT_EQ(archive_read_text(&text, nullptr), -1);

  // The file shrinks under a running game: fewer bytes than the member's size.
  ASSERT_EQ(::truncate(path_.c_str(), off_t(archive->data_start + 4)), 0);
  EXPECT_EQ(archive_read_text(&text, "study0.txt"), -2);
  EXPECT_STREQ(text, "Nine");
  std::free(text);
  file_archive_free(archive);
}

TEST_F(ArchiveTest, EmptyAndDuplicateDirectories) {
  // A directory size of 4 covers just the size field itself, so this is a valid archive without
  // members.
  Archive *empty = open_bytes(u32(4));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(file_archive_open_member("txt/a.txt"), -1);
  EXPECT_EQ(file_archive_member_size(""), -1);
  file_archive_free(empty);

  Archive *archive = open_bytes(archive_of({{"xpm/x.xpm", "first"}, {"xpm/x.xpm", "second"}, {"xpm/y.xpm", "y"}}));
  // With two entries of the same name the first one wins, and the entries after the duplicate can
  // still be found.
  EXPECT_EQ(read_member("xpm/x.xpm"), "first");
  EXPECT_EQ(read_member("xpm/y.xpm"), "y");
  file_archive_free(archive);
}

TEST_F(ArchiveTest, AMissingFileIsLoggedAndRefused) {
  LogCapture log;
  std::string path = dir_.file("no.dar");
  EXPECT_EQ(file_archive_create(path.c_str()), nullptr);
  EXPECT_EQ(log.text(), log_prefix() + "Could not open " + path + " for reading\n");
}

// Files made by others: each is refused, or read up to its last sound entry,
// with one clear line in the error log.
TEST_F(ArchiveTest, DamagedArchivesAreRefusedOrReadUpToTheDamage) {
  // The directory takes 4 + 2 * 21 = 46 bytes and the data 10. Cut to 20 bytes, the file is
  // shorter than its directory; cut by 2, it loses the end of b.txt alone.
  const std::string good = archive_of({{"txt/a.txt", "alpha"}, {"txt/b.txt", "bravo"}});
  const std::string entry_a = u32(9) + scrambled("txt/a.txt") + u32(0) + u32(5);
  struct Case {
    const char *name;
    std::string bytes;
    bool opens;
    std::vector<std::pair<const char *, const char *>> members;  // name and content ("<missing>")
    const char *logged;  // a piece of the log line; "" for none
  };
  // Several cases sit right at a limit. A name length of 10 makes an entry of 22 bytes where 21
  // are left. A directory size of 4 + 21 + 7 leaves 7 bytes, too few for an entry's three numbers.
  // Offset 0xFFFFFFFF plus size 2 is 1 in 32 bits, which would seem to lie inside the data. A bad
  // entry layout ends the reading, whereas a bad offset or size loses that member alone.
  const Case cases[] = {
      {"empty file", "", false, {}, "too short"},
      {"three bytes", std::string("\0\0\0", 3), false, {}, "too short"},
      {"zeros", std::string(4096, '\0'), false, {}, "is not a data archive: its directory size is 0 bytes"},
      {"cut inside the directory", good.substr(0, 20), false, {}, "larger than the file"},
      {"directory size beyond the file", u32(0xFFFFFFF0u) + entry_a + "alpha", false, {}, "larger than the file"},
      {"cut inside member data", good.substr(0, good.size() - 2), true,
       {{"txt/a.txt", "alpha"}, {"txt/b.txt", "<missing>"}}, "member txt/b.txt (offset 5, 5 bytes) lies outside"},
      {"negative name length", directory({{"txt/a.txt", 0, 5}, {"txt/b.txt", 5, 5, -8}}) + "alphabravo", true,
       {{"txt/a.txt", "alpha"}, {"txt/b.txt", "<missing>"}}, "directory entry 1 runs past"},
      {"name length beyond the directory", directory({{"txt/a.txt", 0, 5}, {"txt/b.txt", 5, 5, 0x7FFFFFF0}}) +
       "alphabravo", true, {{"txt/a.txt", "alpha"}, {"txt/b.txt", "<missing>"}}, "directory entry 1 runs past"},
      {"name length just one too long", directory({{"txt/a.txt", 0, 5}, {"txt/b.txt", 5, 5, 10}}) + "alphabravo",
       true, {{"txt/a.txt", "alpha"}}, "directory entry 1 runs past"},
      {"directory ends inside an entry", directory({{"txt/a.txt", 0, 5}}, 4 + 21 + 7) + "1234567alpha", true, {},
       "directory entry 1 runs past"},
      {"offset past the end", directory({{"txt/a.txt", 100, 5}, {"txt/b.txt", 5, 5}}) + "alphabravo", true,
       {{"txt/a.txt", "<missing>"}, {"txt/b.txt", "bravo"}}, "member txt/a.txt (offset 100, 5 bytes) lies outside"},
      {"size past the end", directory({{"txt/a.txt", 0, 11}, {"txt/b.txt", 5, 5}}) + "alphabravo", true,
       {{"txt/a.txt", "<missing>"}, {"txt/b.txt", "bravo"}}, "lies outside"},
      {"offset and size wrap around 32 bits", directory({{"txt/a.txt", 0xFFFFFFFFu, 2}, {"txt/b.txt", 5, 5}}) +
       "alphabravo", true, {{"txt/a.txt", "<missing>"}, {"txt/b.txt", "bravo"}}, "lies outside"},
      {"size above the int range", directory({{"txt/a.txt", 0, 0x80000000u}}) + "alpha", true,
       {{"txt/a.txt", "<missing>"}}, "lies outside"},
      {"empty name", directory({{"", 0, 5}, {"txt/b.txt", 5, 5}}) + "alphabravo", true,
       {{"", "alpha"}, {"txt/b.txt", "bravo"}}, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    Archive *archive = open_bytes(c.bytes);
    EXPECT_EQ(archive != nullptr, c.opens);
    for (const auto &m : c.members) EXPECT_EQ(read_member(m.first), m.second) << m.first;
    // The log is read after the members, so a lookup that fails must not add a line of its own.
    std::string logged = log.text();
    if (*c.logged) {
      EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
      EXPECT_NE(logged.find(path_), std::string::npos) << logged;
      // The first line break has to be the last character, which proves that exactly one line was
      // logged.
      EXPECT_EQ(logged.find('\n'), logged.size() - 1) << "one line: " << logged;
    } else {
      EXPECT_EQ(logged, "");
    }
    file_archive_free(archive);
  }
}

}  // namespace
