/*
 * Checks where log messages end up and what is put in front of them. The tests set a path and a
 * mode, write through the error_log functions, then compare the whole file or the captured
 * standard error with the expected text. Path and mode belong to the process and not to a test, so
 * the fixture puts the mode back after each one. The last test needs no log: it compares the two
 * time stamp formatters with the clock.
 */
#include "game/base/error_log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <sys/stat.h>
#include <string>

#include "tests/base/test_support.h"

namespace {

class ErrorLog : public testing::Test {
 protected:
  // Without this, later tests in the same process would go on logging to a file in this test's
  // folder.
  void TearDown() override { error_log_set_mode(LOG_MODE_STDERR); }
  void log_to(const std::string &path) {
    error_log_set_path(path.c_str());
    error_log_set_mode(LOG_MODE_FILE);
  }
  // GoogleTest makes a new fixture object for each test, so each one starts with a TempDir of its
  // own.
  TempDir dir_;
};

TEST_F(ErrorLog, AppendsToTheFileOfAPreviousRunWithOnePrefixPerMessage) {
  std::string path = dir_.file("errorlog.log");
  write_whole_file(path, "earlier run\n");
  log_to(path);
  error_log_write("Could not open %s for reading\n", "../data/prefs");
  // One call gives one prefix, even when its text spans two lines: the second line starts bare.
  error_log_write("first line\nsecond line %d\n", 2);
  error_log_out_of_memory();
  EXPECT_EQ(read_whole_file(path), "earlier run\n" + log_prefix() + "Could not open ../data/prefs for reading\n" +
                                       log_prefix() + "first line\nsecond line 2\n" + log_prefix() +
                                       "Out of memory\n");
}

TEST_F(ErrorLog, LongMessagesArriveWhole) {
  std::string path = dir_.file("errorlog.log");
  log_to(path);
  // Long enough to show a fixed-size formatting buffer cutting the message short.
  std::string body(10000, 'q');
  error_log_write("%s\n", body.c_str());
  EXPECT_EQ(read_whole_file(path), log_prefix() + body + "\n");
}

TEST_F(ErrorLog, AnUnopenableFileGivesTheWarningLineOnStandardError) {
  // Tests run as root, for whom a read-only file is still writable: a folder
  // that does not exist, or a path that is a folder, cannot be opened by anyone.
  for (std::string path : {dir_.file("missing/errorlog.log"), dir_.path()}) {
    SCOPED_TRACE(path);
    log_to(path);
    testing::internal::CaptureStderr();
    // The call still returns 1 though its text is lost: only the warning reaches standard error,
    // with a space between prefix and text that ordinary messages do not have.
    EXPECT_EQ(error_log_write("lost %d\n", 1), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              log_prefix() + " Warning: Could not open error log file " + path + " for writing\n");
  }
}

TEST_F(ErrorLog, StandardErrorModeAndSilentModes) {
  std::string path = dir_.file("errorlog.log");
  error_log_set_path(path.c_str());
  error_log_set_mode(LOG_MODE_STDERR);
  testing::internal::CaptureStderr();
  error_log_write("Warning: %s\n", "x");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), log_prefix() + "Warning: x\n");

  // Values that are neither of the two named modes discard the message instead of falling back to
  // standard error.
  for (int mode : {0, 3, -1}) {
    error_log_set_mode(mode);
    testing::internal::CaptureStderr();
    error_log_write("nowhere\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  // The path was set all along, so this shows that the mode alone decides whether the file is
  // written.
  EXPECT_EQ(read_whole_file(path), "");
}

TEST_F(ErrorLog, VerboseMessagesStayOutWhileTheSwitchIsOff) {
  std::string path = dir_.file("errorlog.log");
  // File mode is on, so nothing but the verbose switch can keep these messages out.
  log_to(path);
  error_log_verbose("Color depth is %i.\n", 16);
  error_log_verbose("Sound enabled.\n");
  EXPECT_EQ(read_whole_file(path), "");
}

// A player's own folder can be deep: the log goes to the path given, whole.
TEST_F(ErrorLog, LongPathIsUsedWhole) {
  // Each name stays below the usual limit of 255 bytes for one path component, while the whole
  // path is more than 220 characters long.
  std::string folder = dir_.path() + "/" + std::string(120, 'n');
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  std::string path = folder + "/" + std::string(100, 'l');
  log_to(path);
  error_log_write("whole\n");
  EXPECT_EQ(read_whole_file(path), log_prefix() + "whole\n");
}

TEST_F(ErrorLog, ErrnoLineHasTimeStampOperationAndSystemText) {
  std::string path = dir_.file("errorlog.log");
  log_to(path);
  // Set directly before the call that reads it, because library calls in between may change errno.
  errno = ENOENT;
  error_log_errno("open");
  error_log_write("Could not read preferences\n");
  // The errno line carries the time right after the process id, while the ordinary message behind
  // it has the id alone. regex_match must cover the whole file, so extra output fails too.
  std::regex line("\\[" + std::to_string(getpid()) +
                  "\\]\\d\\d/(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)/\\d{4} \\d\\d:\\d\\d:\\d\\d \\+0000 "
                  "open - No such file or directory\n\\[\\d+\\]Could not read preferences\n");
  EXPECT_TRUE(std::regex_match(read_whole_file(path), line)) << read_whole_file(path);
}

TEST(Stamps, ShowTheCurrentLocalTime) {
  static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Stamps are made within the same minute, or the test tries again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    // The clock is read on both sides of the two calls, which brackets the moment the stamps were
    // made.
    std::time_t before = std::time(nullptr);
    char *stamp = nullptr;
    char *date = nullptr;
    int stamp_length = time_stamp_format(&stamp);
    int date_length = date_stamp_format(&date);
    std::time_t after = std::time(nullptr);
    std::tm t;
    localtime_r(&before, &t);
    // Dividing by 60 gives the number of the minute. If it differs, the stamps may belong to
    // either minute, so they are released and made again.
    if (before / 60 != after / 60) {
      std::free(stamp);
      std::free(date);
      continue;
    }
    char expected_date[64];
    std::snprintf(expected_date, sizeof expected_date, "%.4d-%.2d-%.2d %.2d:%.2d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min);
    char expected_stamp_start[64];
    std::snprintf(expected_stamp_start, sizeof expected_stamp_start, "%.2d/%s/%.4d %.2d:%.2d:", t.tm_mday,
                  months[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min);
    ASSERT_NE(stamp, nullptr);
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(std::string(date), expected_date);
    // Ten characters of date, a space and five of time.
    EXPECT_EQ(date_length, 16);
    // The first 18 characters run up to the colon after the minutes. The two digits of seconds at
    // 18 and 19 are not compared, as they may change between the calls.
    EXPECT_EQ(std::string(stamp).substr(0, 18), expected_stamp_start);
    EXPECT_EQ(std::string(stamp).substr(20), " +0000");
    EXPECT_EQ(stamp_length, 26);
    std::free(stamp);
    std::free(date);
    return;
  }
  FAIL() << "the clock kept crossing a minute";
}

}  // namespace
