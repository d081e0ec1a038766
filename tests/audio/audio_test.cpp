// The mixer: summing decoded blocks, the volume, the per-tick audio step, and
// the real device (SDL's dummy driver, and no device at all).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "game/audio/mixer.h"
#include "game/resources/archive.h"
#include "tests/audio/ogg_fixture.h"
#include "tests/base/test_support.h"

namespace {

constexpr int BLOCK = AUDIO_BLOCK_FRAMES * AUDIO_FRAME_BYTES;
constexpr int BLOCK_SAMPLES = BLOCK / 2;

SoundChannel &channel(int index) { return audio_state().channels[index]; }

// Queues a chunk of `count` samples of one value on a channel marked playing.
void push_chunk(int index, int16_t value, int count = BLOCK_SAMPLES) {
  SoundChannel &c = channel(index);
  c.flags |= CHANNEL_PLAYING;
  AudioChunk *chunk = static_cast<AudioChunk *>(malloc(sizeof(AudioChunk) + BLOCK));
  chunk->samples = reinterpret_cast<unsigned char *>(chunk + 1);
  chunk->bytes = count * 2;
  int16_t *samples = reinterpret_cast<int16_t *>(chunk->samples);
  for (int i = 0; i < count; i++) samples[i] = value;
  ASSERT_GE(list_append(c.chunks, chunk), 0);
}

int16_t sample_at(const std::vector<uint8_t> &stream, int i) {
  int16_t s;
  memcpy(&s, &stream[i * 2], 2);
  return s;
}

class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(audio_mixer_open(BLOCK), 1); }
  void TearDown() override { audio_shutdown(); }
};

TEST_F(MixerTest, SumSaturatesAndFollowsTheVolume) {
  struct Case {
    int volume;
    int16_t a, b;
    int16_t expected;
  } cases[] = {
      {128, 30000, 10000, 32767},  {128, -30000, -10000, -32768}, {128, 1000, -3000, -2000},
      {64, 30000, 10000, 20000},   {0, 30000, 10000, 0},          {64, -3, 0, -2},  // arithmetic shift rounds down
      {128, 32767, 32767, 32767},
  };
  for (const Case &k : cases) {
    audio_set_volume(k.volume);
    push_chunk(0, k.a);
    push_chunk(9, k.b);
    std::vector<uint8_t> stream(BLOCK, 0x55);
    audio_mix(nullptr, stream.data(), BLOCK);
    EXPECT_EQ(sample_at(stream, 0), k.expected) << k.volume << " " << k.a << " " << k.b;
    EXPECT_EQ(sample_at(stream, BLOCK_SAMPLES - 1), k.expected);
  }
}

TEST_F(MixerTest, VolumeIsLimited) {
  struct Case {
    int set, stored;
  } cases[] = {{200, 128}, {-5, 0}, {64, 64}, {128, 128}, {0, 0}};
  for (const Case &k : cases) {
    audio_set_volume(k.set);
    EXPECT_EQ(audio_state().effect_volume.load(), k.stored) << k.set;
  }
}

TEST_F(MixerTest, EachBlockTakesOneChunkFromEveryPlayingChannel) {
  push_chunk(0, 100);
  push_chunk(0, 200);
  push_chunk(3, 1000, 10);  // the short last chunk of a sound
  std::vector<uint8_t> stream(BLOCK, 0x55);

  audio_mix(nullptr, stream.data(), BLOCK);
  EXPECT_EQ(sample_at(stream, 0), 1100);
  EXPECT_EQ(sample_at(stream, 9), 1100);
  EXPECT_EQ(sample_at(stream, 10), 100);
  EXPECT_EQ(sample_at(stream, BLOCK_SAMPLES - 1), 100);
  EXPECT_EQ(channel(0).chunks->count, 1);
  EXPECT_EQ(channel(3).chunks->count, 0);

  std::fill(stream.begin(), stream.end(), 0x55);
  audio_mix(nullptr, stream.data(), BLOCK);
  EXPECT_EQ(sample_at(stream, 0), 200);

  // Only a short chunk: it is all that is mixed, the rest of the block is silent.
  push_chunk(5, -7, 10);
  std::fill(stream.begin(), stream.end(), 0x55);
  EXPECT_EQ(audio_mix_channels(BLOCK), 20);
  push_chunk(5, -7, 10);
  audio_mix(nullptr, stream.data(), BLOCK);
  EXPECT_EQ(sample_at(stream, 9), -7);
  EXPECT_EQ(std::vector<uint8_t>(stream.begin() + 20, stream.end()), std::vector<uint8_t>(BLOCK - 20, 0));

  // Nothing queued: silence.
  std::fill(stream.begin(), stream.end(), 0x55);
  audio_mix(nullptr, stream.data(), BLOCK);
  EXPECT_EQ(stream, std::vector<uint8_t>(BLOCK, 0));
}

// The per-tick step with effects from an archive, mixing by hand.
class UpdateTest : public MixerTest {
 protected:
  void open_archive(std::vector<Member> members) {
    archive_ = fixture_archive_open(dir_.file("data.dar"), members);
    ASSERT_NE(archive_, nullptr);
  }
  void TearDown() override {
    MixerTest::TearDown();
    file_archive_free(archive_);
  }
  // Mixes one block; true when it held any sound.
  static bool mix_block() {
    std::vector<uint8_t> stream(BLOCK);
    audio_mix(nullptr, stream.data(), BLOCK);
    return stream != std::vector<uint8_t>(BLOCK, 0);
  }
  TempDir dir_;
  Archive *archive_ = nullptr;
};

// Decoding is spread over ticks: two blocks the tick an effect starts, then
// one a tick, faster than the device takes them, so playback has no gap.
TEST_F(UpdateTest, EffectStartsWithTwoBlocksAndGainsOneEachTick) {
  std::vector<Member> members = fixture_effects();
  fixture_replace(members, "ogg/puzzle_complete.ogg", ogg_tone(seconds_to_frames(1.5)));
  open_archive(members);
  sound_play(SOUND_PUZZLE_COMPLETE);
  sound_update();
  SoundChannel &c = channel(0);
  ASSERT_TRUE(c.flags & CHANNEL_PLAYING);
  EXPECT_EQ(c.chunks->count, 2);
  for (int tick = 0; tick < 15; tick++) {
    EXPECT_FALSE(c.flags & CHANNEL_END) << tick;
    sound_update();
    EXPECT_EQ(c.chunks->count, 3 + tick);
  }
  EXPECT_TRUE(c.flags & CHANNEL_END);
  ASSERT_EQ(c.chunks->count, 17);
  EXPECT_EQ(static_cast<AudioChunk *>(c.chunks->items[16])->bytes, seconds_to_frames(1.5) * AUDIO_FRAME_BYTES % BLOCK);

  // It keeps its channel until the mixer has taken the last chunk.
  for (int block = 0; block < 17; block++) {
    sound_update();
    EXPECT_TRUE(c.flags & CHANNEL_PLAYING) << block;
    EXPECT_TRUE(mix_block());
  }
  EXPECT_TRUE(c.flags & CHANNEL_PLAYING);
  sound_update();
  EXPECT_EQ(c.flags, 0u);
  EXPECT_EQ(c.chunks->count, 0);
}

TEST_F(UpdateTest, LongEffectPlaysWithoutAGapAndIsNotCutWhileItsQueueIsFull) {
  std::vector<Member> members = fixture_effects();
  const int frames = seconds_to_frames(8.0);
  fixture_replace(members, "ogg/puzzle_complete.ogg", ogg_tone(frames));
  open_archive(members);
  sound_play(SOUND_PUZZLE_COMPLETE);
  sound_update();
  SoundChannel &c = channel(0);
  // The device takes a block every four to five ticks; here one every tick,
  // the fastest it could, and still every block holds sound.
  int blocks = 0;
  for (int tick = 0; tick < 20; tick++) {
    EXPECT_TRUE(mix_block()) << tick;
    blocks++;
    sound_update();
  }
  EXPECT_FALSE(c.flags & CHANNEL_END);
  // Ticks come faster than blocks: the queue fills up and is then left alone.
  for (int tick = 0; tick < 40; tick++) sound_update();
  EXPECT_TRUE(c.flags & CHANNEL_PLAYING);
  EXPECT_EQ(c.chunks->count, AUDIO_QUEUE_BLOCKS);
  while (c.flags & CHANNEL_PLAYING) {
    ASSERT_LT(blocks, 100);
    if (mix_block()) blocks++;
    sound_update();
    if (c.flags & CHANNEL_PLAYING) {
      EXPECT_TRUE(c.chunks->count == AUDIO_QUEUE_BLOCKS || (c.flags & CHANNEL_END));
    }
  }
  EXPECT_EQ(blocks, (frames * AUDIO_FRAME_BYTES + BLOCK - 1) / BLOCK);
}

TEST_F(UpdateTest, BrokenEffectsEndWhileOthersPlayOn) {
  std::vector<Member> members = fixture_effects();
  std::vector<uint8_t> tone = ogg_tone(seconds_to_frames(5.0));
  std::vector<uint8_t> text(3000, 'x');
  fixture_replace(members, "ogg/click.ogg", text);
  fixture_replace(members, "ogg/score_log.ogg", std::vector<uint8_t>(tone.begin(), tone.begin() + tone.size() / 2));
  fixture_replace(members, "ogg/board_slide.ogg", {});
  fixture_replace(members, "ogg/puzzle_complete.ogg", ogg_tone(seconds_to_frames(1.0)));
  open_archive(members);
  for (int id : {int(SOUND_CLICK), int(SOUND_SCORE_LOG), int(SOUND_BOARD_SLIDE), int(SOUND_PUZZLE_COMPLETE)}) sound_play(id);
  sound_update();
  EXPECT_EQ(channel(3).sound_id, SOUND_PUZZLE_COMPLETE);
  int ticks = 0;
  bool any_sound = false;
  for (; ticks < 200; ticks++) {
    bool playing = false;
    for (const SoundChannel &c : audio_state().channels) playing = playing || (c.flags & CHANNEL_PLAYING);
    if (!playing) break;
    any_sound = mix_block() || any_sound;
    sound_update();
    // The broken effects end in the tick after they started; the good one goes on.
    if (ticks == 0) {
      EXPECT_EQ(channel(0).flags, 0u);
      EXPECT_EQ(channel(2).flags, 0u);
      EXPECT_TRUE(channel(3).flags & CHANNEL_PLAYING);
    }
  }
  EXPECT_LT(ticks, 200);
  EXPECT_TRUE(any_sound);
}

// SDL's audio subsystem for one test, with the named driver.
class DeviceTest : public ::testing::Test {
 protected:
  void open_driver(const char *driver) {
    const char *old = getenv("SDL_AUDIODRIVER");
    saved_driver_ = old ? old : "";
    had_driver_ = old != nullptr;
    setenv("SDL_AUDIODRIVER", driver, 1);
    ASSERT_EQ(SDL_Init(0), 0);
  }
  void TearDown() override {
    audio_shutdown();
    SDL_Quit();
    if (had_driver_) {
      setenv("SDL_AUDIODRIVER", saved_driver_.c_str(), 1);
    } else {
      unsetenv("SDL_AUDIODRIVER");
    }
  }
  static bool any_playing() {
    for (const SoundChannel &c : audio_state().channels)
      if (c.flags & CHANNEL_PLAYING) return true;
    return false;
  }
  // Everything the mixer held is released.
  static void expect_released() {
    const AudioState &state = audio_state();
    EXPECT_EQ(state.audio_enabled, 0);
    EXPECT_EQ(state.mix_buffer, nullptr);
    EXPECT_EQ(state.requests, nullptr);
    for (const SoundChannel &c : state.channels) {
      EXPECT_EQ(c.chunks, nullptr);
      EXPECT_FALSE(c.decoder_open);
    }
    for (const Sound &s : state.sounds) EXPECT_EQ(s.data, nullptr);
  }
  std::string saved_driver_;
  bool had_driver_ = false;
  TempDir dir_;
};

TEST_F(DeviceTest, WithoutADeviceEverythingIsSilent) {
  open_driver("kalmio-no-such-driver");
  EXPECT_EQ(audio_init(), -1);
  EXPECT_EQ(audio_state().audio_enabled, 0);
  audio_set_volume(128);
  audio_unpause();
  sound_play(SOUND_CLICK);
  EXPECT_EQ(audio_state().request_count, 0);
  sound_update();
  EXPECT_FALSE(any_playing());
  audio_shutdown();
  audio_shutdown();
  expect_released();
}

TEST_F(DeviceTest, DummyDevicePlaysEffectsToTheEnd) {
  Archive *archive = fixture_archive_open(dir_.file("data.dar"), fixture_effects());
  ASSERT_NE(archive, nullptr);
  open_driver("dummy");
  ASSERT_EQ(audio_init(), 1);
  EXPECT_EQ(audio_state().block_bytes, BLOCK);
  audio_set_volume(128);
  audio_unpause();
  sound_play(SOUND_CLICK);
  sound_play(SOUND_PUZZLE_COMPLETE);
  sound_update();
  EXPECT_TRUE(any_playing());
  // The device takes a block about every 93 ms; both effects are a few blocks.
  for (int tick = 0; tick < 500 && any_playing(); tick++) {
    SDL_Delay(20);
    sound_update();
  }
  EXPECT_FALSE(any_playing());
  sound_play(SOUND_SCORE_LOG);
  sound_update();
  EXPECT_TRUE(any_playing());
  audio_shutdown();  // with a channel still playing
  expect_released();
  file_archive_free(archive);
}

// The device thread mixes from the moment the device is unpaused, before the
// game's first update takes SDL's audio lock: the mixer's set-up must reach
// that thread by itself (a ThreadSanitizer build reports it otherwise).
TEST_F(DeviceTest, DeviceMixesBeforeTheFirstUpdate) {
  open_driver("dummy");
  ASSERT_EQ(audio_init(), 1);
  audio_unpause();
  SDL_Delay(300);  // a few device blocks, with no lock taken here
  EXPECT_EQ(audio_state().block_bytes, BLOCK);
  EXPECT_NE(audio_state().mix_buffer, nullptr);
  EXPECT_FALSE(any_playing());
}

// What reaches the device is the effect's decoded samples, unchanged at full
// volume: SDL's disk driver writes every block it is given to a file.
TEST_F(DeviceTest, DiskDeviceReceivesTheDecodedEffect) {
  std::vector<uint8_t> click = ogg_tone(seconds_to_frames(0.3), 660.0, 0.5f, 4);
  std::vector<uint8_t> expected;
  {
    ASSERT_EQ(audio_mixer_open(BLOCK), 1);
    Sound sound{};
    sound.file_name = "reference.ogg";
    sound.data = click.data();
    sound.data_size = static_cast<int>(click.size());
    SoundChannel &c = channel(0);
    channel_open(&c, &sound, SOUND_CLICK);
    channel_decode(&c, AUDIO_QUEUE_BLOCKS);
    for (int i = 0; i < c.chunks->count; i++) {
      const AudioChunk *chunk = static_cast<AudioChunk *>(c.chunks->items[i]);
      expected.insert(expected.end(), chunk->samples, chunk->samples + chunk->bytes);
    }
    audio_shutdown();
  }
  std::vector<Member> members = fixture_effects();
  fixture_replace(members, "ogg/click.ogg", click);
  Archive *archive = fixture_archive_open(dir_.file("data.dar"), members);
  ASSERT_NE(archive, nullptr);
  const std::string output = dir_.file("device.raw");
  setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "20", 1);
  open_driver("disk");
  ASSERT_EQ(audio_init(), 1);
  audio_unpause();
  sound_play(SOUND_CLICK);
  sound_update();
  for (int tick = 0; tick < 500 && any_playing(); tick++) {
    SDL_Delay(20);
    sound_update();
  }
  EXPECT_FALSE(any_playing());
  audio_shutdown();
  unsetenv("SDL_DISKAUDIOFILE");
  unsetenv("SDL_DISKAUDIODELAY");
  file_archive_free(archive);

  const std::string written = read_whole_file(output);
  size_t start = 0;
  while (start < written.size() && written[start] == 0) start++;
  start -= start % BLOCK;  // the effect starts with a block
  ASSERT_LT(start, written.size());
  ASSERT_GE(written.size() - start, expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), reinterpret_cast<const uint8_t *>(written.data() + start)));
  // The rest of its last block, and every block after it, is silence.
  EXPECT_EQ(written.find_first_not_of('\0', start + expected.size()), std::string::npos);
}

// Thousands of requests of every effect through many ticks while the device's
// thread mixes: meant for the ThreadSanitizer build, and a leak check at the end.
TEST_F(DeviceTest, SoakWithTheDeviceMixing) {
  Archive *archive = fixture_archive_open(dir_.file("data.dar"), fixture_effects());
  ASSERT_NE(archive, nullptr);
  open_driver("dummy");
  ASSERT_EQ(audio_init(), 1);
  audio_unpause();
  std::mt19937 random(7);
  int requests = 0;
  int most_playing = 0;
  for (int tick = 0; tick < 800; tick++) {
    const int n = static_cast<int>(random() % 9);
    for (int i = 0; i < n; i++) {
      sound_play(static_cast<int>(random() % (SOUND_COUNT + 2)) - 1);  // also -1 and SOUND_COUNT
      requests++;
    }
    if (tick % 50 == 0) audio_set_volume(static_cast<int>(random() % 160));
    sound_update();
    int playing = 0;
    for (const SoundChannel &c : audio_state().channels) playing += (c.flags & CHANNEL_PLAYING) ? 1 : 0;
    if (playing > most_playing) most_playing = playing;
    if (tick % 4 == 0) SDL_Delay(5);
  }
  EXPECT_GT(requests, 3000);
  EXPECT_EQ(most_playing, AUDIO_CHANNELS);
  audio_shutdown();
  expect_released();
  file_archive_free(archive);
}

}  // namespace
