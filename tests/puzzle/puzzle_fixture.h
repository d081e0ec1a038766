// Shared set-up of the puzzle engine tests: the medium's real archive, an
// in-memory display (32 bits unless a test asks for 16), the effects'
// pictures, captions, a fake keyboard and mouse, a hand-set millisecond
// clock and a record of the sounds the engine asks for.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/base/list.h"
#include "game/controls/button.h"
#include "game/controls/captions.h"
#include "game/display/draw.h"
#include "game/display/render_queue.h"
#include "game/display/video.h"
#include "game/effects/effect.h"
#include "game/input/input.h"
#include "game/puzzle/piece.h"
#include "game/puzzle/puzzle_state.h"
#include "game/resources/archive.h"
#include "tests/input/fake_input.h"

inline std::vector<int> sounds_played;
inline uint32_t clock_ms = 0;

class PuzzleEnv : public ::testing::Test {
 protected:
  void SetUp() override { set_up(32); }
  void set_up(int bits_per_pixel) {
    const char *medium = getenv("KALMIO_MEDIUM");
    ASSERT_NE(medium, nullptr);
    archive_ = file_archive_create((std::string(medium) + "/data/data.dar").c_str());
    ASSERT_NE(archive_, nullptr);
    ASSERT_EQ(video_init_memory(bits_per_pixel), 1);
    ASSERT_EQ(draw_select_primitives(), 1);
    ASSERT_EQ(color_key_init(), 1);
    ASSERT_EQ(effects_load(), 1);
    fake_input = FakeInput();
    fake_input.x = fake_input.y = 1;
    input_set_device(&FAKE_INPUT_DEVICE);
    ASSERT_EQ(input_init(), 1);
    ASSERT_EQ(captions_init(), 1);
    sounds_played.clear();
    controls_set_sound_player([](int id) { sounds_played.push_back(id); });
    clock_ms = 1000;
    puzzle_set_clock([] { return clock_ms; });
    puzzle_background_reset();
    render_queue_reset();
    srand(11);
    state = puzzle_state_create();
    ASSERT_NE(state, nullptr);
  }
  void TearDown() override {
    puzzle_state_free(state);
    puzzle_background_free();
    puzzle_set_clock(nullptr);
    controls_set_sound_player(nullptr);
    captions_free();
    input_free();
    input_set_device(nullptr);
    effects_unload();
    render_queue_reset();
    video_shutdown();
    file_archive_free(archive_);
  }

  // Loads and enters the puzzle and starts a fresh game.
  void start(int puzzle) {
    ASSERT_EQ(puzzle_enter(state, puzzle), puzzle);
    puzzle_start(state);
  }
  // One tick with the keys listed held and the mouse at its last place.
  void tick(std::initializer_list<int> held = {}) {
    memset(fake_input.keys, 0, sizeof fake_input.keys);
    for (int key : held) fake_input.keys[key] = 1;
    input_poll();
    puzzle_tick(state);
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) tick();
  }

  Piece *piece(int k) const { return static_cast<Piece *>(state->pieces->items[k]); }
  Piece *piece_for(int column, int row) const {
    for (int k = 0; k < state->pieces->count; ++k)
      if (piece(k)->target_column == column && piece(k)->target_row == row) return piece(k);
    return nullptr;
  }
  Piece *cell(int column, int row) const { return cell_at(state, column, row); }
  // Where a piece sits in its cell on screen.
  int home_x(const Piece *c) const { return state->board_x + c->x + 1; }
  int home_y(const Piece *c) const { return state->board_y + c->y + 1; }
  int count_sound(int id) const {
    int n = 0;
    for (int s : sounds_played) n += s == id;
    return n;
  }

  PuzzleState *state = nullptr;
  Archive *archive_ = nullptr;
};
