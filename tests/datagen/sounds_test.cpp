// The generated sound effects: all sixteen are made, decode as the game decodes
// them, sit at the house level without clipping, start and end in silence, stay
// short, and come out byte-identical from one run to the next.
#include <vorbis/vorbisfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include <unistd.h>

#include "tools/datagen/producers.h"

namespace {

struct Decoded {
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;  // interleaved
  int frames() const { return channels ? static_cast<int>(samples.size()) / channels : 0; }
};

struct MemoryFile {
  const std::vector<uint8_t> *data;
  size_t position;
};

size_t memory_read(void *destination, size_t size, size_t count, void *source) {
  auto *file = static_cast<MemoryFile *>(source);
  size_t n = std::min(size * count, file->data->size() - file->position);
  std::memcpy(destination, file->data->data() + file->position, n);
  file->position += n;
  return n;
}

Decoded decode(const std::vector<uint8_t> &bytes) {
  Decoded result;
  MemoryFile file{&bytes, 0};
  ov_callbacks callbacks{memory_read, nullptr, nullptr, nullptr};  // unseekable, like a stream
  OggVorbis_File vf;
  if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0) return result;
  vorbis_info *info = ov_info(&vf, -1);
  result.rate = static_cast<int>(info->rate);
  result.channels = info->channels;
  char block[4096];
  int section = 0;
  long got;
  while ((got = ov_read(&vf, block, sizeof block, 0, 2, 1, &section)) > 0) {
    const int16_t *s = reinterpret_cast<const int16_t *>(block);
    result.samples.insert(result.samples.end(), s, s + got / 2);
  }
  ov_clear(&vf);
  return result;
}

double dbfs(int peak) { return peak > 0 ? 20 * std::log10(peak / 32768.0) : -200.0; }

int peak_of(const std::vector<int16_t> &samples, size_t from, size_t to) {
  int peak = 0;
  for (size_t i = from; i < to && i < samples.size(); ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
  return peak;
}

// The longest each effect may last, in seconds: short and to the point.
const std::map<std::string, double> LONGEST = {
    {"ogg/board_slide.ogg", 0.8},        {"ogg/piece_disappear.ogg", 1.0},  {"ogg/piece_return.ogg", 0.6},
    {"ogg/score_show.ogg", 1.4},         {"ogg/puzzle_complete.ogg", 2.5}, {"ogg/click.ogg", 0.1},
    {"ogg/incorrect_number.ogg", 0.7},   {"ogg/piece_emerge.ogg", 1.0},     {"ogg/piece_place1.ogg", 0.2},
    {"ogg/piece_place2.ogg", 0.2},       {"ogg/piece_place3.ogg", 0.2},     {"ogg/piece_place4.ogg", 0.2},
    {"ogg/piece_place5.ogg", 0.2},       {"ogg/piece_place6.ogg", 0.2},     {"ogg/score_log.ogg", 0.7},
    {"ogg/try_again.ogg", 0.6},
};

class SoundsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    members_ = new MemberSet;
    sounds_generate(*members_, DatagenOptions{});
  }
  static void TearDownTestSuite() { delete members_; }
  static MemberSet *members_;
};
MemberSet *SoundsTest::members_ = nullptr;

TEST_F(SoundsTest, EveryEffectIsMadeOnceUnderItsName) {
  std::map<std::string, int> seen;
  for (const Member &m : members_->members) seen[m.name]++;
  EXPECT_EQ(members_->members.size(), LONGEST.size());
  for (const auto &[name, longest] : LONGEST) EXPECT_EQ(seen[name], 1) << name;
}

TEST_F(SoundsTest, EachDecodesAtHouseLevelWithSilentEdges) {
  for (const Member &m : members_->members) {
    SCOPED_TRACE(m.name);
    Decoded d = decode(m.data);
    ASSERT_EQ(d.rate, 44100);
    ASSERT_EQ(d.channels, 2);
    ASSERT_GT(d.frames(), 441) << "shorter than 10 ms";
    EXPECT_LE(d.frames(), LONGEST.at(m.name) * 44100);

    int peak = peak_of(d.samples, 0, d.samples.size());
    EXPECT_NEAR(dbfs(peak), -3.0, 1.0);
    EXPECT_LT(peak, 32767) << "clipped";

    // 16 frames at each end: the fades leave no step for the speaker to click on.
    EXPECT_LT(dbfs(peak_of(d.samples, 0, 32)), -30.0) << "start";
    EXPECT_LT(dbfs(peak_of(d.samples, d.samples.size() - 32, d.samples.size())), -30.0) << "end";
  }
}

TEST_F(SoundsTest, PlacementVariantsDifferFromEachOther) {
  std::vector<std::vector<int16_t>> clacks;
  for (int i = 1; i <= 6; ++i) {
    std::string name = "ogg/piece_place" + std::to_string(i) + ".ogg";
    for (const Member &m : members_->members)
      if (m.name == name) clacks.push_back(decode(m.data).samples);
  }
  ASSERT_EQ(clacks.size(), 6u);
  for (size_t a = 0; a < clacks.size(); ++a)
    for (size_t b = a + 1; b < clacks.size(); ++b) EXPECT_NE(clacks[a], clacks[b]) << a + 1 << " and " << b + 1;
}

// Left channel of one member, decoded.
std::vector<int16_t> left_of(const MemberSet &members, const std::string &name) {
  std::vector<int16_t> left;
  for (const Member &m : members.members)
    if (m.name == name) {
      Decoded d = decode(m.data);
      for (size_t i = 0; i < d.samples.size(); i += 2) left.push_back(d.samples[i]);
    }
  return left;
}

// Sign changes per second: the brighter a sound, the more often it crosses zero.
double crossings_per_second(const std::vector<int16_t> &s) {
  int n = 0;
  for (size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0) != (s[i] < 0);
  return s.empty() ? 0 : n * 44100.0 / s.size();
}

// Frames until the sound first reaches half its peak.
int rise_frames(const std::vector<int16_t> &s) {
  int half = peak_of(s, 0, s.size()) / 2;
  for (size_t i = 0; i < s.size(); ++i)
    if (std::abs(static_cast<int>(s[i])) >= half) return static_cast<int>(i);
  return static_cast<int>(s.size());
}

// The wrong-drop sound is heard many times by a child who is still learning:
// it must be no harsher than the click, i.e. darker and slower to start.
TEST_F(SoundsTest, TryAgainIsGentlerThanTheClick) {
  std::vector<int16_t> try_again = left_of(*members_, "ogg/try_again.ogg");
  std::vector<int16_t> click = left_of(*members_, "ogg/click.ogg");
  ASSERT_FALSE(try_again.empty());
  ASSERT_FALSE(click.empty());
  EXPECT_LT(crossings_per_second(try_again), crossings_per_second(click) / 2);
  EXPECT_GT(rise_frames(try_again), rise_frames(click));
}

TEST_F(SoundsTest, GeneratingAgainGivesTheSameBytesAndWritesWavPreviews) {
  namespace fs = std::filesystem;
  fs::path sheets = fs::temp_directory_path() / ("kalmio_sounds_" + std::to_string(::getpid()));
  MemberSet again;
  DatagenOptions options;
  options.sheets_dir = sheets.string();
  sounds_generate(again, options);

  ASSERT_EQ(again.members.size(), members_->members.size());
  for (size_t i = 0; i < again.members.size(); ++i) {
    EXPECT_EQ(again.members[i].name, members_->members[i].name);
    EXPECT_TRUE(again.members[i].data == members_->members[i].data) << again.members[i].name;
  }
  for (const auto &[name, longest] : LONGEST) {
    fs::path wav = sheets / (name.substr(4, name.size() - 8) + ".wav");
    ASSERT_TRUE(fs::exists(wav)) << wav;
    EXPECT_GT(fs::file_size(wav), 44u + 441u * 4u);
  }
  fs::remove_all(sheets);
}

}  // namespace
