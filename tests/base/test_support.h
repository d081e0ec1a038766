// Shared test helpers: a temporary folder that cleans up after itself, and the
// error log pointed at a file in it so tests can read exactly what was logged.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "game/base/error_log.h"

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/kalmio-test-XXXXXX";
    const char *made = mkdtemp(pattern);
    path_ = made ? made : "/tmp";
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  std::string file(const std::string &name) const { return path_ + "/" + name; }
  const std::string &path() const { return path_; }

 private:
  std::string path_;
};

inline std::string read_whole_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void write_whole_file(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// "[pid]": the prefix of every logged message.
inline std::string log_prefix() { return "[" + std::to_string(getpid()) + "]"; }

// Routes the error log to a file of its own for the life of the object.
class LogCapture {
 public:
  LogCapture() : path_(dir_.file("errorlog.log")) {
    error_log_set_path(path_.c_str());
    error_log_set_mode(LOG_MODE_FILE);
  }
  ~LogCapture() { error_log_set_mode(LOG_MODE_STDERR); }
  std::string text() const { return read_whole_file(path_); }
  const std::string &path() const { return path_; }

 private:
  TempDir dir_;
  std::string path_;
};
