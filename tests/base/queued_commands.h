// Reads back the drawing commands queued on the render queue, so that tests of
// modules that draw can check what they asked for.
#pragma once

#include <string.h>

#include <vector>

#include "game/display/draw.h"
#include "game/display/render_queue.h"

struct QueuedCommand {
  int kind;
  std::vector<unsigned char> record;
  template <typename T>
  T as() const {
    T value;
    memcpy(&value, record.data(), sizeof(T));
    return value;
  }
};

// The commands of the frame being built (next = false) or of the one after it.
inline std::vector<QueuedCommand> queued_commands(bool next = false) {
  int index = render_queue.current.load();
  if (next) index = 1 - index;
  const CommandBuffer &buffer = render_queue.buffers[index];
  std::vector<QueuedCommand> commands;
  int at = 0;
  while (at < buffer.used) {
    int kind = buffer.bytes[at];
    int size = record_size(kind);
    if (size < 0 || at + 1 + size > buffer.used) break;
    commands.push_back({kind, std::vector<unsigned char>(buffer.bytes + at + 1,
                                                         buffer.bytes + at + 1 + size)});
    at += 1 + size;
  }
  return commands;
}

template <typename T>
std::vector<T> queued_records(int kind, bool next = false) {
  std::vector<T> records;
  for (const QueuedCommand &command : queued_commands(next))
    if (command.kind == kind) records.push_back(command.as<T>());
  return records;
}
