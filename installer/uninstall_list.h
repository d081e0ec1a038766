// "uninstall.txt" in the install folder: the manifest of what setup made,
// one absolute path a line, each ending in a line feed, in the order setup
// made them (a folder before what it holds). Uninstall removes the listed
// files and then the listed folders that are empty. The install folder
// itself, the uninstall program, the list and whatever the game writes (the
// players' preferences and scores) are never on it, so they stay.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

constexpr const char *UNINSTALL_LIST_NAME = "uninstall.txt";
constexpr size_t UNINSTALL_LIST_MAX_BYTES = 1 << 20;

// What one run of setup wrote, in order: every path (new or replaced, for
// the list) and those that did not exist before (what a failed run undoes).
struct Manifest {
  std::vector<std::string> written;
  std::vector<std::string> created;
  // `listed` is false for what must outlive an uninstall (the uninstall program).
  void add(const std::string &path, bool is_new, bool listed = true) {
    if (listed) written.push_back(path);
    if (is_new) created.push_back(path);
  }
};

// The list's text: each path on its own line.
std::string uninstall_list_text(const std::vector<std::string> &paths);

// Writes the text to <folder>/uninstall.txt through a temporary file and a
// rename, replacing an older list. True on success.
bool uninstall_list_write(const std::string &folder, const std::string &text);

// Reads a list file into its lines (without their line feeds; a carriage
// return before one is dropped). The file must be a regular file of at most
// UNINSTALL_LIST_MAX_BYTES, no line longer than PATH_MAX and no NUL byte in
// it; a FIFO or a device is never waited on. Returns "" on success, else
// what is wrong, and then `lines` is empty. A missing file gives
// UNINSTALL_LIST_MISSING.
std::string uninstall_list_read(const std::string &path, std::vector<std::string> &lines);

constexpr const char *UNINSTALL_LIST_MISSING = "Couldn't open uninstall info file.";
