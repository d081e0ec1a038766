/*
 * Measures the free space where the install folder will be and words the result. Free space is
 * rounded down and the need rounded up to whole megabytes, so rounding cannot make too small a
 * disk pass.
 */
#include "installer/space.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include "installer/paths.h"

// 1048576 bytes need 1 megabyte and 1048577 need 2.
uint64_t megabytes_needed(uint64_t bytes) { return (bytes + (uint64_t(1) << 20) - 1) >> 20; }

SpaceCheck space_line(const std::string &mount_point, uint64_t free_mb, uint64_t needed_mb) {
  SpaceCheck check;
  if (free_mb == 0) return check;
  check.ok = free_mb >= needed_mb;
  check.line = "Disk " + mount_point + " " + std::to_string(free_mb) + "MB Free";
  check.line += check.ok ? " (OK)" : " (Not enough space - " + std::to_string(needed_mb) + " MB needed)";
  return check;
}

std::string mount_point_of(const std::string &existing_path) {
  std::string path = real_path_of(existing_path);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return path;
  // Climb while the parent lies on the same device.
  while (path != "/") {
    size_t slash = path.rfind('/');
    std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    struct stat parent_st;
    // With /home on its own device, "/home/u" climbs to "/home" and stops there, since "/" reports
    // another device.
    if (stat(parent.c_str(), &parent_st) != 0 || parent_st.st_dev != st.st_dev) break;
    path = parent;
  }
  return path;
}

SpaceCheck space_check(const std::string &folder, uint64_t needed_bytes) {
  if (folder.empty()) return {};
  std::string existing = folder;
  while (!path_is_directory(existing)) {
    size_t slash = existing.rfind('/');
    existing = slash == 0 ? "/" : existing.substr(0, slash);
  }
  struct statvfs fs;
  uint64_t free_mb = 0;
  // f_bavail leaves out blocks reserved for root. A failed statvfs keeps the 0, for which
  // space_line gives an empty line.
  if (statvfs(existing.c_str(), &fs) == 0) free_mb = (uint64_t(fs.f_bavail) * fs.f_frsize) >> 20;
  return space_line(mount_point_of(existing), free_mb, megabytes_needed(needed_bytes));
}
