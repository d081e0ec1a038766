// Untrusted bytes played as an effect through the per-tick audio step and the
// mixer: whatever the data, the channel must end, never read outside the data
// and leave nothing allocated. An input starting with 'E' edits a valid stream
// instead (bytes replaced, page checksums repaired so that the decoder, not the
// page reader, meets the damage, then cut short), which reaches far deeper than
// raw bytes would.
#include <ogg/ogg.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/audio/mixer.h"
#include "tests/audio/ogg_fixture.h"

namespace {

constexpr int BLOCK = AUDIO_BLOCK_FRAMES * AUDIO_FRAME_BYTES;

const std::vector<uint8_t> &valid_stream() {
  static const std::vector<uint8_t> stream = ogg_tone(seconds_to_frames(0.4), 440.0, 0.3f, 9);
  return stream;
}

void repair_checksums(std::vector<uint8_t> &bytes) {
  size_t at = 0;
  while (at + 27 <= bytes.size()) {
    if (memcmp(&bytes[at], "OggS", 4) != 0) {
      at++;
      continue;
    }
    const size_t segments = bytes[at + 26];
    const size_t header = 27 + segments;
    if (at + header > bytes.size()) return;
    size_t body = 0;
    for (size_t i = 0; i < segments; i++) body += bytes[at + 27 + i];
    if (at + header + body > bytes.size()) return;
    ogg_page page;
    page.header = &bytes[at];
    page.header_len = static_cast<long>(header);
    page.body = &bytes[at + header];
    page.body_len = static_cast<long>(body);
    ogg_page_checksum_set(&page);
    at += header + body;
  }
}

std::vector<uint8_t> edited_stream(const uint8_t *data, size_t size) {
  std::vector<uint8_t> bytes = valid_stream();
  for (size_t i = 3; i + 3 <= size; i += 3) bytes[((data[i] << 8) | data[i + 1]) % bytes.size()] ^= data[i + 2];
  repair_checksums(bytes);
  const size_t cut = ((data[1] << 8) | data[2]) % (bytes.size() + 1);
  bytes.resize(bytes.size() - cut);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = audio_mixer_open(BLOCK) == 1;
  if (!ready) return 0;
  std::vector<uint8_t> bytes = size >= 3 && data[0] == 'E' ? edited_stream(data, size) : std::vector<uint8_t>(data, data + size);
  // An exact-size copy, so that a read past the end is caught.
  unsigned char *copy = static_cast<unsigned char *>(malloc(bytes.empty() ? 1 : bytes.size()));
  if (!bytes.empty()) memcpy(copy, bytes.data(), bytes.size());

  // The effect counts as loaded: sound_update serves it without the archive.
  Sound &sound = audio_state().sounds[SOUND_PUZZLE_COMPLETE];
  sound.data = copy;
  sound.data_size = static_cast<int>(bytes.size());
  sound_play(SOUND_PUZZLE_COMPLETE);
  sound_update();
  // A block mixed per pass; a few kilobytes cannot hold minutes of sound.
  int passes = 0;
  while ((audio_state().channels[0].flags & CHANNEL_PLAYING) && passes < 4000) {
    audio_mix_channels(BLOCK);
    sound_update();
    passes++;
  }
  if (audio_state().channels[0].flags & CHANNEL_PLAYING) abort();  // it never ended
  sound.data = nullptr;
  sound.data_size = 0;
  free(copy);
  return 0;
}
