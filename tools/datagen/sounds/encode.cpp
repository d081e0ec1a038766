// Ogg Vorbis encoding through libvorbisenc and a plain RIFF WAV writer.
#include "tools/datagen/sounds/encode.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Encodes a finished stereo sound in memory, either as Ogg Vorbis or as WAV. For Ogg, samples pass
// through the analysis state into blocks, packets and finally pages, which are appended to the
// result; the WAV writer puts a 44-byte header before interleaved samples.
void append_page(std::vector<uint8_t> &out, const ogg_page &page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

void append_u32le(std::vector<uint8_t> &out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void append_u16le(std::vector<uint8_t> &out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

std::vector<uint8_t> sound_encode_ogg(const StereoSound &sound, int serial, const std::string &title) {
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, 2, SYNTH_RATE, 0.5f) != 0) {
    // The info struct needs clearing even when setup fails, so this comes before the throw.
    vorbis_info_clear(&info);
    throw std::runtime_error("vorbis encoder refused 44.1 kHz stereo");
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_comment_add_tag(&comment, "TITLE", title.c_str());

  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_stream_state stream;
  // The block is built on dsp and dsp on info, so the clean-up at the end runs the other way and
  // clears info last.
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_init(&stream, serial);

  std::vector<uint8_t> out;
  ogg_packet id, comments, code;
  vorbis_analysis_headerout(&dsp, &comment, &id, &comments, &code);
  ogg_stream_packetin(&stream, &id);
  ogg_stream_packetin(&stream, &comments);
  ogg_stream_packetin(&stream, &code);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) append_page(out, page);  // audio starts on a fresh page

  const int chunk = 1024;
  int position = 0;
  bool done = false;
  while (!done) {
    // 2500 frames go in as 1024, 1024 and 452; then n is 0 and the end is signalled.
    int n = std::min(chunk, sound.frames() - position);
    if (n > 0) {
      float **buffer = vorbis_analysis_buffer(&dsp, n);
      for (int i = 0; i < n; ++i) {
        buffer[0][i] = static_cast<float>(sound.left[position + i]);
        buffer[1][i] = static_cast<float>(sound.right[position + i]);
      }
      vorbis_analysis_wrote(&dsp, n);
      position += n;
    } else {
      vorbis_analysis_wrote(&dsp, 0);  // end of stream
    }
    // The encoder buffers its input, so one chunk may yield no block or several; all that are
    // ready are drained before more is fed.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          append_page(out, page);
          // The only way out of the outer loop: the last page has been written, not merely the
          // last sample read.
          if (ogg_page_eos(&page)) done = true;
        }
      }
    }
  }

  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

std::vector<uint8_t> sound_encode_wav(const StereoSound &sound) {
  const uint32_t data_bytes = static_cast<uint32_t>(sound.frames()) * 4;
  std::vector<uint8_t> out;
  out.reserve(44 + data_bytes);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // Counts what follows this field: 4 bytes of "WAVE", 24 of format chunk and 8 of data header,
  // plus the samples. One second gives 176400 + 36 = 176436.
  append_u32le(out, 36 + data_bytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  append_u32le(out, 16);
  append_u16le(out, 1);  // PCM
  append_u16le(out, 2);
  append_u32le(out, SYNTH_RATE);
  append_u32le(out, SYNTH_RATE * 4);
  append_u16le(out, 4);
  append_u16le(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  append_u32le(out, data_bytes);
  auto sample = [](double v) {
    // Rounding comes before clamping: 1.0 gives 32767, and 1.1 gives 36044, which is cut to 32767
    // instead of wrapping to a negative value.
    long s = std::lround(v * 32767.0);
    return static_cast<uint16_t>(static_cast<int16_t>(std::clamp(s, -32768L, 32767L)));
  };
  for (int i = 0; i < sound.frames(); ++i) {
    append_u16le(out, sample(sound.left[i]));
    append_u16le(out, sample(sound.right[i]));
  }
  return out;
}
