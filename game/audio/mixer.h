// Inside the audio module: the mixer's state, the playback channels with their
// Ogg Vorbis decoders, and the effect table. Shared by audio.cpp (device and
// mixing), channel.cpp (loading and decoding) and sound.cpp (effects and
// requests), and by tests and tools that drive the mixer without a device.
// Everything but audio_mix and the volume runs on the main thread; the main
// thread changes channels and chunk queues only under SDL's audio lock
// (sound_update holds it for its whole pass).
#pragma once
#include <atomic>
#include <cstdint>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "game/audio/sound.h"
#include "game/base/list.h"

constexpr int AUDIO_CHANNELS = 16;
constexpr int AUDIO_RATE = 44100;
constexpr int AUDIO_BLOCK_FRAMES = 4096;
constexpr int AUDIO_FRAME_BYTES = 4;  // signed 16-bit stereo
// Blocks a playing channel keeps decoded ahead of the device (about 3 s).
constexpr int AUDIO_QUEUE_BLOCKS = 32;

enum {
  SOUND_LIMITED = 1u << 1,  // Sound.flags: max_instances applies
};
enum {
  CHANNEL_PLAYING = 1u << 0,
  CHANNEL_END = 1u << 8,  // the decoder has delivered its last sample
};

// One effect: its file, loaded whole on first play and kept until shutdown.
struct Sound {
  const char *file_name;  // inside the "ogg" folder; static text
  unsigned char *data;    // none until loaded
  int data_size;
  int max_instances;
  uint32_t flags;
};

// One decoded device block (or less, at the end of a sound): interleaved
// signed 16-bit little-endian stereo samples.
struct AudioChunk {
  int bytes;
  unsigned char *samples;  // right behind the record, in the same allocation
};

struct SoundChannel {
  int sound_id;
  int data_size;
  int position;  // read position of the decoder callbacks in sound->data
  uint32_t flags;
  bool decoder_open;  // ov_clear is owed
  OggVorbis_File decoder;
  Sound *sound;
  PtrList *chunks;  // AudioChunk queue, oldest first; owns its chunks
};

struct AudioState {
  int audio_enabled;  // 1 while the mixer is set up; everything is a no-op at 0
  bool device_open;
  SoundChannel channels[AUDIO_CHANNELS];
  int16_t *mix_buffer;
  int block_bytes;  // the device's block size in bytes (16384 as requested)
  std::atomic<int> effect_volume;
  Sound sounds[SOUND_COUNT];
  int *requests;  // ids asked for since the last sound_update, in order
  int request_count;
  int request_capacity;
};

// The module's one instance.
AudioState &audio_state();

// --- audio.cpp ---
// Sets up channels, effect table, request list and a mixing buffer of
// block_bytes without touching SDL, so the mixer can run with no device (tests,
// tools). audio_init calls it with the block size the device reports. 1 or -1.
int audio_mixer_open(int block_bytes);
// SDL's audio callback, on the audio thread: takes one chunk off every playing
// channel, sums them with the effect volume and saturation, and writes the sum
// to stream, freeing the chunks it has used. Never decodes, reads files,
// allocates or takes a lock (SDL holds its audio lock around the call).
void audio_mix(void *user_data, uint8_t *stream, int length);
// The summing part of audio_mix: fills mix_buffer and returns the byte length
// of the longest chunk taken (0 when no channel had one).
int audio_mix_channels(int length);

// --- channel.cpp ---
// Binds the idle channel to the effect and opens its decoder, loading the file
// from the archive on the effect's first play. Leaves the channel idle (and
// logs) when the file cannot be loaded.
void channel_start(SoundChannel *channel, int sound_id);
// Binds the idle channel to a sound whose data is already in memory.
void channel_open(SoundChannel *channel, Sound *sound, int sound_id);
// Decodes up to n device blocks onto the queue: the number added, or -1 when
// n <= 0, the channel is idle, or a chunk cannot be allocated.
int channel_decode(SoundChannel *channel, int n);
// Closes the decoder, clears the playing and end bits and frees every queued
// chunk. Nothing on an idle channel.
void channel_stop(SoundChannel *channel);
// Reads an effect's file from the archive into sound->data: 1 (also when it
// was already loaded) or -1 after logging.
int sound_load(Sound *sound);
// The decoder's data source callbacks over a channel's sound data.
size_t channel_read(void *buffer, size_t size, size_t count, void *channel);
int channel_seek(void *channel, ogg_int64_t offset, int whence);
int channel_close(void *channel);
long channel_tell(void *channel);

// --- sound.cpp ---
// Fills the effect table (files and instance limits); nothing is loaded.
void sound_table_fill(Sound *sounds);
// Serves the request list in order against the channels (starting, and for
// one-instance effects restarting); counts[] holds the playing channels per id.
void sound_serve_requests(int *counts);
// Empties the request list (keeping its storage) or frees it.
void sound_requests_clear();
void sound_requests_free();
