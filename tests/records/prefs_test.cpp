// The preferences file: its exact bytes, the name and completed flag coming
// back, damaged files that load safely, and a failed save that keeps the old file.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>

#include "game/records/prefs.h"
#include "tests/base/test_support.h"
#include "tests/records/stored_bytes.h"

namespace {

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The completed flag is program-wide: start every test with it off.
    write_whole_file(dir_.file("off"), stored_u32(1) + stored_u32(0) + stored_u32(0));
    prefs_read_file(dir_.file("off").c_str(), nullptr);
  }
  void TearDown() override { free(name_); }

  // Reads bytes as the prefs file, replacing the name read before.
  void read_bytes(const std::string &bytes) {
    free(name_);
    write_whole_file(dir_.file("prefs"), bytes);
    ASSERT_EQ(prefs_read_file(dir_.file("prefs").c_str(), &name_), 1);
  }

  TempDir dir_;
  char *name_ = nullptr;  // the name last read, none when the file held none
};

TEST_F(PrefsTest, NoFileThenANamelessQuitWritesSixteenBytes) {
  EXPECT_EQ(prefs_read_file(dir_.file("prefs").c_str(), &name_), -1);
  EXPECT_EQ(name_, nullptr);
  EXPECT_FALSE(prefs_completed());

  ASSERT_EQ(prefs_write_file(dir_.file("prefs").c_str(), nullptr), 1);
  EXPECT_EQ(read_whole_file(dir_.file("prefs")), stored_u32(1) + stored_u32(0) + stored_u32(0) + stored_u32(0));
}

TEST_F(PrefsTest, NameAndCompletedFlagSurviveARun) {
  prefs_set_completed();
  ASSERT_EQ(prefs_write_file(dir_.file("prefs").c_str(), "Alice"), 1);
  std::string file = read_whole_file(dir_.file("prefs"));
  EXPECT_EQ(file, stored_u32(1) + stored_text("Alice") + stored_u32(1) + stored_u32(0));
  EXPECT_EQ(file.size(), 21u);
  EXPECT_EQ(file.find("Alice"), std::string::npos) << "the name is never stored plain";

  read_bytes(file);
  EXPECT_STREQ(name_, "Alice");
  EXPECT_TRUE(prefs_completed());
  ASSERT_EQ(prefs_write_file(dir_.file("again").c_str(), name_), 1);
  EXPECT_EQ(read_whole_file(dir_.file("again")), file) << "once set, the flag is written on every later quit";
}

// The sound switch trails the completed flag: files from before it read as
// sound on, and a reader that stops after the flag gets the same name and
// flag from a new file.
TEST_F(PrefsTest, TheSoundSwitchTrailsTheOlderFields) {
  read_bytes(stored_u32(1) + stored_text("Dee") + stored_u32(1));
  EXPECT_STREQ(name_, "Dee");
  EXPECT_TRUE(prefs_completed());
  EXPECT_FALSE(prefs_sound_off()) << "an old 12-byte layout means sound on";

  prefs_set_sound_off(true);
  ASSERT_EQ(prefs_write_file(dir_.file("new").c_str(), "Dee"), 1);
  std::string file = read_whole_file(dir_.file("new"));
  std::string old_layout = stored_u32(1) + stored_text("Dee") + stored_u32(1);
  ASSERT_EQ(file.size(), old_layout.size() + 4);
  EXPECT_EQ(file.substr(0, old_layout.size()), old_layout) << "the old fields come first, unchanged";
  EXPECT_EQ(file.substr(old_layout.size()), stored_u32(1));

  prefs_set_sound_off(false);
  read_bytes(file);
  EXPECT_STREQ(name_, "Dee");
  EXPECT_TRUE(prefs_completed());
  EXPECT_TRUE(prefs_sound_off());
  read_bytes(stored_u32(1) + stored_text("Dee") + stored_u32(1) + std::string("\0\0", 2));
  EXPECT_FALSE(prefs_sound_off()) << "half a sound field";
}

TEST_F(PrefsTest, ReadsThroughTheDataFolderBesideTheWorkingFolder) {
  char *folder = nullptr;
  ASSERT_EQ(data_folder(&folder), 1);
  EXPECT_STREQ(folder, "../data");
  free(folder);

  ASSERT_EQ(mkdir(dir_.file("bin").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(dir_.file("data").c_str(), 0700), 0);
  write_whole_file(dir_.file("data/prefs"), stored_u32(1) + stored_text("Bo Ek") + stored_u32(0));
  char old_cwd[4096];
  ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
  ASSERT_EQ(chdir(dir_.file("bin").c_str()), 0);
  EXPECT_EQ(prefs_read(&name_), 1);
  EXPECT_STREQ(name_, "Bo Ek");
  EXPECT_EQ(prefs_write("Cy"), 1);
  ASSERT_EQ(chdir(old_cwd), 0);
  EXPECT_EQ(read_whole_file(dir_.file("data/prefs")),
            stored_u32(1) + stored_text("Cy") + stored_u32(0) + stored_u32(0));
}

TEST_F(PrefsTest, DamagedFilesGiveWhatCouldBeReadSafely) {
  struct Case {
    const char *what;
    std::string bytes;
    const char *name;  // none: no name set
    bool completed;
  };
  const Case cases[] = {
      {"length 0", stored_u32(1) + stored_u32(0) + stored_u32(1), nullptr, true},
      {"negative length", stored_u32(1) + stored_u32(0xFFFFFFFB) + stored_u32(7), nullptr, true},
      {"any marker", stored_u32(0xDEADBEEF) + stored_text("Ann") + stored_u32(0), "Ann", false},
      {"empty file", "", nullptr, false},
      {"marker only", stored_u32(1), nullptr, false},
      {"cut inside the name", stored_u32(1) + stored_text("Alice").substr(0, 6), nullptr, false},
      {"no flag after the name", stored_u32(1) + stored_text("Alice"), "Alice", false},
      {"half a flag", stored_u32(1) + stored_text("Alice") + std::string("\0\0", 2), "Alice", false},
      {"huge length", stored_u32(1) + stored_u32(0x7FFFFFFF) + stored_u32(1), nullptr, false},
      {"untypable bytes", stored_u32(1) + stored_text("\x01" "A\x7Fl\xE9i\nce\t") + stored_u32(1), "Alice", true},
      {"nothing typable", stored_u32(1) + stored_text("\x01\x02") + stored_u32(1), nullptr, true},
      {"a 0 inside the name", stored_u32(1) + stored_text(std::string("Al\0ice", 6)) + stored_u32(1), "Al", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    read_bytes(c.bytes);
    if (c.name)
      EXPECT_STREQ(name_, c.name);
    else
      EXPECT_EQ(name_, nullptr);
    EXPECT_EQ(prefs_completed(), c.completed);
  }

  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    std::string bytes(random() % 40, 0);
    for (char &b : bytes) b = char(random() % 3 ? random() % 8 : random());
    read_bytes(bytes);
    ASSERT_EQ(prefs_write_file(dir_.file("out").c_str(), name_), 1);
    std::string out = read_whole_file(dir_.file("out"));
    size_t length = name_ ? strlen(name_) : 0;
    ASSERT_EQ(out.size(), 16 + length) << "round " << round;
  }
}

TEST_F(PrefsTest, FailedSaveLeavesTheOldFileWhole) {
  std::string path = dir_.file("prefs");
  ASSERT_EQ(prefs_write_file(path.c_str(), "Ann"), 1);
  std::string old_file = read_whole_file(path);

  LogCapture log;
  // Far more than the limit, which leaves room for the log's two lines.
  const std::string long_name(600, 'x');
  {
    FileSizeLimit full_disk(300);
    EXPECT_EQ(prefs_write_file(path.c_str(), long_name.c_str()), -1);
  }
  EXPECT_EQ(read_whole_file(path), old_file);
  EXPECT_NE(log.text().find("Could not write file " + path), std::string::npos);

  std::string elsewhere = dir_.file("missing/prefs");
  EXPECT_EQ(prefs_write_file(elsewhere.c_str(), long_name.c_str()), -1);
  EXPECT_NE(log.text().find("open - "), std::string::npos);
  EXPECT_NE(log.text().find("Could not open file " + elsewhere + " for writing\n"), std::string::npos);

  int files = 0;
  if (DIR *d = opendir(dir_.path().c_str())) {
    while (dirent *e = readdir(d)) files += e->d_name[0] != '.';
    closedir(d);
  }
  EXPECT_EQ(files, 2) << "only 'off' and 'prefs': no temporary file left behind";
}

}  // namespace
