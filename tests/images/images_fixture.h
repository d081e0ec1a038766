// Shared set-up of the image tests: an in-memory display at a chosen depth, a
// small archive of hand-written pictures, and a captured error log.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/base/error_log.h"
#include "game/display/render_queue.h"
#include "game/display/video.h"
#include "game/resources/archive.h"
#include "tools/datagen/archive_writer.h"

// A display without a window at 16 or 32 bits, colour key set up.
inline bool display_at_depth(int bits_per_pixel) {
  video_shutdown();
  render_queue_reset();
  return video_init_memory(bits_per_pixel) == 1 && color_key_init() == 1;
}

// A uniquely named file in the temporary folder, removed with the object.
struct TempFile {
  std::string path;
  explicit TempFile(const char *stem) {
    char name[] = "/tmp/kalmio-images-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path = std::string(name) + "-" + stem;
    std::rename(name, path.c_str());
  }
  ~TempFile() { std::remove(path.c_str()); }
  std::string read() const {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

// The program's archive made from the given members, for the test's lifetime.
struct ArchiveFixture {
  TempFile file{"data.dar"};
  Archive *archive = nullptr;
  explicit ArchiveFixture(const std::vector<Member> &members) {
    if (archive_write_file(file.path, members)) archive = file_archive_create(file.path.c_str());
  }
  ~ArchiveFixture() { file_archive_free(archive); }
};

inline Member xpm_member(const std::string &name, const std::string &text) {
  return Member{"xpm/" + name, std::vector<uint8_t>(text.begin(), text.end())};
}

// Sends the error log to a file while alive; the text logged so far on demand.
struct LogCapture {
  TempFile file{"errorlog.log"};
  LogCapture() {
    error_log_set_path(file.path.c_str());
    error_log_set_mode(LOG_MODE_FILE);
  }
  ~LogCapture() { error_log_set_mode(LOG_MODE_STDERR); }
  std::string text() const { return file.read(); }
};

// An XPM text in the game's subset: header, colour lines, rows.
inline std::string xpm_text(const std::string &header, const std::vector<std::string> &colours,
                            const std::vector<std::string> &rows) {
  std::string text = "/* XPM */\nstatic char *picture[] = {\n\"" + header + "\",\n";
  for (const std::string &c : colours) text += "\"" + c + "\",\n";
  text += "/* pixels */\n";
  for (size_t i = 0; i < rows.size(); ++i) text += "\"" + rows[i] + (i + 1 < rows.size() ? "\",\n" : "\"\n");
  return text + "};\n";
}

// The commands queued on the frame being built: kind and record bytes.
struct QueuedCommand {
  int kind;
  std::vector<unsigned char> record;
  template <typename T>
  T as() const {
    T value{};
    std::memcpy(&value, record.data(), sizeof value < record.size() ? sizeof value : record.size());
    return value;
  }
};
inline std::vector<QueuedCommand> queued_commands(int which) {
  const CommandBuffer &buffer = render_queue.buffers[which];
  std::vector<QueuedCommand> commands;
  for (int at = 0; at < buffer.used;) {
    const int kind = buffer.bytes[at];
    const int size = record_size(kind);
    if (size < 0) break;
    commands.push_back({kind, std::vector<unsigned char>(buffer.bytes + at + 1, buffer.bytes + at + 1 + size)});
    at += 1 + size;
  }
  return commands;
}
inline std::vector<QueuedCommand> current_frame() { return queued_commands(render_queue.current.load()); }
inline std::vector<QueuedCommand> next_frame() { return queued_commands(1 - render_queue.current.load()); }

// One pixel of a display-format buffer of 800-pixel rows, unpacked.
struct Rgb8 {
  int r, g, b;
  bool operator==(const Rgb8 &o) const { return r == o.r && g == o.g && b == o.b; }
};
inline std::ostream &operator<<(std::ostream &out, const Rgb8 &c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
inline Rgb8 pixel_at(const unsigned char *frame, int x, int y) {
  uint8_t r, g, b;
  pixel_unpack(frame + ((y * SCREEN_WIDTH + x) << video.pixel_shift), &r, &g, &b);
  return {r, g, b};
}
