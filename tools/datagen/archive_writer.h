// Writes the game's archive format: a 32-bit big-endian directory size D, the
// directory entries (name length, name bytes shifted by NAME_SCRAMBLE, offset
// from D, size), then the member data in directory order.
#pragma once
#include <string>
#include <vector>

#include "tools/datagen/members.h"

std::vector<uint8_t> archive_build(const std::vector<Member> &members);
// Writes the archive to a file; false on failure.
bool archive_write_file(const std::string &path, const std::vector<Member> &members);
