// Buttons: picture states, the timed release, the hit area, drawing, and the
// hover-and-click protocol driven by mouse snapshots tick by tick.
#include "game/controls/button.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "game/audio/sound.h"
#include "game/images/image.h"
#include "game/input/input.h"
#include "tests/base/queued_commands.h"
#include "tests/input/fake_input.h"

namespace {

// Kept outside the fixture so that the sound player lambda, which captures nothing, can reach it.
// SetUp empties it for each test.
std::vector<int> sounds;
struct ActionCall {
  Button *button;
  void *data;
  int value;
};
std::vector<ActionCall> actions;

// Stores every call with its arguments, so tests can check how often an action ran as well as what
// it was given.
void record_action(Button *button, void *data, int value) {
  actions.push_back({button, data, value});
}

// Pictures of distinct sizes, so the current one can be told from the size.
Image normal_picture = {nullptr, 0, 40, 20, nullptr, 0, nullptr, {}};
Image hovered_picture = {nullptr, 0, 41, 21, nullptr, 0, nullptr, {}};
Image pressed_picture = {nullptr, 0, 42, 22, nullptr, 0, nullptr, {}};
// Both sides are odd, so centring has to round: 11 / 2 gives 5 and 7 / 2 gives 3.
Image icon_picture = {nullptr, 0, 11, 7, nullptr, 0, nullptr, {}};

class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_input = FakeInput();
    // The fake device goes in before input_init, and TearDown takes it out after input_free, so
    // input runs on the fake from start to end.
    input_set_device(&FAKE_INPUT_DEVICE);
    ASSERT_EQ(input_init(), 1);
    sounds.clear();
    actions.clear();
    controls_set_sound_player([](int id) { sounds.push_back(id); });
    render_queue_reset();
    list = list_create();
    // The list owns its buttons: list_free in TearDown releases them with button_free, so tests
    // must not free what add_button returns.
    list_set_free_func(list, button_free);
  }
  void TearDown() override {
    list_free(list);
    render_queue_reset();
    controls_set_sound_player(nullptr);
    input_free();
    input_set_device(nullptr);
  }
  // Gives a button without an icon, placed at x, y and appended last, which matters where buttons
  // overlap. The value lets a test tell whose action ran.
  Button *add_button(int x, int y, int value) {
    Button *button = button_create();
    button_init(button, &normal_picture, &hovered_picture, &pressed_picture, nullptr);
    button_set_action(button, record_action, &data, value);
    button->x = x;
    button->y = y;
    list_append(list, button);
    return button;
  }
  // One tick of a screen's input handler with the mouse as given.
  void tick(int x, int y, bool left_held, int clicks = 1) {
    // The fake state must be set before input_poll takes its snapshot, and buttons_update then
    // works from that snapshot. A click is a change between two snapshots, so a test needs a tick
    // with the button up before one with it down.
    fake_input.x = x;
    fake_input.y = y;
    fake_input.buttons = left_held ? SDL_BUTTON(1) : 0;
    input_poll();
    buttons_update(list, &hovered, clicks);
  }
  PtrList *list = nullptr;
  // Carried from tick to tick: buttons_update gets its address, sets it to the button under the
  // mouse or null, and so can tell when the mouse has left the previous one.
  Button *hovered = nullptr;
  int data = 0;
};

TEST_F(ButtonTest, CreateAndInit) {
  Button *button = button_create();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->flags, 0);
  EXPECT_EQ(button->action, nullptr);
  button_init(button, &normal_picture, &hovered_picture, &pressed_picture, &icon_picture);
  EXPECT_EQ(button->picture, 0);
  EXPECT_EQ(button->width, 40);
  EXPECT_EQ(button->height, 20);
  // Only pictures 0 to 2 exist; a number on either side of that range leaves the current one in
  // place.
  button_set_picture(button, 3);
  button_set_picture(button, -1);
  EXPECT_EQ(button->picture, 0);
  // This button was not put in the list, so the test frees it itself.
  button_free(button);
  button_free(nullptr);
}

TEST_F(ButtonTest, PressRunsTheActionOnceUntilReleased) {
  Button *button = add_button(0, 0, 7);
  button_press(button);
  // The button is still pressed, so this second call adds neither an action nor a click sound.
  button_press(button);
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].button, button);
  EXPECT_EQ(actions[0].data, &data);
  EXPECT_EQ(actions[0].value, 7);
  EXPECT_EQ(sounds, std::vector<int>{SOUND_CLICK});
  EXPECT_EQ(button->picture, 2);
  EXPECT_EQ(button->width, 42);
  button_release(button);
  EXPECT_EQ(button->picture, 0);
  button_press(button);
  EXPECT_EQ(actions.size(), 2u);
  // Without an action a press still clicks and shows the pressed picture.
  button_set_action(button, nullptr, nullptr, 0);
  button_release(button);
  button_press(button);
  EXPECT_EQ(button->picture, 2);
  // Three presses took effect, and the repeated one near the top stayed silent.
  EXPECT_EQ(sounds.size(), 3u);
}

TEST_F(ButtonTest, ReleaseAndHoverPictures) {
  Button *button = add_button(0, 0, 0);
  button_hover_on(button);
  EXPECT_EQ(button->picture, 1);
  button_press(button);
  button_hover_on(button);  // hovering shows picture 1 even while pressed
  EXPECT_EQ(button->picture, 1);
  EXPECT_TRUE(button->flags & BUTTON_PRESSED);
  button_release(button);
  // The hover outlasts the press, so the release goes back to picture 1 and not to 0.
  EXPECT_EQ(button->picture, 1);
  button_hover_off(button);
  EXPECT_EQ(button->picture, 0);
  // A release of a button that is not pressed changes nothing.
  button_set_picture(button, 2);
  button_release(button);
  EXPECT_EQ(button->picture, 2);
}

TEST_F(ButtonTest, TimedReleaseComesOnTheFourthTick) {
  for (bool hovered : {false, true}) {
    Button *button = add_button(0, 0, 0);
    if (hovered) button_hover_on(button);
    button_press(button);
    // Starts the countdown on a button already pressed: three ticks leave it down and the fourth
    // lets it go.
    button_flash(button);
    for (int i = 1; i <= 3; i++) {
      button_tick(button);
      EXPECT_EQ(button->picture, 2) << "tick " << i;
    }
    button_tick(button);
    EXPECT_EQ(button->picture, hovered ? 1 : 0);
    EXPECT_FALSE(button->flags & (BUTTON_PRESSED | BUTTON_TIMED));
    // With no timed release running, ticks change nothing.
    button_press(button);
    for (int i = 0; i < 10; i++) button_tick(button);
    EXPECT_EQ(button->picture, 2);
  }
}

TEST_F(ButtonTest, HitAreaIncludesBothFarEdges) {
  // Hits run from x 100 to 140 and y 50 to 70 with both ends included, so a 40 x 20 picture
  // answers on 41 x 21 points.
  Button *button = add_button(100, 50, 0);  // 40 x 20
  const struct {
    int x, y, hit;
  } cases[] = {
      {100, 50, 1}, {140, 70, 1}, {120, 60, 1}, {140, 50, 1}, {100, 70, 1},
      {99, 60, 0},  {141, 60, 0}, {120, 49, 0}, {120, 71, 0}, {-1, -1, 0},
  };
  for (const auto &c : cases)
    EXPECT_EQ(button_hit(button, c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST_F(ButtonTest, DrawMovesPressedPictureAndIconOnePixel) {
  Button *button = add_button(100, 50, 0);
  button->icon = &icon_picture;
  button_draw(button);
  button_press(button);
  button_draw(button);
  // Each button_draw queues the picture first and its icon after it, so entries 0 and 1 are the
  // normal drawing and 2 and 3 the pressed one.
  auto draws = queued_records<DrawCommand>(CMD_DRAW);
  ASSERT_EQ(draws.size(), 4u);
  // Normal: picture at 100, 50; icon centred, halves rounded down.
  EXPECT_EQ(draws[0].image, &normal_picture);
  EXPECT_EQ(draws[0].x, 100);
  EXPECT_EQ(draws[0].y, 50);
  EXPECT_EQ(draws[1].image, &icon_picture);
  EXPECT_EQ(draws[1].x, 100 + 20 - 5);
  EXPECT_EQ(draws[1].y, 50 + 10 - 3);
  // Pressed: the 42 x 22 picture and its icon one pixel right and down.
  EXPECT_EQ(draws[2].image, &pressed_picture);
  EXPECT_EQ(draws[2].x, 101);
  EXPECT_EQ(draws[2].y, 51);
  // The icon is centred on the pressed picture's own size and shifted with it: 101 + 42 / 2 - 11 /
  // 2 = 117, and below 51 + 22 / 2 - 7 / 2 = 59.
  EXPECT_EQ(draws[3].x, 101 + 21 - 5);
  EXPECT_EQ(draws[3].y, 51 + 11 - 3);
  // Only the picture is wiped next frame, over its own area.
  auto wipes = queued_records<RectCommand>(CMD_RESTORE, true);
  // One wipe for each of the two draws, so index 1 belongs to the pressed one. The icon lies
  // inside the picture and needs none of its own.
  ASSERT_EQ(wipes.size(), 2u);
  EXPECT_EQ(wipes[1].x, 101);
  EXPECT_EQ(wipes[1].w, 42);
  EXPECT_EQ(wipes[1].h, 22);
}

TEST_F(ButtonTest, DrawFixedGoesToTheBackground) {
  Button *button = add_button(10, 20, 0);
  button->icon = &icon_picture;
  button_press(button);  // the fixed drawing always shows picture 0 in place
  button_draw_fixed(button);
  auto draws = queued_records<DrawCommand>(CMD_DRAW_BACKGROUND);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].image, &normal_picture);
  EXPECT_EQ(draws[0].x, 10);
  EXPECT_EQ(draws[0].y, 20);
  // Centred on the 40 x 20 normal picture at its unshifted place, giving 25 and 27, although the
  // button is pressed.
  EXPECT_EQ(draws[1].x, 10 + 20 - 5);
  EXPECT_EQ(draws[1].y, 20 + 10 - 3);
  EXPECT_TRUE(queued_records<DrawCommand>(CMD_DRAW).empty());
}

TEST_F(ButtonTest, ClickOnAButtonPressesItOnceAndReleasesOnLetGo) {
  Button *button = add_button(100, 100, 1);
  tick(110, 110, false);
  EXPECT_EQ(hovered, button);
  EXPECT_EQ(button->picture, 1);
  tick(110, 110, true);
  EXPECT_EQ(actions.size(), 1u);
  EXPECT_EQ(button->picture, 2);
  // The mouse button was already down in the previous snapshot, so holding it is no new click.
  tick(110, 110, true);
  tick(110, 110, true);
  EXPECT_EQ(actions.size(), 1u);
  EXPECT_EQ(button->picture, 2);
  tick(110, 110, false);
  EXPECT_EQ(button->picture, 1);
  tick(110, 110, true);
  EXPECT_EQ(actions.size(), 2u);
}

TEST_F(ButtonTest, HeldButtonMovedOntoAButtonDoesNotPressIt) {
  Button *button = add_button(100, 100, 1);
  // The press happens over empty ground and is used up there; arriving with the button still held
  // only hovers.
  tick(10, 10, true);
  tick(110, 110, true);
  tick(111, 111, true);
  EXPECT_TRUE(actions.empty());
  EXPECT_EQ(button->picture, 1);
  tick(111, 111, false);
  tick(111, 111, true);
  EXPECT_EQ(actions.size(), 1u);
}

TEST_F(ButtonTest, MovingOffAPressedButtonReleasesIt) {
  Button *button = add_button(100, 100, 1);
  tick(110, 110, false);
  tick(110, 110, true);
  // Leaving ends both the hover and the press, so no flag stays set even though the mouse button
  // is still down.
  tick(300, 300, true);
  EXPECT_EQ(hovered, nullptr);
  EXPECT_EQ(button->picture, 0);
  EXPECT_EQ(button->flags, 0);
  // Coming back while still held shows the hover picture without a press.
  tick(110, 110, true);
  EXPECT_EQ(button->picture, 1);
  EXPECT_EQ(actions.size(), 1u);
}

TEST_F(ButtonTest, LastButtonInTheListWinsWhereTheyOverlap) {
  Button *under = add_button(100, 100, 1);
  Button *over = add_button(120, 100, 2);
  // The first button covers x 100 to 140 and the second 120 to 160, so 130 lies on both.
  tick(130, 110, false);
  EXPECT_EQ(hovered, over);
  EXPECT_EQ(under->flags, 0);
  tick(130, 110, true);
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].value, 2);
  // Moving onto the part only the first covers hands the hover over.
  tick(105, 110, true);
  // x 105 is left of the second button. The mouse button is still held from the earlier click, so
  // the first one gets the hover picture but no press.
  EXPECT_EQ(hovered, under);
  EXPECT_EQ(over->picture, 0);
  EXPECT_EQ(under->picture, 1);
}

TEST_F(ButtonTest, ClicksCanBeSwitchedOff) {
  Button *button = add_button(100, 100, 1);
  tick(110, 110, false, 0);
  // With clicks at 0 a fresh press over the button runs no action, while hovering works as usual.
  tick(110, 110, true, 0);
  EXPECT_TRUE(actions.empty());
  EXPECT_EQ(button->picture, 1);
}

TEST_F(ButtonTest, TheProtocolTicksTimedReleases) {
  Button *button = add_button(100, 100, 1);
  button_press(button);
  button_flash(button);
  // The mouse stays away and the button was never hovered, so leaving cannot be what releases it;
  // the countdown has to advance inside buttons_update.
  for (int i = 0; i < 3; i++) tick(500, 500, false);
  EXPECT_EQ(button->picture, 2);
  tick(500, 500, false);
  EXPECT_EQ(button->picture, 0);
}

}  // namespace
