// Loading effects from the archive and decoding them on channels.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "game/audio/mixer.h"
#include "game/resources/archive.h"
#include "tests/audio/ogg_fixture.h"
#include "tests/base/test_support.h"

namespace {

// Bytes in one full chunk; a sound's last chunk may be shorter.
constexpr int BLOCK = AUDIO_BLOCK_FRAMES * AUDIO_FRAME_BYTES;

// Opens the mixer afresh for each test without starting an SDL device, so no other thread takes
// chunks and the counts are exact. The channels live in the shared audio_state(), and tests hold
// references into it until TearDown shuts it down.
class ChannelTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(audio_mixer_open(BLOCK), 1); }
  void TearDown() override { audio_shutdown(); }

  SoundChannel &channel(int index) { return audio_state().channels[index]; }

  // A sound over bytes the test keeps alive.
  static Sound memory_sound(std::vector<uint8_t> &bytes) {
    // Zeroes the fields not set below. The sound is handed straight to a channel and never entered
    // in audio_state().sounds.
    Sound sound{};
    sound.file_name = "memory.ogg";
    sound.data = bytes.data();
    sound.data_size = static_cast<int>(bytes.size());
    return sound;
  }

  static std::vector<int> chunk_sizes(const SoundChannel &channel) {
    std::vector<int> sizes;
    for (int i = 0; i < channel.chunks->count; i++) sizes.push_back(static_cast<AudioChunk *>(channel.chunks->items[i])->bytes);
    return sizes;
  }

  static std::vector<uint8_t> chunk_bytes(const SoundChannel &channel, int index) {
    const AudioChunk *chunk = static_cast<AudioChunk *>(channel.chunks->items[index]);
    return std::vector<uint8_t>(chunk->samples, chunk->samples + chunk->bytes);
  }

  // Decodes until the end of the data (or a bound that a broken decoder would
  // hit); the total number of bytes decoded.
  static long decode_to_end(SoundChannel &channel) {
    // Each pass counts the queued chunks, empties the queue so none is counted twice, then refills
    // it. For a 4 second tone the first pass counts nothing and decodes 32 chunks, and the second
    // counts those and decodes the last 12.
    long total = 0;
    for (int pass = 0; pass < 200 && !(channel.flags & CHANNEL_END); pass++) {
      for (int size : chunk_sizes(channel)) total += size;
      list_clear(channel.chunks);
      if (channel_decode(&channel, AUDIO_QUEUE_BLOCKS) < 0) break;
    }
    // The refill that set CHANNEL_END, or came just before a failure, has not been counted inside
    // the loop.
    for (int size : chunk_sizes(channel)) total += size;
    return total;
  }
};

TEST_F(ChannelTest, SeekAndTellKeepThePositionInsideTheData) {
  std::vector<uint8_t> bytes(100, 7);
  Sound sound = memory_sound(bytes);
  SoundChannel &c = channel(0);
  // Set by hand instead of through channel_open: the data is no Ogg stream, and seeking needs just
  // the size and position.
  c.sound = &sound;
  c.data_size = sound.data_size;
  // The end itself is a valid position, so 100 is accepted and 101 refused. The offsets of 1LL <<
  // 40 catch narrowing: cut to 32 bits they become 0, and the seek would wrongly succeed.
  struct Case {
    int start;
    long long offset;
    int whence;
    int result;  // also the position afterwards, or -1 with the position unchanged
  } cases[] = {
      {0, 40, SEEK_SET, 40},     {40, 10, SEEK_CUR, 50},    {40, -10, SEEK_CUR, 30},  {0, -10, SEEK_END, 90},
      {0, 0, SEEK_END, 100},     {7, 0, SEEK_SET, 0},       {50, -1, SEEK_SET, -1},   {50, 101, SEEK_SET, -1},
      {50, -51, SEEK_CUR, -1},   {50, 1, SEEK_END, -1},     {50, 1LL << 40, SEEK_CUR, -1},
      {50, -(1LL << 40), SEEK_END, -1}, {50, 0, 99, -1},
  };
  for (const Case &k : cases) {
    // Set anew for every case, so a refused seek must leave exactly this value behind.
    c.position = k.start;
    EXPECT_EQ(channel_seek(&c, k.offset, k.whence), k.result) << k.start << " " << k.offset << " " << k.whence;
    EXPECT_EQ(channel_tell(&c), k.result < 0 ? k.start : k.result);
  }
}

TEST_F(ChannelTest, ReadStopsAtTheEndOfTheData) {
  std::vector<uint8_t> bytes(100);
  for (int i = 0; i < 100; i++) bytes[i] = static_cast<uint8_t>(i);
  Sound sound = memory_sound(bytes);
  SoundChannel &c = channel(0);
  c.sound = &sound;
  c.data_size = sound.data_size;
  c.position = 90;
  uint8_t out[64] = {};
  // 64 bytes are asked for and 10 are left. The result counts items as fread does, which equals
  // bytes here because the item size is 1.
  EXPECT_EQ(channel_read(out, 1, sizeof out, &c), 10u);
  EXPECT_EQ(out[0], 90);
  EXPECT_EQ(out[9], 99);
  EXPECT_EQ(channel_tell(&c), 100);
  EXPECT_EQ(channel_read(out, 1, sizeof out, &c), 0u);
  // Whole items only: 5 bytes left hold one 4-byte item.
  c.position = 95;
  EXPECT_EQ(channel_read(out, 4, 10, &c), 1u);
  // 95 + 4: the odd byte that fills no whole item is not consumed.
  EXPECT_EQ(channel_tell(&c), 99);
}

TEST_F(ChannelTest, DecodesBlocksWithAShortLastChunk) {
  struct Case {
    double seconds;
    std::vector<int> decodes;  // chunks added by successive channel_decode (32) calls
  } cases[] = {
      {1.5, {17}},      // 66150 frames: 16 full blocks and one short
      {4.0, {32, 12}},  // longer than the queue: topped up later
  };
  // All cases share channel 0, so each must end with channel_stop before the next opens it.
  for (const Case &k : cases) {
    const int frames = seconds_to_frames(k.seconds);
    std::vector<uint8_t> ogg = ogg_tone(frames);
    Sound sound = memory_sound(ogg);
    SoundChannel &c = channel(0);
    channel_open(&c, &sound, SOUND_CLICK);
    long total = 0;
    for (size_t call = 0; call < k.decodes.size(); call++) {
      // The flag may appear only with the last listed call; earlier would mean the tone was cut
      // short.
      EXPECT_FALSE(c.flags & CHANNEL_END);
      list_clear(c.chunks);
      EXPECT_EQ(channel_decode(&c, AUDIO_QUEUE_BLOCKS), k.decodes[call]) << k.seconds;
      std::vector<int> sizes = chunk_sizes(c);
      // The last chunk is left out because it may be short. Writing i + 1 < size() also avoids the
      // wrap that size() - 1 would have on an empty list.
      for (size_t i = 0; i + 1 < sizes.size(); i++) EXPECT_EQ(sizes[i], BLOCK);
      for (int size : sizes) total += size;
    }
    EXPECT_TRUE(c.flags & CHANNEL_END) << k.seconds;
    EXPECT_EQ(total, static_cast<long>(frames) * AUDIO_FRAME_BYTES) << k.seconds;
    // Holds only for lengths that are no multiple of a block: for an exact multiple the remainder
    // is 0 while the last chunk would be full. Keep that in mind when adding cases.
    EXPECT_EQ(chunk_sizes(c).back(), static_cast<int>(frames * AUDIO_FRAME_BYTES % BLOCK));
    // Nothing is left to decode, and a full request is not an error either.
    EXPECT_EQ(channel_decode(&c, AUDIO_QUEUE_BLOCKS), 0);
    EXPECT_EQ(channel_decode(&c, 0), -1);
    channel_stop(&c);
    EXPECT_EQ(c.flags, 0u);
    EXPECT_EQ(c.chunks->count, 0);
  }
}

TEST_F(ChannelTest, TwoChannelsOfOneSoundDecodeIndependently) {
  std::vector<uint8_t> ogg = ogg_tone(seconds_to_frames(1.0));
  Sound sound = memory_sound(ogg);
  SoundChannel &a = channel(0);
  SoundChannel &b = channel(5);
  channel_open(&a, &sound, SOUND_PUZZLE_COMPLETE);
  // The channel is stopped partway on purpose, before b opens the same sound, so a decoder
  // position shared between them would show up. Both reach 11 chunks in the end: 2 + 9 here and 5
  // + 6 for b.
  ASSERT_EQ(channel_decode(&a, 2), 2);
  channel_open(&b, &sound, SOUND_PUZZLE_COMPLETE);
  ASSERT_EQ(channel_decode(&b, 5), 5);
  // a goes on where it stopped, untouched by b's reading, and both deliver
  // the same samples.
  ASSERT_EQ(channel_decode(&a, 30), 9);
  ASSERT_EQ(channel_decode(&b, 30), 6);
  ASSERT_EQ(a.chunks->count, b.chunks->count);
  for (int i = 0; i < a.chunks->count; i++) EXPECT_EQ(chunk_bytes(a, i), chunk_bytes(b, i)) << "chunk " << i;
}

TEST_F(ChannelTest, BrokenDataEndsTheChannel) {
  // Long enough that audio pages, not the headers, make up most of the file.
  const int frames = seconds_to_frames(5.0);
  std::vector<uint8_t> tone = ogg_tone(frames);
  std::vector<uint8_t> noise(4000);
  unsigned seed = 12345;
  // A fixed seed gives the same noise on each run. Unsigned arithmetic wraps by definition, and
  // the shift skips the low bits, which repeat quickly in this kind of generator.
  for (uint8_t &byte : noise) byte = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
  // The first half of a valid file, headers included, so decoding starts normally and meets the
  // noise only later.
  std::vector<uint8_t> garbage_after_header(tone.begin(), tone.begin() + tone.size() / 2);
  garbage_after_header.insert(garbage_after_header.end(), noise.begin(), noise.end());
  struct Case {
    const char *name;
    std::vector<uint8_t> bytes;
    bool some_audio;  // decodes something before it ends
  } cases[] = {
      {"not ogg", noise, false},
      {"zero bytes", {}, false},
      {"headers only", std::vector<uint8_t>(tone.begin(), tone.begin() + 200), false},
      {"truncated", std::vector<uint8_t>(tone.begin(), tone.begin() + tone.size() / 2), true},
      {"garbage after the start", garbage_after_header, true},
  };
  for (Case &k : cases) {
    Sound sound = memory_sound(k.bytes);
    SoundChannel &c = channel(2);
    channel_open(&c, &sound, SOUND_CLICK);
    const long total = decode_to_end(c);
    // decode_to_end also returns on an error or after 200 passes, so this check is what proves
    // that the channel really ended.
    EXPECT_TRUE(c.flags & CHANNEL_END) << k.name;
    EXPECT_EQ(total > 0, k.some_audio) << k.name;
    // Damaged data must yield less than the intact tone of 5 seconds.
    EXPECT_LT(total, static_cast<long>(frames) * AUDIO_FRAME_BYTES) << k.name;
    channel_stop(&c);
    EXPECT_EQ(c.flags, 0u) << k.name;
  }
}

TEST_F(ChannelTest, FirstPlayReadsTheArchiveLaterPlaysDoNot) {
  TempDir dir;
  LogCapture log;
  std::vector<Member> members = {{"ogg/click.ogg", ogg_tone(seconds_to_frames(0.2))}};
  Archive *archive = fixture_archive_open(dir.file("data.dar"), members);
  ASSERT_NE(archive, nullptr);
  Sound &click = audio_state().sounds[SOUND_CLICK];
  SoundChannel &c = channel(0);

  channel_start(&c, SOUND_CLICK);
  ASSERT_TRUE(c.flags & CHANNEL_PLAYING);
  ASSERT_NE(click.data, nullptr);
  EXPECT_EQ(click.data_size, static_cast<int>(members[0].data.size()));
  EXPECT_EQ(std::vector<uint8_t>(click.data, click.data + click.data_size), members[0].data);
  // Kept to compare addresses after the second start: the same pointer means that the bytes were
  // not loaded again.
  const unsigned char *cached = click.data;
  channel_stop(&c);

  // With the archive gone, the click still plays from memory; a sound never
  // played before cannot load and leaves its channel idle.
  file_archive_free(archive);
  channel_start(&c, SOUND_CLICK);
  EXPECT_TRUE(c.flags & CHANNEL_PLAYING);
  EXPECT_EQ(click.data, cached);
  EXPECT_GT(channel_decode(&c, AUDIO_QUEUE_BLOCKS), 0);
  SoundChannel &other = channel(1);
  channel_start(&other, SOUND_SCORE_LOG);
  // Started twice to show that a failed load is not remembered: each attempt tries again and
  // writes its own warning, hence line + line below.
  channel_start(&other, SOUND_SCORE_LOG);
  EXPECT_EQ(other.flags, 0u);
  EXPECT_EQ(audio_state().sounds[SOUND_SCORE_LOG].data, nullptr);
  const std::string line = log_prefix() + "Warning: Could not open sound file ogg/score_log.ogg\n";
  EXPECT_EQ(log.text(), line + line);
}

TEST_F(ChannelTest, AnEmptyMemberLoadsAsASilentSound) {
  TempDir dir;
  Archive *archive = fixture_archive_open(dir.file("data.dar"), {{"ogg/click.ogg", {}}});
  ASSERT_NE(archive, nullptr);
  SoundChannel &c = channel(0);
  channel_start(&c, SOUND_CLICK);
  // Playing and ended at once: an empty member counts as loaded, unlike a missing one, which
  // leaves the flags at 0.
  EXPECT_TRUE(c.flags & CHANNEL_PLAYING);
  EXPECT_TRUE(c.flags & CHANNEL_END);
  // 0 chunks, not -1: having nothing to decode is no error.
  EXPECT_EQ(channel_decode(&c, AUDIO_QUEUE_BLOCKS), 0);
  channel_stop(&c);
  file_archive_free(archive);
}

// The effects the data generator writes are the ones the table names, in the
// one format the mixer plays.
TEST_F(ChannelTest, EveryEffectOfTheGameArchivePlays) {
  const char *medium = getenv("KALMIO_MEDIUM");
  // The fallback to "" is needed because a std::string can't be built from a null pointer. Without
  // the variable the test fails at the assertion below; it is not skipped.
  const std::string path = std::string(medium ? medium : "") + "/data/data.dar";
  Archive *archive = medium ? file_archive_create(path.c_str()) : nullptr;
  ASSERT_NE(archive, nullptr) << "no built archive at " << path;
  for (int id = 0; id < SOUND_COUNT; id++) {
    SCOPED_TRACE(SOUND_FILE_NAMES[id]);
    // Each effect gets the channel of its own number and is not stopped here, so there must be at
    // least SOUND_COUNT channels.
    SoundChannel &c = channel(id);
    channel_start(&c, id);
    ASSERT_TRUE(c.flags & CHANNEL_PLAYING);
    ASSERT_TRUE(c.decoder_open);
    // Link -1 asks vorbisfile for the current logical stream. The decoder must be open for this,
    // which is why the checks above are ASSERTs.
    const vorbis_info *info = ov_info(&c.decoder, -1);
    EXPECT_EQ(info->channels, 2);
    EXPECT_EQ(info->rate, AUDIO_RATE);
    const long total = decode_to_end(c);
    EXPECT_GT(total, 0);
    // A partial frame at the end would mean a left sample without its right one.
    EXPECT_EQ(total % AUDIO_FRAME_BYTES, 0);
  }
  file_archive_free(archive);
}

}  // namespace
