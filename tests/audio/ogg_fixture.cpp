/*
 * Synthesises sine tones, encodes them as Ogg Vorbis and packs them into an archive on disk. Data
 * runs from sample vectors through the sound encoder into named members, then through the archive
 * writer into a file that is opened again for reading. Between those two stages a test can swap
 * single members in the list.
 */
#include "tests/audio/ogg_fixture.h"

#include <cmath>

#include "game/audio/sound.h"
#include "game/resources/archive.h"
#include "tools/datagen/archive_writer.h"
#include "tools/datagen/sounds/encode.h"

std::vector<uint8_t> ogg_encode(const std::vector<float> &left, const std::vector<float> &right, int serial) {
  // The shorter channel sets the length, so unequal inputs are cut to match instead of being read
  // past their end.
  const size_t frames = left.size() < right.size() ? left.size() : right.size();
  StereoSound sound;
  sound.left.assign(left.begin(), left.begin() + frames);
  sound.right.assign(right.begin(), right.begin() + frames);
  return sound_encode_ogg(sound, serial, "test tone");
}

std::vector<uint8_t> ogg_tone(int frames, double frequency, float amplitude, int serial) {
  std::vector<float> left(frames), right(frames);
  const double step = 2.0 * M_PI * frequency / FIXTURE_RATE;
  for (int i = 0; i < frames; i++) {
    left[i] = amplitude * static_cast<float>(std::sin(step * i));
    right[i] = amplitude * static_cast<float>(std::sin(1.5 * step * i));
  }
  return ogg_encode(left, right, serial);
}

std::vector<Member> fixture_effects() {
  std::vector<Member> members;
  for (int id = 0; id < SOUND_COUNT; id++) {
    // Id 4 gives 0.06 + 0.1 = 0.16 seconds, which is 7056 frames, at 380 Hz with serial 104.
    const double seconds = 0.06 + 0.025 * id;
    members.push_back({std::string(SOUND_FOLDER) + "/" + SOUND_FILE_NAMES[id],
                       ogg_tone(seconds_to_frames(seconds), 220.0 + 40.0 * id, 0.3f, 100 + id)});
  }
  return members;
}

void fixture_replace(std::vector<Member> &members, const std::string &name, std::vector<uint8_t> data) {
  for (Member &member : members) {
    if (member.name == name) {
      member.data = std::move(data);
      return;
    }
  }
  members.push_back({name, std::move(data)});
}

Archive *fixture_archive_open(const std::string &path, const std::vector<Member> &members) {
  if (!archive_write_file(path, members)) return nullptr;
  return file_archive_create(path.c_str());
}
