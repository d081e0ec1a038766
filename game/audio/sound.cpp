// The sixteen sound effects and the play requests made between two audio
// steps; requests are served in order, one-instance effects restarting.
#include <cstdlib>

#include "game/audio/mixer.h"
#include "game/base/error_log.h"

namespace {
// 1: one instance at a time (a new request restarts it); 0: no limit.
constexpr int SOUND_MAX_INSTANCES[SOUND_COUNT] = {1, 1, 1, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr int REQUEST_GROWTH = 16;
}  // namespace

void sound_table_fill(Sound *sounds) {
  for (int id = 0; id < SOUND_COUNT; id++) {
    Sound &sound = sounds[id];
    sound.file_name = SOUND_FILE_NAMES[id];
    sound.data = nullptr;
    sound.data_size = 0;
    sound.max_instances = SOUND_MAX_INSTANCES[id];
    sound.flags = SOUND_MAX_INSTANCES[id] ? SOUND_LIMITED : 0;
  }
}

void sound_play(int id) {
  AudioState &state = audio_state();
  if (!state.audio_enabled || id < 0 || id >= SOUND_COUNT) return;
  if (state.request_count == state.request_capacity) {
    const int capacity = state.request_capacity + REQUEST_GROWTH;
    int *grown = static_cast<int *>(realloc(state.requests, capacity * sizeof(int)));
    if (!grown) {
      error_log_out_of_memory();
      return;
    }
    state.requests = grown;
    state.request_capacity = capacity;
  }
  state.requests[state.request_count++] = id;
}

void sound_serve_requests(int *counts) {
  AudioState &state = audio_state();
  for (int r = 0; r < state.request_count; r++) {
    const int id = state.requests[r];
    const Sound &sound = state.sounds[id];
    const bool restart = (sound.flags & SOUND_LIMITED) && counts[id] >= sound.max_instances;
    // The walk ends at the first idle channel; a restart stops the instances
    // it passes on the way, so one on a higher channel keeps playing.
    SoundChannel *idle = nullptr;
    for (SoundChannel &channel : state.channels) {
      if (restart && (channel.flags & CHANNEL_PLAYING) && channel.sound_id == id) channel_stop(&channel);
      if (!(channel.flags & CHANNEL_PLAYING)) {
        idle = &channel;
        break;
      }
    }
    if (!idle) return;  // every channel busy: this and every later request wait for nothing
    channel_start(idle, id);
    if (idle->flags & CHANNEL_PLAYING) counts[id]++;
  }
}

void sound_requests_clear() { audio_state().request_count = 0; }

void sound_requests_free() {
  AudioState &state = audio_state();
  free(state.requests);
  state.requests = nullptr;
  state.request_count = 0;
  state.request_capacity = 0;
}
