// Play requests and how they are served on the sixteen channels.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "game/audio/mixer.h"
#include "game/resources/archive.h"
#include "tests/audio/ogg_fixture.h"
#include "tests/base/test_support.h"

namespace {

// A size in bytes, not frames: the unit in which SetUp passes the block size to the mixer.
constexpr int BLOCK = AUDIO_BLOCK_FRAMES * AUDIO_FRAME_BYTES;
// Lies outside the range of effect ids, so an idle channel cannot be mistaken for one that plays
// an effect.
constexpr int IDLE = -1;

class SoundTest : public ::testing::Test {
 protected:
  // The archive is built once and shared by the whole suite, so the tones are encoded a single
  // time.
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    archive_ = fixture_archive_open(dir_->file("data.dar"), fixture_effects());
  }
  // The archive goes first, since its file was created at a path inside dir_.
  static void TearDownTestSuite() {
    file_archive_free(archive_);
    delete dir_;
  }
  void SetUp() override {
    // A fatal failure here skips the test body, so no test runs without the effects' data.
    ASSERT_NE(archive_, nullptr);
    ASSERT_EQ(audio_mixer_open(BLOCK), 1);
  }
  // Runs after a failed SetUp too, and after a test that has already shut the audio down, so
  // audio_shutdown has to accept being called with nothing open.
  void TearDown() override { audio_shutdown(); }

  static SoundChannel &channel(int index) { return audio_state().channels[index]; }

  // The effect on every channel, IDLE where none plays.
  static std::vector<int> occupancy() {
    std::vector<int> ids;
    // The flag decides, not sound_id, so an id left in a channel that no longer plays is reported
    // as IDLE.
    for (const SoundChannel &c : audio_state().channels) ids.push_back(c.flags & CHANNEL_PLAYING ? c.sound_id : IDLE);
    return ids;
  }

  static TempDir *dir_;
  static Archive *archive_;
};

TempDir *SoundTest::dir_ = nullptr;
Archive *SoundTest::archive_ = nullptr;

TEST_F(SoundTest, RequestsAreKeptOnlyForKnownIdsWithSound) {
  const AudioState &state = audio_state();
  // -1 and SOUND_COUNT are the nearest values outside the two ends of the valid range.
  for (int id : {-1, int(SOUND_COUNT), 1000}) sound_play(id);
  EXPECT_EQ(state.request_count, 0);
  // The repeated clicks must stay separate and in order: sound_play only collects, and limits on
  // instances are applied later by sound_update.
  for (int id : {int(SOUND_CLICK), int(SOUND_CLICK), int(SOUND_SCORE_LOG), int(SOUND_BOARD_SLIDE), int(SOUND_CLICK)}) sound_play(id);
  ASSERT_EQ(state.request_count, 5);
  EXPECT_EQ(std::vector<int>(state.requests, state.requests + 5),
            (std::vector<int>{SOUND_CLICK, SOUND_CLICK, SOUND_SCORE_LOG, SOUND_BOARD_SLIDE, SOUND_CLICK}));
  // More than one growth step.
  for (int i = 0; i < 40; i++) sound_play(SOUND_PIECE_EMERGE);
  EXPECT_EQ(state.request_count, 45);
  sound_update();
  EXPECT_EQ(state.request_count, 0);

  // With the audio down a valid id is refused as well, so nothing is left waiting for a later
  // start.
  audio_shutdown();
  sound_play(SOUND_CLICK);
  EXPECT_EQ(state.request_count, 0);
  sound_update();  // silent: does nothing
  EXPECT_EQ(occupancy(), std::vector<int>(AUDIO_CHANNELS, IDLE));
}

// Channels are set up playing given effects (each with a marker chunk at the
// head of its queue), one pass serves the requests, and the result shows which
// channels play what and which were restarted (their marker is gone).
TEST_F(SoundTest, RequestsWalkTheChannels) {
  constexpr int PC = SOUND_PUZZLE_COMPLETE, CLICK = SOUND_CLICK;
  // An entry of IDLE in `before` overrides `fill` and leaves a gap, as in the last case, where
  // only channel 15 is free. `restarted` covers only channels that were playing before the
  // requests, so a channel started and restarted within one pass is not listed there.
  struct Case {
    const char *name;
    int fill;                   // on every channel not listed in before
    std::map<int, int> before;  // channel -> effect
    std::vector<int> requests;
    std::map<int, int> after;   // channel -> effect, for every channel not playing fill
    std::vector<int> restarted;
  } cases[] = {
      {"one-instance effect restarts on its own channel", IDLE, {{0, CLICK}}, {CLICK}, {{0, CLICK}}, {0}},
      {"restart stops only instances below the first idle channel", IDLE, {{3, CLICK}}, {CLICK}, {{0, CLICK}, {3, CLICK}}, {}},
      {"the walk passes other effects", IDLE, {{0, PC}, {1, CLICK}, {2, PC}}, {CLICK}, {{0, PC}, {1, CLICK}, {2, PC}}, {1}},
      {"an instance past the first idle one keeps playing", IDLE, {{0, CLICK}, {1, PC}, {2, CLICK}}, {CLICK},
       {{0, CLICK}, {1, PC}, {2, CLICK}}, {0}},
      {"effects without a limit stack", IDLE, {}, {PC, PC}, {{0, PC}, {1, PC}}, {}},
      {"a second request in one pass restarts the first", IDLE, {}, {CLICK, CLICK}, {{0, CLICK}}, {}},
      {"placement variants are separate effects", IDLE, {{0, SOUND_PIECE_PLACE1}}, {SOUND_PIECE_PLACE2},
       {{0, SOUND_PIECE_PLACE1}, {1, SOUND_PIECE_PLACE2}}, {}},
      {"all busy: the request and every later one are dropped", PC, {{0, CLICK}}, {SOUND_INCORRECT_NUMBER, CLICK},
       {{0, CLICK}}, {}},
      {"all busy: a restart still finds its channel", PC, {{0, CLICK}}, {CLICK, SOUND_INCORRECT_NUMBER}, {{0, CLICK}}, {0}},
      {"the last idle channel is taken, the next request dropped", PC, {{15, IDLE}}, {SOUND_PIECE_EMERGE, SOUND_SCORE_SHOW},
       {{15, SOUND_PIECE_EMERGE}}, {}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    AudioChunk *markers[AUDIO_CHANNELS] = {};
    for (int i = 0; i < AUDIO_CHANNELS; i++) {
      const auto listed = k.before.find(i);
      const int id = listed != k.before.end() ? listed->second : k.fill;
      // An idle channel gets no marker, which keeps a fresh start on it from being counted as a
      // restart.
      if (id == IDLE) continue;
      channel_start(&channel(i), id);
      ASSERT_TRUE(channel(i).flags & CHANNEL_PLAYING);
      // The chunk and its four sample bytes share one block, with the samples directly behind the
      // header, so a single free releases both.
      markers[i] = static_cast<AudioChunk *>(malloc(sizeof(AudioChunk) + 4));
      markers[i]->samples = reinterpret_cast<unsigned char *>(markers[i] + 1);
      markers[i]->bytes = 4;
      list_append(channel(i).chunks, markers[i]);
    }
    for (int id : k.requests) sound_play(id);
    // One pass serves all requests of the case, so later requests see the channels as the earlier
    // ones left them.
    sound_update();

    // Starts from the fill and overlays the listed channels: the last case expects fifteen
    // channels with PC and SOUND_PIECE_EMERGE on channel 15.
    std::vector<int> expected(AUDIO_CHANNELS, k.fill);
    for (const auto &[index, id] : k.after) expected[index] = id;
    EXPECT_EQ(occupancy(), expected);
    std::vector<int> restarted;
    for (int i = 0; i < AUDIO_CHANNELS; i++) {
      // The marker is compared by address only and never read, as a restart may have released it.
      // The count is checked first because an emptied queue has no items[0].
      if (markers[i] && (channel(i).chunks->count == 0 || channel(i).chunks->items[0] != markers[i])) restarted.push_back(i);
    }
    EXPECT_EQ(restarted, k.restarted);
    // A playing channel has sound to play from at once.
    for (const SoundChannel &c : audio_state().channels) {
      if (c.flags & CHANNEL_PLAYING) {
        EXPECT_GE(c.chunks->count, 1);
      }
    }
    // The mixer stays open across the cases, so each one must hand over idle channels to the next.
    for (SoundChannel &c : audio_state().channels) channel_stop(&c);
  }
}

TEST_F(SoundTest, DroppedRequestsAreNotServedLater) {
  // This effect has no limit on its instances, so sixteen requests occupy all sixteen channels and
  // the click after them finds none.
  for (int i = 0; i < AUDIO_CHANNELS; i++) sound_play(SOUND_PUZZLE_COMPLETE);
  sound_play(SOUND_CLICK);
  sound_update();
  EXPECT_EQ(occupancy(), std::vector<int>(AUDIO_CHANNELS, SOUND_PUZZLE_COMPLETE));
  // Frees a channel without a new request. Had the click been kept, the next pass would start it
  // here.
  channel_stop(&channel(7));
  sound_update();
  EXPECT_EQ(channel(7).flags, 0u);
  // Channel 7 does take a new request, so it stayed idle above for want of a request and not
  // because it was unusable.
  sound_play(SOUND_CLICK);
  sound_update();
  EXPECT_EQ(occupancy()[7], SOUND_CLICK);
}

}  // namespace
