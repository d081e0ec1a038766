/*
 * Converts between path vectors and the list file. Reading opens the file once, checks and reads
 * it through that descriptor into bounded memory, and only then splits it into lines. Failures
 * after opening share one exit that empties the result.
 */
#include "installer/uninstall_list.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "installer/paths.h"

std::string uninstall_list_text(const std::vector<std::string> &paths) {
  std::string text;
  for (const std::string &path : paths) text += path + "\n";
  return text;
}

bool uninstall_list_write(const std::string &folder, const std::string &text) {
  return file_write_replacing(folder + "/" + UNINSTALL_LIST_NAME, text, 0644);
}

namespace {

// Returns "" or the reason the text is unusable. On failure `lines` may be partly filled, so the
// caller has to clear it.
std::string split_lines(const std::string &text, std::vector<std::string> &lines) {
  if (text.find('\0') != std::string::npos) return "it holds a NUL byte, so it is not a list of paths";
  size_t start = 0;
  // "a\nb" and "a\nb\n" both give two lines, since a final line feed leaves nothing to read. Empty
  // lines in between are kept.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Dropped before the length check, so the carriage return doesn't count towards PATH_MAX.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > PATH_MAX) return "a line is longer than any path (" + std::to_string(PATH_MAX) + " bytes)";
    lines.push_back(line);
    start = end + 1;
  }
  return "";
}

}  // namespace

std::string uninstall_list_read(const std::string &path, std::vector<std::string> &lines) {
  lines.clear();
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0 && errno == ENOENT) return UNINSTALL_LIST_MISSING;
  const std::string name = std::string(UNINSTALL_LIST_NAME) + " can't be used: ";
  if (fd < 0) return name + strerror(errno);
  struct stat st;
  std::string failure;
  std::string text;
  // Asked of the open descriptor, not the path, so the answer is about the very file read below.
  if (fstat(fd, &st) != 0) failure = strerror(errno);
  else if (!S_ISREG(st.st_mode)) failure = "it is not a regular file";
  else if (uint64_t(st.st_size) > UNINSTALL_LIST_MAX_BYTES) failure = "it is larger than 1 MiB";
  else {
    // Read one byte past the limit, in case the file grew since fstat.
    char buffer[1 << 16];
    // A file of exactly the limit passes: the loop runs once more and gets the 0 that marks its
    // end.
    while (text.size() <= UNINSTALL_LIST_MAX_BYTES) {
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        failure = strerror(errno);
        break;
      }
      if (n == 0) break;
      text.append(buffer, size_t(n));
    }
    if (failure.empty() && text.size() > UNINSTALL_LIST_MAX_BYTES) failure = "it is larger than 1 MiB";
  }
  close(fd);
  if (failure.empty()) failure = split_lines(text, lines);
  if (failure.empty()) return "";
  lines.clear();
  return name + failure + ". Nothing was removed.";
}
