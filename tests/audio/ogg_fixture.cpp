#include "tests/audio/ogg_fixture.h"

#include <vorbis/vorbisenc.h>

#include <cmath>

#include "game/audio/sound.h"
#include "game/resources/archive.h"
#include "tools/datagen/archive_writer.h"

namespace {

void append_page(std::vector<uint8_t> &out, const ogg_page &page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> ogg_encode(const std::vector<float> &left, const std::vector<float> &right, int serial) {
  std::vector<uint8_t> out;
  const int frames = static_cast<int>(left.size() < right.size() ? left.size() : right.size());
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, 2, FIXTURE_RATE, 0.1f) != 0) {
    vorbis_info_clear(&info);
    return out;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);

  ogg_packet header, header_comment, header_code;
  vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &header_comment);
  ogg_stream_packetin(&stream, &header_code);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page)) append_page(out, page);

  int done = 0;
  bool finished = false;
  while (!finished) {
    const int n = frames - done < 1024 ? frames - done : 1024;
    if (n > 0) {
      float **buffer = vorbis_analysis_buffer(&dsp, n);
      for (int i = 0; i < n; i++) {
        buffer[0][i] = left[done + i];
        buffer[1][i] = right[done + i];
      }
      vorbis_analysis_wrote(&dsp, n);
      done += n;
    } else {
      vorbis_analysis_wrote(&dsp, 0);
      finished = true;
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) append_page(out, page);
      }
    }
  }
  while (ogg_stream_flush(&stream, &page)) append_page(out, page);

  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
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
