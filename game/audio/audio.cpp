// The audio device and the mixer: opens SDL's device, sums the channels'
// decoded blocks in its callback, and runs the per-tick audio step.
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "game/audio/mixer.h"
#include "game/base/error_log.h"

namespace {

AudioState state;

void chunk_free(void *chunk) { free(chunk); }

void sdl_callback(void *user_data, Uint8 *stream, int length) { audio_mix(user_data, stream, length); }

// Releases everything the mixer holds; the device must already be closed.
void mixer_close() {
  for (SoundChannel &channel : state.channels) {
    channel_stop(&channel);
    list_free(channel.chunks);
    channel.chunks = nullptr;
  }
  for (Sound &sound : state.sounds) {
    free(sound.data);
    sound.data = nullptr;
    sound.data_size = 0;
  }
  sound_requests_free();
  free(state.mix_buffer);
  state.mix_buffer = nullptr;
  state.block_bytes = 0;
  state.audio_enabled = 0;
}

// Blocks a playing channel decodes in one audio step. Decoding is spread over
// ticks so that starting an effect never makes a tick long: a channel first
// gets DECODE_START_BLOCKS, enough to play from without a gap, then one block
// a tick, while the device takes one block every 93 ms (four to five ticks).
constexpr int DECODE_START_BLOCKS = 2;
int blocks_to_decode(int queued) {
  const int room = AUDIO_QUEUE_BLOCKS - queued;
  const int step = queued < DECODE_START_BLOCKS ? DECODE_START_BLOCKS - queued : 1;
  return room < step ? room : step;
}

}  // namespace

AudioState &audio_state() { return state; }

int audio_mixer_open(int block_bytes) {
  if (state.audio_enabled) return 1;
  if (block_bytes <= 0 || block_bytes % AUDIO_FRAME_BYTES != 0) return -1;
  for (SoundChannel &channel : state.channels) {
    memset(&channel, 0, sizeof channel);
    channel.chunks = list_create();
    if (!channel.chunks) {
      mixer_close();
      return -1;
    }
    list_set_free_func(channel.chunks, chunk_free);
  }
  sound_table_fill(state.sounds);
  sound_requests_clear();
  state.mix_buffer = static_cast<int16_t *>(calloc(1, block_bytes));
  if (!state.mix_buffer) {
    error_log_out_of_memory();
    mixer_close();
    return -1;
  }
  state.block_bytes = block_bytes;
  state.effect_volume.store(128, std::memory_order_relaxed);
  state.audio_enabled = 1;
  return 1;
}

int audio_init() {
  if (state.audio_enabled) return 1;
  SDL_AudioSpec wanted;
  SDL_AudioSpec obtained;
  memset(&wanted, 0, sizeof wanted);
  memset(&obtained, 0, sizeof obtained);
  wanted.freq = AUDIO_RATE;
  wanted.format = AUDIO_S16LSB;
  wanted.channels = 2;
  wanted.samples = AUDIO_BLOCK_FRAMES;
  wanted.callback = sdl_callback;
  wanted.userdata = nullptr;
  SDL_AudioSpec request = wanted;
  if (SDL_OpenAudio(&request, &obtained) < 0) return -1;
  int block_bytes = obtained.size;
  if (obtained.freq != wanted.freq || obtained.format != wanted.format || obtained.channels != wanted.channels) {
    // The device offers another format: let SDL convert from ours, since the
    // decoded blocks are always 44.1 kHz signed 16-bit stereo.
    SDL_CloseAudio();
    request = wanted;
    if (SDL_OpenAudio(&request, nullptr) < 0) return -1;
    block_bytes = AUDIO_BLOCK_FRAMES * AUDIO_FRAME_BYTES;
  }
  if (audio_mixer_open(block_bytes) < 0) {
    SDL_CloseAudio();
    return -1;
  }
  // The audio thread takes this lock around every callback: taking it once
  // here hands it the finished set-up before its first mixing.
  SDL_LockAudio();
  state.device_open = true;
  SDL_UnlockAudio();
  error_log_verbose("Sound enabled.\n");
  return 1;
}

void audio_set_volume(int volume) {
  if (volume < 0) volume = 0;
  if (volume > 128) volume = 128;
  state.effect_volume.store(volume, std::memory_order_relaxed);
}

void audio_unpause() {
  if (state.audio_enabled && state.device_open) SDL_PauseAudio(0);
}

void audio_shutdown() {
  if (state.device_open) {
    SDL_PauseAudio(1);
    SDL_CloseAudio();  // waits for the audio thread, so nothing below races it
    state.device_open = false;
  }
  mixer_close();
}

int audio_mix_channels(int length) {
  if (length > state.block_bytes) length = state.block_bytes;
  if (length <= 0) return 0;
  int16_t *mix = state.mix_buffer;
  memset(mix, 0, length);
  const int volume = state.effect_volume.load(std::memory_order_relaxed);
  int longest = 0;
  for (SoundChannel &channel : state.channels) {
    if (!(channel.flags & CHANNEL_PLAYING) || !channel.chunks || channel.chunks->count == 0) continue;
    int it = list_first();
    AudioChunk *chunk = static_cast<AudioChunk *>(list_next(channel.chunks, &it));
    if (!chunk) continue;
    list_remove(channel.chunks, chunk);
    list_compact_ordered(channel.chunks);
    const int bytes = chunk->bytes < length ? chunk->bytes : length;
    const int16_t *samples = reinterpret_cast<const int16_t *>(chunk->samples);
    int16_t *sum = mix;
    for (int i = 0; i < bytes / 2; i++) {
      int v = sum[i] + ((samples[i] * volume) >> 7);
      if (v > 32767) v = 32767;
      if (v < -32768) v = -32768;
      sum[i] = static_cast<int16_t>(v);
    }
    if (bytes > longest) longest = bytes;
    free(chunk);
  }
  return longest;
}

void audio_mix(void *, uint8_t *stream, int length) {
  // SDL hands over a silent block on every version, but the sum must not
  // depend on it: the rest of a block behind a short last chunk stays silent.
  memset(stream, 0, length);
  const int longest = audio_mix_channels(length);
  if (longest > 0) SDL_MixAudio(stream, reinterpret_cast<const Uint8 *>(state.mix_buffer), longest, SDL_MIX_MAXVOLUME);
}

void sound_update() {
  if (!state.audio_enabled) return;
  if (state.device_open) SDL_LockAudio();
  int counts[SOUND_COUNT] = {};
  for (const SoundChannel &channel : state.channels)
    if (channel.flags & CHANNEL_PLAYING) counts[channel.sound_id]++;
  sound_serve_requests(counts);
  for (SoundChannel &channel : state.channels) {
    if (!(channel.flags & CHANNEL_PLAYING)) continue;
    if (channel.flags & CHANNEL_END) {
      if (channel.chunks->count == 0) channel_stop(&channel);
      continue;
    }
    // A full queue is simply up to date; only a failed decode ends the channel.
    const int wanted = blocks_to_decode(channel.chunks->count);
    if (wanted > 0 && channel_decode(&channel, wanted) < 0) channel_stop(&channel);
  }
  if (state.device_open) SDL_UnlockAudio();
  sound_requests_clear();
}
