/*
 * Lays the whole archive out in memory, then writes it to disk in one go, so sizes and offsets are
 * known before the first byte is stored.
 */
#include "tools/datagen/archive_writer.h"

#include <cstdio>
#include <memory>

#include "game/base/text.h"

namespace {

void put_u32(std::vector<uint8_t> &out, uint32_t v) {
  out.push_back(uint8_t(v >> 24));
  out.push_back(uint8_t(v >> 16));
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

}  // namespace

std::vector<uint8_t> archive_build(const std::vector<Member> &members) {
  // Starts at 4 because the size field counts itself; each entry adds three 32-bit numbers and its
  // name. One member named "a.txt" gives 4 + 12 + 5 = 21, where its data begins.
  uint32_t directory_size = 4;
  for (const Member &m : members) directory_size += 12 + uint32_t(m.name.size());

  std::vector<uint8_t> out;
  put_u32(out, directory_size);
  uint32_t offset = 0;
  for (const Member &m : members) {
    put_u32(out, uint32_t(m.name.size()));
    for (char c : m.name) out.push_back(uint8_t(uint8_t(c) + NAME_SCRAMBLE));
    put_u32(out, offset);
    put_u32(out, uint32_t(m.data.size()));
    offset += uint32_t(m.data.size());
  }
  for (const Member &m : members) out.insert(out.end(), m.data.begin(), m.data.end());
  return out;
}

bool archive_write_file(const std::string &path, const std::vector<Member> &members) {
  std::vector<uint8_t> bytes = archive_build(members);
  std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return false;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return false;
  // Flushing here brings out late write errors, since the result of the automatic close is
  // dropped.
  return std::fflush(file.get()) == 0;
}
