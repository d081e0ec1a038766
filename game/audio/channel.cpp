// Playback channels: loading an effect's Ogg Vorbis file from the archive once,
// and decoding it from memory into device-block chunks through libvorbisfile's
// callbacks, each channel with its own read position.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/audio/mixer.h"
#include "game/base/error_log.h"
#include "game/base/text.h"
#include "game/resources/archive.h"

int sound_load(Sound *sound) {
  if (sound->data) return 1;
  char *name = nullptr;
  if (text_format(&name, "%s/%s", SOUND_FOLDER, sound->file_name) < 0) return -1;
  const int handle = file_archive_open_member(name);
  const int size = handle < 0 ? -1 : file_archive_member_size(name);
  if (size < 0) {
    error_log_write("Warning: Could not open sound file %s\n", name);
    free(name);
    return -1;
  }
  // One byte at least, so that an empty member is a loaded (if silent) sound.
  unsigned char *data = static_cast<unsigned char *>(malloc(size > 0 ? size : 1));
  if (!data) {
    error_log_out_of_memory();
    free(name);
    return -1;
  }
  int done = 0;
  while (done < size) {
    const ssize_t got = read(handle, data + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<int>(got);
  }
  if (done < size) {
    error_log_write("Warning: Could not read sound file %s\n", name);
    free(data);
    free(name);
    return -1;
  }
  free(name);
  sound->data = data;
  sound->data_size = size;
  return 1;
}

size_t channel_read(void *buffer, size_t size, size_t count, void *source) {
  SoundChannel *channel = static_cast<SoundChannel *>(source);
  const long long left = static_cast<long long>(channel->data_size) - channel->position;
  if (size == 0 || left <= 0) return 0;
  // Whole items only, as fread delivers them (the decoder asks for bytes).
  size_t items = count;
  if (static_cast<unsigned long long>(items) > static_cast<unsigned long long>(left) / size) items = left / size;
  if (items == 0) return 0;
  memcpy(buffer, channel->sound->data + channel->position, items * size);
  channel->position += static_cast<int>(items * size);
  return items;
}

int channel_seek(void *source, ogg_int64_t offset, int whence) {
  SoundChannel *channel = static_cast<SoundChannel *>(source);
  ogg_int64_t base;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = channel->position; break;
    case SEEK_END: base = channel->data_size; break;
    default: return -1;
  }
  // A target outside the data is refused: the read callback copies from
  // data + position and must never be pointed before or past the file.
  if (offset < -channel->data_size - 1LL || offset > channel->data_size + 1LL) return -1;
  const ogg_int64_t target = base + offset;
  if (target < 0 || target > channel->data_size) return -1;
  channel->position = static_cast<int>(target);
  return channel->position;
}

int channel_close(void *) { return 1; }  // the data stays cached in its Sound

long channel_tell(void *source) { return static_cast<SoundChannel *>(source)->position; }

void channel_open(SoundChannel *channel, Sound *sound, int sound_id) {
  channel->sound_id = sound_id;
  channel->data_size = sound->data_size;
  channel->position = 0;
  channel->sound = sound;
  channel->flags = CHANNEL_PLAYING;
  const ov_callbacks callbacks = {channel_read, channel_seek, channel_close, channel_tell};
  channel->decoder_open = ov_open_callbacks(channel, &channel->decoder, nullptr, 0, callbacks) == 0;
  // Data that is not Ogg Vorbis plays as a sound without samples: the channel
  // is retired on the next pass.
  if (!channel->decoder_open) channel->flags |= CHANNEL_END;
}

void channel_start(SoundChannel *channel, int sound_id) {
  channel->sound_id = sound_id;
  channel->flags = 0;
  Sound *sound = &audio_state().sounds[sound_id];
  if (sound_load(sound) < 0) return;
  channel_open(channel, sound, sound_id);
}

int channel_decode(SoundChannel *channel, int n) {
  const int block = audio_state().block_bytes;
  if (n <= 0 || !(channel->flags & CHANNEL_PLAYING) || block <= 0) return -1;
  int added = 0;
  for (int i = 0; i < n && !(channel->flags & CHANNEL_END); i++) {
    AudioChunk *chunk = static_cast<AudioChunk *>(malloc(sizeof(AudioChunk) + block));
    if (!chunk) {
      error_log_out_of_memory();
      return -1;
    }
    chunk->samples = reinterpret_cast<unsigned char *>(chunk + 1);
    chunk->bytes = 0;
    while (chunk->bytes < block) {
      int section = 0;
      const long got = channel->decoder_open
                           ? ov_read(&channel->decoder, reinterpret_cast<char *>(chunk->samples) + chunk->bytes,
                                     block - chunk->bytes, 0, 2, 1, &section)
                           : -1;
      if (got <= 0) {
        channel->flags |= CHANNEL_END;
        break;
      }
      chunk->bytes += static_cast<int>(got);
    }
    if (chunk->bytes == 0) {
      free(chunk);
      break;
    }
    if (list_append(channel->chunks, chunk) < 0) {
      free(chunk);
      return -1;
    }
    added++;
  }
  return added;
}

void channel_stop(SoundChannel *channel) {
  if (!(channel->flags & CHANNEL_PLAYING)) return;
  if (channel->decoder_open) ov_clear(&channel->decoder);
  channel->decoder_open = false;
  channel->flags &= ~(CHANNEL_PLAYING | CHANNEL_END);
  list_clear(channel->chunks);
}
