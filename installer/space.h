// The free-space line of the setup dialog and the rule behind it: the file
// system that will hold the install folder must have room, for an ordinary
// user, for everything setup copies.
#pragma once
#include <cstdint>
#include <string>

struct SpaceCheck {
  bool ok = false;   // the folder is valid and its file system has room
  std::string line;  // what the dialog shows; "" for an invalid folder
};

// Whole megabytes (2^20 bytes) needed for `bytes`, rounded up.
uint64_t megabytes_needed(uint64_t bytes);

// "Disk <mount> <free>MB Free (OK)" when free_mb >= needed_mb, else
// "... (Not enough space - <needed> MB needed)". With no free megabytes at all
// (also what an unreadable file system reports) the line is empty and not ok.
SpaceCheck space_line(const std::string &mount_point, uint64_t free_mb, uint64_t needed_mb);

// The check for an install folder (already made absolute by
// folder_from_text; "" gives an empty line): looks at the file system of its
// nearest existing ancestor.
SpaceCheck space_check(const std::string &folder, uint64_t needed_bytes);

// The mount point of the file system holding `existing_path`.
std::string mount_point_of(const std::string &existing_path);
