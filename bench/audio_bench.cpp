// What sound costs, side by side: the main thread's audio step per 20 ms tick
// with all sixteen channels playing, against the tick; the device callback's
// mixing per block, and decoding one block, against the block's 92.9 ms of
// audio. Costs are thread CPU time. Two kinds of effects: a long busy signal
// encoded here (chords, a sweep and noise) that keeps every channel decoding,
// and the game's own effects from the built archive (KALMIO_MEDIUM).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <ctime>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "game/audio/mixer.h"
#include "game/resources/archive.h"
#include "tests/audio/ogg_fixture.h"

namespace {

constexpr int BLOCK = AUDIO_BLOCK_FRAMES * AUDIO_FRAME_BYTES;
constexpr double TICK_MS = 20.0;
constexpr double BLOCK_MS = 1000.0 * AUDIO_BLOCK_FRAMES / AUDIO_RATE;

std::vector<uint8_t> busy_sound(double seconds, int serial) {
  const int frames = seconds_to_frames(seconds);
  std::vector<float> left(frames), right(frames);
  std::mt19937 random(serial);
  std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
  for (int i = 0; i < frames; i++) {
    const double t = static_cast<double>(i) / FIXTURE_RATE;
    const double sweep = std::sin(2 * M_PI * (200 + 400 * std::fmod(t, 1.0)) * t);
    left[i] = static_cast<float>(0.2 * std::sin(2 * M_PI * 330 * t) + 0.15 * sweep) + noise(random);
    right[i] = static_cast<float>(0.2 * std::sin(2 * M_PI * 495 * t) + 0.15 * sweep) + noise(random);
  }
  return ogg_encode(left, right, serial);
}

// An archive in /tmp whose "puzzle complete" effect (no instance limit) lasts
// long enough to keep sixteen channels busy for the whole measurement.
struct BenchArchive {
  std::string path = "/tmp/kalmio-audio-bench-" + std::to_string(getpid()) + ".dar";
  Archive *archive = nullptr;
  std::vector<uint8_t> long_sound;
  BenchArchive() {
    long_sound = busy_sound(40.0, 3);
    std::vector<Member> members = fixture_effects();
    fixture_replace(members, std::string(SOUND_FOLDER) + "/" + SOUND_FILE_NAMES[SOUND_PUZZLE_COMPLETE], long_sound);
    archive = fixture_archive_open(path, members);
  }
  ~BenchArchive() {
    file_archive_free(archive);
    unlink(path.c_str());
  }
};

BenchArchive &bench_archive() {
  static BenchArchive archive;
  return archive;
}

// The machine is shared, so costs are this thread's CPU time, not wall time.
double thread_seconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

void report_share(benchmark::State &state, double total_seconds, double worst_seconds, double budget_ms) {
  const double mean_ms = 1000.0 * total_seconds / static_cast<double>(state.iterations());
  state.counters["mean_ms"] = mean_ms;
  state.counters["worst_ms"] = 1000.0 * worst_seconds;
  state.counters["mean_%_of_budget"] = 100.0 * mean_ms / budget_ms;
}

// One tick of the main thread with sixteen channels playing in steady state:
// the device takes a block every 92.9 ms, so every 4.6 ticks each channel
// needs one block decoded. Only sound_update is timed.
void BM_SoundUpdateTick16Playing(benchmark::State &state) {
  if (!bench_archive().archive || audio_mixer_open(BLOCK) < 0) {
    state.SkipWithError("no fixture");
    return;
  }
  for (int i = 0; i < AUDIO_CHANNELS; i++) sound_play(SOUND_PUZZLE_COMPLETE);
  for (int i = 0; i < AUDIO_QUEUE_BLOCKS; i++) sound_update();  // the starts and the filling, untimed
  double debt_ms = 0, total = 0, worst = 0;
  for (auto _ : state) {
    for (debt_ms += TICK_MS; debt_ms >= BLOCK_MS; debt_ms -= BLOCK_MS) audio_mix_channels(BLOCK);
    const double start = thread_seconds();
    sound_update();
    const double spent = thread_seconds() - start;
    state.SetIterationTime(spent);
    total += spent;
    if (spent > worst) worst = spent;
  }
  int playing = 0;
  for (const SoundChannel &c : audio_state().channels) playing += (c.flags & CHANNEL_PLAYING) ? 1 : 0;
  if (playing != AUDIO_CHANNELS) state.SkipWithError("a channel ended during the measurement");
  report_share(state, total, worst, TICK_MS);
  audio_shutdown();
}
BENCHMARK(BM_SoundUpdateTick16Playing)->UseManualTime()->Iterations(1500)->Unit(benchmark::kMicrosecond);

// The tick in which a 3-second effect starts (the audio lock is held
// meanwhile): its first blocks are decoded, the rest over the following ticks.
void BM_SoundUpdateTickStartingOne(benchmark::State &state) {
  if (!bench_archive().archive || audio_mixer_open(BLOCK) < 0) {
    state.SkipWithError("no fixture");
    return;
  }
  double total = 0, worst = 0;
  for (auto _ : state) {
    for (SoundChannel &c : audio_state().channels) channel_stop(&c);
    sound_play(SOUND_PUZZLE_COMPLETE);
    const double start = thread_seconds();
    sound_update();
    const double spent = thread_seconds() - start;
    state.SetIterationTime(spent);
    total += spent;
    if (spent > worst) worst = spent;
  }
  report_share(state, total, worst, TICK_MS);
  audio_shutdown();
}
BENCHMARK(BM_SoundUpdateTickStartingOne)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The device callback with sixteen full blocks queued, against one block of audio.
void BM_MixBlock16Channels(benchmark::State &state) {
  if (audio_mixer_open(BLOCK) < 0) {
    state.SkipWithError("no mixer");
    return;
  }
  std::vector<uint8_t> stream(BLOCK);
  std::mt19937 random(5);
  double total = 0, worst = 0;
  for (auto _ : state) {
    for (SoundChannel &c : audio_state().channels) {
      c.flags |= CHANNEL_PLAYING;
      AudioChunk *chunk = static_cast<AudioChunk *>(malloc(sizeof(AudioChunk) + BLOCK));
      chunk->samples = reinterpret_cast<unsigned char *>(chunk + 1);
      chunk->bytes = BLOCK;
      int16_t *samples = reinterpret_cast<int16_t *>(chunk->samples);
      for (int i = 0; i < BLOCK / 2; i++) samples[i] = static_cast<int16_t>(random());
      list_append(c.chunks, chunk);
    }
    const double start = thread_seconds();
    audio_mix(nullptr, stream.data(), BLOCK);
    const double spent = thread_seconds() - start;
    state.SetIterationTime(spent);
    total += spent;
    if (spent > worst) worst = spent;
    benchmark::DoNotOptimize(stream.data());
  }
  for (SoundChannel &c : audio_state().channels) c.flags = 0;
  report_share(state, total, worst, BLOCK_MS);
  audio_shutdown();
}
BENCHMARK(BM_MixBlock16Channels)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Decoding one device block of the busy effect, against the block's duration.
void BM_DecodeOneBlock(benchmark::State &state) {
  if (audio_mixer_open(BLOCK) < 0) {
    state.SkipWithError("no mixer");
    return;
  }
  std::vector<uint8_t> &data = bench_archive().long_sound;
  Sound sound{};
  sound.file_name = "busy.ogg";
  sound.data = data.data();
  sound.data_size = static_cast<int>(data.size());
  SoundChannel &c = audio_state().channels[0];
  double total = 0, worst = 0;
  for (auto _ : state) {
    if (!(c.flags & CHANNEL_PLAYING) || (c.flags & CHANNEL_END)) {
      channel_stop(&c);
      channel_open(&c, &sound, SOUND_PUZZLE_COMPLETE);
    }
    const double start = thread_seconds();
    channel_decode(&c, 1);
    const double spent = thread_seconds() - start;
    state.SetIterationTime(spent);
    total += spent;
    if (spent > worst) worst = spent;
    list_clear(c.chunks);
  }
  report_share(state, total, worst, BLOCK_MS);
  channel_stop(&c);
  audio_shutdown();
}
BENCHMARK(BM_DecodeOneBlock)->UseManualTime()->Unit(benchmark::kMicrosecond);

Archive *open_game_archive(benchmark::State &state);

// Decoding one block of the game's own effects (the generated archive, when
// KALMIO_MEDIUM names a medium tree), all fifteen in turn; also given as what
// sixteen channels of them would cost per tick in steady state.
void BM_DecodeOneBlockGameEffects(benchmark::State &state) {
  Archive *archive = open_game_archive(state);
  if (!archive) return;
  SoundChannel &c = audio_state().channels[0];
  int id = 0;
  double total = 0, worst = 0;
  for (auto _ : state) {
    if (!(c.flags & CHANNEL_PLAYING) || (c.flags & CHANNEL_END)) {
      channel_stop(&c);
      channel_start(&c, id);
      id = (id + 1) % SOUND_COUNT;
      if (!(c.flags & CHANNEL_PLAYING)) {
        state.SkipWithError("an effect is missing from the archive");
        break;
      }
    }
    const double start = thread_seconds();
    channel_decode(&c, 1);
    const double spent = thread_seconds() - start;
    state.SetIterationTime(spent);
    total += spent;
    if (spent > worst) worst = spent;
    list_clear(c.chunks);
  }
  report_share(state, total, worst, BLOCK_MS);
  if (state.iterations() > 0) {
    const double mean_ms = 1000.0 * total / static_cast<double>(state.iterations());
    state.counters["16_channels_%_of_tick"] = 100.0 * AUDIO_CHANNELS * (TICK_MS / BLOCK_MS) * mean_ms / TICK_MS;
  }
  channel_stop(&c);
  audio_shutdown();
  file_archive_free(archive);
}
BENCHMARK(BM_DecodeOneBlockGameEffects)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The game's own effects with sixteen of them playing: a tick decodes a block
// ahead for the channels still filling their queue, counts, checks and retires
// channels; timed here without the ticks that start one (channels that end
// are restarted in an untimed step). Also the cost of the tick that starts
// one effect, for each of the fifteen in turn.
Archive *open_game_archive(benchmark::State &state) {
  const char *medium = getenv("KALMIO_MEDIUM");
  const std::string path = std::string(medium ? medium : "") + "/data/data.dar";
  Archive *archive = medium ? file_archive_create(path.c_str()) : nullptr;
  if (!archive || audio_mixer_open(BLOCK) < 0) {
    state.SkipWithError("set KALMIO_MEDIUM to a built medium tree");
    file_archive_free(archive);
    return nullptr;
  }
  return archive;
}

void BM_SoundUpdateTick16GameEffects(benchmark::State &state) {
  Archive *archive = open_game_archive(state);
  if (!archive) return;
  // The effects without an instance limit can fill every channel.
  const int unlimited[] = {SOUND_PUZZLE_COMPLETE, SOUND_INCORRECT_NUMBER, SOUND_PIECE_EMERGE};
  double debt_ms = 0, total = 0, worst = 0;
  int next = 0;
  for (auto _ : state) {
    for (debt_ms += TICK_MS; debt_ms >= BLOCK_MS; debt_ms -= BLOCK_MS) audio_mix_channels(BLOCK);
    int idle = 0;
    for (const SoundChannel &c : audio_state().channels) idle += (c.flags & CHANNEL_PLAYING) ? 0 : 1;
    if (idle > 0) {
      for (int i = 0; i < idle; i++) sound_play(unlimited[next++ % 3]);
      sound_update();
    }
    const double start = thread_seconds();
    sound_update();
    const double spent = thread_seconds() - start;
    state.SetIterationTime(spent);
    total += spent;
    if (spent > worst) worst = spent;
  }
  report_share(state, total, worst, TICK_MS);
  audio_shutdown();
  file_archive_free(archive);
}
BENCHMARK(BM_SoundUpdateTick16GameEffects)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_SoundUpdateTickStartingGameEffect(benchmark::State &state) {
  Archive *archive = open_game_archive(state);
  if (!archive) return;
  int id = 0;
  double total = 0, worst = 0;
  for (auto _ : state) {
    for (SoundChannel &c : audio_state().channels) channel_stop(&c);
    sound_play(id);
    id = (id + 1) % SOUND_COUNT;
    const double start = thread_seconds();
    sound_update();
    const double spent = thread_seconds() - start;
    state.SetIterationTime(spent);
    total += spent;
    if (spent > worst) worst = spent;
  }
  report_share(state, total, worst, TICK_MS);
  audio_shutdown();
  file_archive_free(archive);
}
BENCHMARK(BM_SoundUpdateTickStartingGameEffect)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
