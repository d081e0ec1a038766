// What the stored files' reader and save do with files they cannot trust:
// a file that cannot be read is never saved over, a damaged one is kept once,
// named pipes never block, left-over temporary files go, a folder that refuses
// new files still gets its file written, and names stay as short as the name
// entry makes them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <future>
#include <string>

#include "game/puzzle/puzzle_table.h"
#include "game/records/prefs.h"
#include "game/records/scores.h"
#include "tests/base/test_support.h"
#include "tests/records/stored_bytes.h"

namespace {

int count_of(const std::string &text, const std::string &part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class StoredFileTest : public ::testing::Test {
 protected:
  void SetUp() override { scores_init(puzzle_time_limit); }
  void TearDown() override {
    scores_free();
    std::free(name_);
  }
  std::string scores_bytes() {
    std::string path = dir_.file("encoded");
    EXPECT_EQ(scores_save_file(path.c_str()), 1);
    std::string bytes = read_whole_file(path);
    unlink(path.c_str());
    return bytes;
  }
  TempDir dir_;
  LogCapture log_;
  char *name_ = nullptr;
};

TEST_F(StoredFileTest, AFileThatCannotBeReadIsNeverSavedOver) {
  // A link to itself cannot be opened (even by root); it stands for a file of
  // another user's that this one may not read.
  for (const char *file : {"scores", "prefs"}) {
    SCOPED_TRACE(file);
    const std::string path = dir_.file(file);
    ASSERT_EQ(symlink(file, path.c_str()), 0);
    if (std::string(file) == "scores") {
      EXPECT_EQ(scores_load_file(path.c_str()), -1);
      scores_record(2, "Ann", 100);
      EXPECT_EQ(scores_save_file(path.c_str()), -1);
    } else {
      EXPECT_EQ(prefs_read_file(path.c_str(), &name_), -1);
      EXPECT_EQ(prefs_write_file(path.c_str(), "Ann"), -1);
    }
    char target[64] = {};
    EXPECT_EQ(readlink(path.c_str(), target, sizeof target - 1), ssize_t(std::strlen(file))) << "still the old link";
    EXPECT_EQ(count_of(log_.text(), "Could not read " + path + "; it will not be saved over\n"), 1) << log_.text();
  }
}

TEST_F(StoredFileTest, ADamagedFileIsKeptOnceBesideTheNewOne) {
  const std::string scores = dir_.file("scores"), prefs = dir_.file("prefs");
  scores_record(0, "Ann", 100);
  const std::string damaged_scores = scores_bytes() + "trailing";
  const std::string damaged_prefs = stored_u32(1) + stored_u32(40) + "Al";  // the name runs past the end
  write_whole_file(scores, damaged_scores);
  write_whole_file(prefs, damaged_prefs);

  ASSERT_EQ(scores_load_file(scores.c_str()), 1);
  ASSERT_EQ(prefs_read_file(prefs.c_str(), &name_), 1);
  ASSERT_EQ(scores_save_file(scores.c_str()), 1);
  ASSERT_EQ(prefs_write_file(prefs.c_str(), "Bo"), 1);
  EXPECT_EQ(read_whole_file(scores + ".damaged"), damaged_scores);
  EXPECT_EQ(read_whole_file(prefs + ".damaged"), damaged_prefs);
  EXPECT_EQ(read_whole_file(scores), scores_bytes());
  EXPECT_EQ(read_whole_file(prefs), stored_u32(1) + stored_text("Bo") + stored_u32(0) + stored_u32(0));

  // The next saves replace only the new files.
  scores_record(0, "Cy", 90);
  ASSERT_EQ(scores_save_file(scores.c_str()), 1);
  ASSERT_EQ(prefs_write_file(prefs.c_str(), "Cy"), 1);
  EXPECT_EQ(read_whole_file(scores + ".damaged"), damaged_scores);
  EXPECT_EQ(read_whole_file(prefs + ".damaged"), damaged_prefs);
  EXPECT_EQ(count_of(log_.text(), "was damaged; it is kept as"), 2) << log_.text();
}

TEST_F(StoredFileTest, NamedPipesReadAsMissingWithoutBlocking) {
  const std::string scores = dir_.file("scores"), prefs = dir_.file("prefs");
  ASSERT_EQ(mkfifo(scores.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(prefs.c_str(), 0600), 0);
  auto reading = std::async(std::launch::async, [&] {
    return std::make_pair(scores_load_file(scores.c_str()), prefs_read_file(prefs.c_str(), &name_));
  });
  if (reading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    // Release each blocked open with a writer so the test can end, then fail.
    while (reading.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
      for (const std::string &pipe : {scores, prefs}) close(open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
    FAIL() << "a named pipe blocked the reader";
  }
  EXPECT_EQ(reading.get(), std::make_pair(-1, -1));
  EXPECT_EQ(log_.text(), "");
  // Missing for the saves: a regular file takes the pipe's place.
  ASSERT_EQ(scores_save_file(scores.c_str()), 1);
  ASSERT_EQ(prefs_write_file(prefs.c_str(), "Ann"), 1);
  struct stat info;
  ASSERT_EQ(stat(scores.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(read_whole_file(prefs), stored_u32(1) + stored_text("Ann") + stored_u32(0) + stored_u32(0));
}

TEST_F(StoredFileTest, LeftoversOfInterruptedSavesGoAtStartUp) {
  ASSERT_EQ(mkdir(dir_.file("bin").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(dir_.file("data").c_str(), 0700), 0);
  for (const char *name : {"prefs.a1B2c3", "scores.Zz9y8X", "scores", "prefs", "scores.damaged", "scores.12345",
                           "scores.1234567", "notes.a1B2c3"})
    write_whole_file(dir_.file("data/") + name, "x");
  ASSERT_EQ(mkdir(dir_.file("data/prefs.d1r2c3").c_str(), 0700), 0);  // not a file: left alone
  char old_cwd[4096];
  ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
  ASSERT_EQ(chdir(dir_.file("bin").c_str()), 0);
  stored_remove_leftovers();
  ASSERT_EQ(chdir(old_cwd), 0);
  for (const char *gone : {"prefs.a1B2c3", "scores.Zz9y8X"}) {
    EXPECT_NE(access(dir_.file(std::string("data/") + gone).c_str(), F_OK), 0) << gone;
    EXPECT_EQ(count_of(log_.text(), std::string("../data/") + gone + ", left over from an interrupted save"), 1);
  }
  for (const char *kept : {"scores", "prefs", "scores.damaged", "scores.12345", "scores.1234567", "notes.a1B2c3",
                           "prefs.d1r2c3"})
    EXPECT_EQ(access(dir_.file(std::string("data/") + kept).c_str(), F_OK), 0) << kept;
}

// A user whom the folder refuses new files (root is refused nothing, so the
// test runs the save as "nobody" when it runs as root).
int save_as_unprivileged_user(const std::string &path, const std::string &bytes) {
  pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    _exit(file_replace(path.c_str(), bytes.data(), int(bytes.size())) == 1 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(StoredFileTest, AFolderThatRefusesNewFilesGetsItsFileWrittenInPlace) {
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  const std::string folder = dir_.file("data"), path = folder + "/scores";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  write_whole_file(path, "an old and longer file");
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);

  EXPECT_EQ(save_as_unprivileged_user(path, "new bytes"), 0);
  EXPECT_EQ(read_whole_file(path), "new bytes");

  // Neither the folder nor the file: the save fails and the file stays.
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  EXPECT_EQ(save_as_unprivileged_user(path, "newer"), 1);
  EXPECT_EQ(read_whole_file(path), "new bytes");
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
}

// What the player is told: why a save failed (cleared by one that works),
// and whether the data folder takes saves at all.
TEST_F(StoredFileTest, FailedSavesAndTheFolderCheckKeepTheirReason) {
  ASSERT_EQ(mkdir(dir_.file("bin").c_str(), 0700), 0);
  char old_cwd[4096];
  ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
  ASSERT_EQ(chdir(dir_.file("bin").c_str()), 0);
  EXPECT_EQ(data_folder_check(), -1);
  EXPECT_STREQ(data_folder_problem(), "No such file or directory");
  EXPECT_NE(log_.text().find("The data folder ../data takes no saves: No such file or directory"), std::string::npos);
  ASSERT_EQ(mkdir(dir_.file("data").c_str(), 0700), 0);
  EXPECT_EQ(data_folder_check(), 1);
  EXPECT_EQ(data_folder_problem(), nullptr);
  ASSERT_EQ(chdir(old_cwd), 0);

  ASSERT_EQ(mkdir(dir_.file("data/taken").c_str(), 0700), 0);
  const std::string good = dir_.file("data/scores");
  struct Case {
    std::string path;
    StoredState state;  // what reading the file found
    const char *reason;
  } cases[] = {
      {dir_.file("data/no/scores"), STORED_MISSING, "No such file or directory"},
      {dir_.file("data/taken"), STORED_MISSING, "Is a directory"},
      {good, STORED_UNREADABLE, "the old file could not be read"},
      {good, STORED_READ, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    StoredFile file = {};
    stored_file_set(&file, c.path.c_str(), c.state);
    EXPECT_EQ(stored_file_save(&file, c.path.c_str(), "bytes", 5), c.reason ? -1 : 1);
    if (c.reason) {
      EXPECT_STREQ(stored_save_failure(), c.reason);
    } else {
      EXPECT_EQ(stored_save_failure(), nullptr);
    }
  }
}

TEST_F(StoredFileTest, NamesAreCutToWhatTheNameEntryHoldsAndLoggedOnce) {
  const std::string prefs = dir_.file("prefs"), scores = dir_.file("scores");
  const std::string huge(2000000, 'w');
  write_whole_file(prefs, stored_u32(1) + stored_text(huge) + stored_u32(1));
  ASSERT_EQ(prefs_read_file(prefs.c_str(), &name_), 1);
  EXPECT_EQ(std::string(name_), huge.substr(0, NAME_MAX_CHARS));
  EXPECT_TRUE(prefs_completed());

  // Two long names and one of exactly 16 characters in the scores file.
  scores_record(0, std::string(40, 'a').c_str(), 100);
  scores_record(1, std::string(NAME_MAX_CHARS, 'b').c_str(), 100);
  scores_record(2, (std::string(14, ' ') + "Cy" + std::string(30, 'c')).c_str(), 100);
  write_whole_file(scores, scores_bytes());
  scores_free();
  scores_init(puzzle_time_limit);
  ASSERT_EQ(scores_load_file(scores.c_str()), 1);
  EXPECT_STREQ(scores_table(0)->place_name[0], std::string(NAME_MAX_CHARS, 'a').c_str());
  EXPECT_STREQ(scores_table(1)->place_name[0], std::string(NAME_MAX_CHARS, 'b').c_str());
  EXPECT_STREQ(scores_table(2)->place_name[0], (std::string(14, ' ') + "Cy").c_str());

  const std::string logged = log_.text();
  EXPECT_EQ(count_of(logged, "Names longer than 16 characters in " + prefs + " were cut\n"), 1) << logged;
  EXPECT_EQ(count_of(logged, "Names longer than 16 characters in " + scores + " were cut\n"), 1) << logged;
  EXPECT_LT(logged.size(), 300u);
}

}  // namespace
