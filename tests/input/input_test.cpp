// Snapshots, press edges, the key character table and the hidden key sequence,
// driven through a device whose held keys, buttons and position the test sets.
#include "game/input/input.h"
#include "tests/input/fake_input.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <string.h>

#include <atomic>
#include <initializer_list>
#include <string>
#include <thread>

#include "game/display/video.h"

namespace {

// Plays input tick by tick: a test writes the held keys, buttons and position into fake_input,
// calls input_poll and queries the snapshot. An edge is a difference between two successive polls,
// so the order of polls and queries matters. The hidden sequence advances through its own call,
// key_sequence_step, made after each poll. The last test does without the fixture and polls SDL
// itself to check the locking.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_input = FakeInput();
    memset(fake_input.keys, 0, sizeof(fake_input.keys));
    // The device is installed before input_init, which already takes in the keys held at that
    // moment.
    input_set_device(&FAKE_INPUT_DEVICE);
    ASSERT_EQ(input_init(), 1);
  }
  void TearDown() override {
    input_free();
    input_set_device(nullptr);
  }
  // One tick with exactly these keys held.
  void tick_holding(std::initializer_list<int> held) {
    memset(fake_input.keys, 0, sizeof(fake_input.keys));
    for (int key : held) fake_input.keys[key] = 1;
    input_poll();
  }
  // Types text, idling the given ticks between keys; returns the toggles seen.
  int type_sequence(const std::string &keys, int idle_between = 0) {
    // Each character takes two ticks, a press and a release, with a step after both, so a doubled
    // letter gives two separate presses. SDL's codes for lower-case letters equal their ASCII
    // values, so the characters serve as key codes.
    int toggles = 0;
    for (char c : keys) {
      tick_holding({c});
      toggles += key_sequence_step();
      tick_holding({});
      toggles += key_sequence_step();
      for (int i = 0; i < idle_between; i++) {
        input_poll();
        toggles += key_sequence_step();
      }
    }
    return toggles;
  }
};

TEST_F(InputTest, KeyPressEdgeIsSeenInExactlyOneTick) {
  tick_holding({SDLK_a});
  EXPECT_EQ(key_pressed(SDLK_a), 1);
  EXPECT_EQ(key_down(SDLK_a), 1);
  for (int i = 0; i < 3; i++) {
    tick_holding({SDLK_a});
    EXPECT_EQ(key_pressed(SDLK_a), 0);
    EXPECT_EQ(key_down(SDLK_a), 1);
  }
  tick_holding({});
  EXPECT_EQ(key_pressed(SDLK_a), 0);
  EXPECT_EQ(key_down(SDLK_a), 0);
  tick_holding({SDLK_a});
  EXPECT_EQ(key_pressed(SDLK_a), 1);
}

TEST_F(InputTest, KeyHeldAtStartUpGivesNoEdge) {
  // The fixture has already started with no key held, so the input is started again with the space
  // bar down. The first poll then finds no change.
  input_free();
  fake_input.keys[SDLK_SPACE] = 1;
  ASSERT_EQ(input_init(), 1);
  input_poll();
  EXPECT_EQ(key_pressed(SDLK_SPACE), 0);
  EXPECT_EQ(key_down(SDLK_SPACE), 1);
}

TEST_F(InputTest, AnyKeyPressedPicksTheLowestCodeWithAnEdge) {
  EXPECT_EQ(any_key_pressed(), 0);
  // The codes are 98 for b, 122 for z and 282 for F5, so b wins although it is not listed first.
  tick_holding({SDLK_z, SDLK_b, SDLK_F5});
  EXPECT_EQ(any_key_pressed(), SDLK_b);
  // b and z stay held: only the newly pressed key has an edge.
  tick_holding({SDLK_z, SDLK_b, SDLK_F5, SDLK_UP});
  EXPECT_EQ(any_key_pressed(), SDLK_UP);
  tick_holding({SDLK_z, SDLK_b, SDLK_F5, SDLK_UP});
  EXPECT_EQ(any_key_pressed(), 0);
  // Key code 0 is not a key.
  tick_holding({0});
  EXPECT_EQ(any_key_pressed(), 0);
}

TEST_F(InputTest, ShiftAndCtrlEitherSide) {
  const struct {
    int key;
    int shift;
    int ctrl;
  } cases[] = {
      {SDLK_LSHIFT, 1, 0}, {SDLK_RSHIFT, 1, 0}, {SDLK_LCTRL, 0, 1},
      {SDLK_RCTRL, 0, 1},  {SDLK_LALT, 0, 0},   {SDLK_a, 0, 0},
  };
  for (const auto &c : cases) {
    tick_holding({c.key});
    EXPECT_EQ(shift_down(), c.shift) << c.key;
    EXPECT_EQ(ctrl_down(), c.ctrl) << c.key;
  }
}

TEST_F(InputTest, MouseButtonsHaveEdgesAndHeldStates) {
  // Before the first poll there is no position, and -1 stands for that.
  EXPECT_EQ(mouse_x(), -1);
  EXPECT_EQ(mouse_y(), -1);
  fake_input.x = 10;
  fake_input.y = 20;
  fake_input.buttons = SDL_BUTTON(1);
  input_poll();
  EXPECT_EQ(mouse_x(), 10);
  EXPECT_EQ(mouse_y(), 20);
  EXPECT_EQ(mouse_clicked(1), 1);
  EXPECT_NE(mouse_down(1), 0);
  EXPECT_EQ(mouse_clicked(3), 0);

  // SDL_BUTTON(n) is the bit 1 << (n - 1), so the mask goes from 1 to 5: button 1 is merely held,
  // and button 3 alone has an edge.
  fake_input.buttons = SDL_BUTTON(1) | SDL_BUTTON(3);
  input_poll();
  EXPECT_EQ(mouse_clicked(1), 0);
  EXPECT_NE(mouse_down(1), 0);
  EXPECT_EQ(mouse_clicked(3), 1);

  fake_input.buttons = 0;
  input_poll();
  EXPECT_EQ(mouse_down(1), 0);
  EXPECT_EQ(mouse_down(3), 0);
  // The poll with no buttons in between is what makes this a new click.
  fake_input.buttons = SDL_BUTTON(1);
  input_poll();
  EXPECT_EQ(mouse_clicked(1), 1);
}

TEST_F(InputTest, KeyCharacterTable) {
  // Keypad keys give the characters of their main counterparts. Lock and editing keys give a
  // space, so a space does not mean that the space bar was pressed; 0 marks a key without a
  // character.
  const struct {
    int key;
    int character;
  } cases[] = {
      {SDLK_a, 'a'},           {SDLK_z, 'z'},
      {SDLK_0, '0'},           {SDLK_9, '9'},
      {SDLK_RETURN, '\n'},     {SDLK_BACKSPACE, '\b'},
      {SDLK_BACKSLASH, '\\'},  {SDLK_LEFTBRACKET, '['},
      {SDLK_RIGHTBRACKET, ']'}, {SDLK_COMMA, ','},
      {SDLK_PERIOD, '.'},      {SDLK_SLASH, '/'},
      {SDLK_SEMICOLON, ';'},   {SDLK_QUOTE, '\''},
      {SDLK_SPACE, ' '},       {SDLK_MINUS, '-'},
      {SDLK_EQUALS, '='},      {SDLK_BACKQUOTE, '`'},
      {SDLK_KP0, '0'},         {SDLK_KP5, '5'},
      {SDLK_KP9, '9'},         {SDLK_KP_PERIOD, '.'},
      {SDLK_KP_DIVIDE, '/'},   {SDLK_KP_MULTIPLY, '*'},
      {SDLK_KP_MINUS, '-'},    {SDLK_KP_PLUS, '+'},
      {SDLK_KP_ENTER, '\n'},   {SDLK_NUMLOCK, ' '},
      {SDLK_CAPSLOCK, ' '},    {SDLK_SCROLLOCK, ' '},
      {SDLK_DELETE, ' '},      {SDLK_INSERT, ' '},
      {SDLK_HOME, ' '},        {SDLK_END, ' '},
      {SDLK_PAGEUP, ' '},      {SDLK_PAGEDOWN, ' '},
      // Keys that type nothing.
      {SDLK_F1, 0},            {SDLK_ESCAPE, 0},
      {SDLK_TAB, 0},           {SDLK_LSHIFT, 0},
      {SDLK_KP_EQUALS, 0},     {SDLK_UP, 0},
      {SDLK_EXCLAIM, 0},       {SDLK_WORLD_0, 0},
  };
  for (const auto &c : cases) EXPECT_EQ(key_char(c.key), c.character) << "key " << c.key;
}

TEST_F(InputTest, CodesAndButtonsOutOfRangeAreNeverHeld) {
  // With every key and button held, a 0 below can come only from the range check, not from a
  // released key.
  memset(fake_input.keys, 1, sizeof(fake_input.keys));
  fake_input.buttons = 0xffffffffu;
  input_poll();
  EXPECT_EQ(key_count(), SDLK_LAST);
  for (int key : {-1, -1000, (int)SDLK_LAST, SDLK_LAST + 1, 1 << 30}) {
    EXPECT_EQ(key_pressed(key), 0) << key;
    EXPECT_EQ(key_down(key), 0) << key;
    EXPECT_EQ(key_char(key), 0) << key;
  }
  // Button 33 would need a shift by 32, which is undefined for a 32-bit mask, and button 0 a shift
  // by -1. Button 8, checked below, is still accepted and 9 is not.
  for (int button : {0, -1, 9, 33, 1 << 30}) {
    EXPECT_EQ(mouse_clicked(button), 0) << button;
    EXPECT_EQ(mouse_down(button), 0) << button;
  }
  EXPECT_NE(mouse_down(8), 0);
}

TEST_F(InputTest, MousePositionOutsideTheWindowIsIgnored) {
  fake_input.x = 799;
  fake_input.y = 599;
  input_poll();
  const struct {
    int x;
    int y;
  } outside[] = {{-1, 0}, {0, -1}, {800, 10}, {10, 600}, {-100000, 1 << 30}};
  // The first four points miss the 800 x 600 window by one pixel on one side each. A bad
  // coordinate discards the pair: after 800, 10 the y stays 599 instead of becoming 10.
  for (const auto &p : outside) {
    fake_input.x = p.x;
    fake_input.y = p.y;
    input_poll();
    EXPECT_EQ(mouse_x(), 799);
    EXPECT_EQ(mouse_y(), 599);
  }
  fake_input.x = 0;
  fake_input.y = 0;
  input_poll();
  EXPECT_EQ(mouse_x(), 0);
  EXPECT_EQ(mouse_y(), 0);
}

TEST_F(InputTest, DeviceReportingFewerKeysLaterReadsTheRestAsReleased) {
  tick_holding({SDLK_a, SDLK_F1});
  fake_input.count = SDLK_b;  // a stays within, F1 falls outside
  input_poll();
  EXPECT_EQ(key_down(SDLK_a), 1);
  // The array still holds 1 for F1 (282); the reported count of 98 alone makes it read as
  // released.
  EXPECT_EQ(key_down(SDLK_F1), 0);
}

TEST_F(InputTest, QueriesBeforeInitAndPollWithoutInitAreHarmless) {
  // Undoes the fixture's input_init. The free at the end and the one in TearDown then run on input
  // that is already freed.
  input_free();
  input_poll();
  EXPECT_EQ(key_count(), 0);
  EXPECT_EQ(key_pressed(SDLK_a), 0);
  EXPECT_EQ(any_key_pressed(), 0);
  EXPECT_EQ(key_char(SDLK_a), 0);
  EXPECT_EQ(mouse_x(), -1);
  input_free();
}

TEST_F(InputTest, HiddenSequenceTogglesOnItsLastKey) {
  key_sequence_reset();
  // Ten of the eleven keys give nothing; the toggle comes with the press of x, not with its
  // release.
  EXPECT_EQ(type_sequence("tqzvkrowdn"), 0);
  tick_holding({SDLK_x});
  EXPECT_EQ(key_sequence_step(), 1);
  // Held, it does not toggle again; typed again in full, it does.
  tick_holding({SDLK_x});
  EXPECT_EQ(key_sequence_step(), 0);
  tick_holding({});
  EXPECT_EQ(key_sequence_step(), 0);
  EXPECT_EQ(type_sequence("tqzvkrowdnx"), 1);
}

TEST_F(InputTest, HiddenSequenceIgnoresOtherKeysInBetween) {
  key_sequence_reset();
  // Strange and repeated keys neither advance the sequence nor reset it: the eleven letters only
  // have to come in order.
  EXPECT_EQ(type_sequence("atqqzzvakbrcoewfdgnhx"), 1);
  // A key pressed together with the expected one does not hide it.
  key_sequence_reset();
  int toggles = 0;
  for (char c : std::string("tqzvkrowdnx")) {
    // The code of a is lower than that of any sequence key, so any_key_pressed would answer a in
    // each of these ticks. The sequence has to look for the expected key itself.
    tick_holding({'a', c});
    toggles += key_sequence_step();
    tick_holding({});
    toggles += key_sequence_step();
  }
  EXPECT_EQ(toggles, 1);
}

TEST_F(InputTest, HiddenSequenceGapOf200TicksStartsOver) {
  // Each key press is followed by its release tick, so idling 198 ticks more
  // makes 199 ticks between two presses: still in time.
  key_sequence_reset();
  EXPECT_EQ(type_sequence("tqzvkrowdnx", 198), 1);
  key_sequence_reset();
  // One idle tick more makes each gap 200 ticks, the release included, so each key finds the
  // sequence started over.
  EXPECT_EQ(type_sequence("tqzvkrowdnx", 199), 0);
  // After a gap the sequence must start again from t.
  key_sequence_reset();
  EXPECT_EQ(type_sequence("tqzvk"), 0);
  for (int i = 0; i < 200; i++) {
    input_poll();
    key_sequence_step();
  }
  // These keys would have completed the sequence before the gap. Without a t they do nothing, and
  // they do not spoil the full sequence typed next.
  EXPECT_EQ(type_sequence("rowdnx"), 0);
  EXPECT_EQ(type_sequence("tqzvkrowdnx"), 1);
}

TEST(InputSdlTest, PumpingWaitsForTheScreenLock) {
  // The render thread holds screen_mutex while it talks to the X server;
  // pumping events must not run at the same time.
  ASSERT_EQ(video_init_memory(32), 1);
  input_set_device(nullptr);
  ASSERT_EQ(input_init(), 1);
  EXPECT_EQ(key_count(), SDLK_LAST);
  std::atomic<int> polled{0};
  // The lock is taken before the thread starts, so input_poll cannot slip through first.
  SDL_mutexP(video.screen_mutex);
  std::thread poller([&] {
    input_poll();
    // Set only once input_poll has returned, so 0 means that the poll has not finished.
    polled = 1;
  });
  SDL_Delay(100);
  EXPECT_EQ(polled.load(), 0);
  // Must come before the join: the poller waits for this lock, and joining while holding it would
  // never end.
  SDL_mutexV(video.screen_mutex);
  poller.join();
  EXPECT_EQ(polled.load(), 1);
  input_free();
  video_shutdown();
}

}  // namespace
