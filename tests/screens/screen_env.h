// A game without a window for testing screens: the medium's archive, a
// 32-bit display in memory, the font, a session, captions and score tables,
// and a fake_input keyboard and mouse set tick by tick.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "game/controls/button.h"
#include "game/controls/captions.h"
#include "game/display/render_queue.h"
#include "game/display/video.h"
#include "game/images/font.h"
#include "game/input/input.h"
#include "game/puzzle/puzzle_table.h"
#include "game/records/scores.h"
#include "game/resources/archive.h"
#include "game/shell/screen.h"
#include "game/shell/session.h"
#include "tests/input/fake_input.h"

// A screen table whose every row only has an enter handler, so that requests
// are recorded; the tests call the real screens' handlers themselves.
inline const Screen *stand_in_screens() {
  static const Screen STAND_IN = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, [] {}, nullptr};
  static const Screen table[SCREEN_COUNT] = {STAND_IN, STAND_IN, STAND_IN, STAND_IN, STAND_IN, STAND_IN, STAND_IN};
  return table;
}

// Screen handlers run against the real pictures of the build's medium.
class ScreenEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    const char *medium = getenv("KALMIO_MEDIUM");
    ASSERT_NE(medium, nullptr);
    archive_ = file_archive_create((std::string(medium) + "/data/data.dar").c_str());
    ASSERT_NE(archive_, nullptr);
    ASSERT_EQ(video_init_memory(32), 1);
    ASSERT_EQ(color_key_init(), 1);
    ASSERT_EQ(font_load(), 1);
    fake_input = FakeInput();
    fake_input.x = fake_input.y = 1;
    input_set_device(&FAKE_INPUT_DEVICE);
    ASSERT_EQ(input_init(), 1);
    controls_set_sound_player([](int) {});
    game_session = session_create();
    ASSERT_NE(game_session, nullptr);
    ASSERT_EQ(captions_init(), 1);
    scores_init(puzzle_time_limit);
    scores_set_defaults();
    screens_set_table(stand_in_screens(), nullptr);
    render_queue_reset();
  }
  void TearDown() override {
    scores_free();
    captions_free();
    session_free(game_session);
    game_session = nullptr;
    controls_set_sound_player(nullptr);
    input_free();
    input_set_device(nullptr);
    font_free();
    render_queue_reset();
    video_shutdown();
    file_archive_free(archive_);
  }

  // One input step: the keys listed are held (new unless held before), the
  // left button held when left, the pointer at the last move.
  void poll(std::initializer_list<int> held = {}, bool left = false) {
    memset(fake_input.keys, 0, sizeof fake_input.keys);
    for (int key : held) fake_input.keys[key] = 1;
    fake_input.buttons = left ? 1u : 0u;
    input_poll();
  }
  void point(int x, int y) {
    fake_input.x = x;
    fake_input.y = y;
  }

  Archive *archive_ = nullptr;
};
