// Keyboard, mouse and cursor end to end: a program built from the game's
// modules (input_probe) runs under Xvfb, real X input arrives through xdotool,
// and the program's state file, its edge log and screenshots are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/images/xpm.h"
#include "game/resources/archive.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/x_pointer.h"

namespace {

// One line of input_state.txt.
struct ProbeState {
  bool valid = false;
  int tick = -1, x = -1, y = -1;
  unsigned buttons = 0;
  int cursor = -1, queued = -1;
  std::vector<int> keys;
  bool holds(int key) const { return std::find(keys.begin(), keys.end(), key) != keys.end(); }
};

ProbeState parse_state(const std::string &text) {
  ProbeState state;
  std::istringstream in(text);
  std::string word;
  in >> word >> state.tick >> word >> state.x >> state.y >> word >> state.buttons >> word >>
      state.cursor >> word >> state.queued >> word;
  if (!in || word != "keys") return state;
  int key;
  while (in >> key) state.keys.push_back(key);
  state.valid = true;
  return state;
}

// How often an edge line ("key 97", "click 1") appears in input_edges.txt.
int edge_count(const std::string &edges, const std::string &what) {
  std::istringstream in(edges);
  std::string kind, code, tick;
  int count = 0;
  while (in >> kind >> code >> tick)
    if (kind + " " + code == what) count++;
  return count;
}

// The X screen's depth is a parameter: the game draws at 16 bits either way,
// shown on a 24-bit screen through a converted copy or on a 16-bit one directly.
template <int Depth>
class InputFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    ASSERT_TRUE(medium.ok());
    probe = medium.bin("input_probe");
    ASSERT_EQ(system(("cp " + std::string(INPUT_PROBE_PATH) + " " + probe).c_str()), 0);
    game.reset(new e2e::Game(x, probe));
    ASSERT_TRUE(game->wait_window()) << game->output();
    ASSERT_TRUE(wait_state([](const ProbeState &s) { return s.tick > 5; }));
  }
  void TearDown() override {
    if (game && game->running()) {
      e2e::key(x, "Escape");
      game->wait_exit(5000);
    }
  }
  std::string read(const std::string &name) { return e2e::read_file(medium.bin(name)); }
  ProbeState state() { return parse_state(read("input_state.txt")); }
  // Waits for the program's state, written every tick, to satisfy the predicate.
  template <typename Predicate>
  bool wait_state(Predicate predicate, int timeout_ms = 5000) {
    return e2e::wait_until(
        [&] {
          ProbeState s = state();
          return s.valid && predicate(s);
        },
        timeout_ms);
  }
  // Presses and lets go only once the program has seen the key (or button)
  // held, so that a busy machine cannot make a press fall between two polls.
  void type_key(const std::string &name, int code) {
    ASSERT_TRUE(e2e::key_down(x, name));
    EXPECT_TRUE(wait_state([&](const ProbeState &s) { return s.holds(code); })) << name;
    ASSERT_TRUE(e2e::key_up(x, name));
    EXPECT_TRUE(wait_state([&](const ProbeState &s) { return !s.holds(code); })) << name;
  }
  void click_button(int button) {
    unsigned bit = 1u << (button - 1);
    ASSERT_TRUE(e2e::button_down(x, button));
    EXPECT_TRUE(wait_state([&](const ProbeState &s) { return s.buttons & bit; }));
    ASSERT_TRUE(e2e::button_up(x, button));
    EXPECT_TRUE(wait_state([&](const ProbeState &s) { return !(s.buttons & bit); }));
  }
  // Lets a few ticks pass, so that whatever X sent has been polled.
  void settle() {
    int tick = state().tick;
    wait_state([&](const ProbeState &s) { return s.tick >= tick + 5; });
  }
  void check_cursor_follows_mouse();

  e2e::XServer x{Depth};
  e2e::Medium medium;
  std::string probe;
  std::unique_ptr<e2e::Game> game;
};

using InputEndToEnd = InputFixture<24>;
using InputEndToEndAt16 = InputFixture<16>;

TEST_F(InputEndToEnd, MouseAndKeysArriveAsHeldStatesAndSingleEdges) {
  ASSERT_TRUE(e2e::move(x, 200, 150));
  EXPECT_TRUE(wait_state([](const ProbeState &s) { return s.x == 200 && s.y == 150; }));

  // A held left button: held across ticks, one press edge.
  ASSERT_TRUE(e2e::button_down(x, 1));
  EXPECT_TRUE(wait_state([](const ProbeState &s) { return s.buttons & 1; }));
  int first = state().tick;
  EXPECT_TRUE(wait_state([&](const ProbeState &s) { return s.tick >= first + 10 && (s.buttons & 1); }));
  ASSERT_TRUE(e2e::button_up(x, 1));
  EXPECT_TRUE(wait_state([](const ProbeState &s) { return !(s.buttons & 1); }));
  EXPECT_EQ(edge_count(read("input_edges.txt"), "click 1"), 1);

  // The right button, and a second left click, each give their own edge.
  click_button(3);
  click_button(1);
  settle();
  std::string edges = read("input_edges.txt");
  EXPECT_EQ(edge_count(edges, "click 3"), 1);
  EXPECT_EQ(edge_count(edges, "click 1"), 2);

  // A key held for 300 ms: held over many ticks, one edge (a is 97).
  ASSERT_TRUE(e2e::key_down(x, "a"));
  EXPECT_TRUE(wait_state([](const ProbeState &s) { return s.holds(97); }));
  e2e::sleep_ms(300);
  EXPECT_TRUE(state().holds(97));
  ASSERT_TRUE(e2e::key_up(x, "a"));
  EXPECT_TRUE(wait_state([](const ProbeState &s) { return !s.holds(97); }));
  // Shift and a letter together are both held.
  ASSERT_TRUE(e2e::key_down(x, "shift"));
  ASSERT_TRUE(e2e::key_down(x, "b"));
  EXPECT_TRUE(wait_state([](const ProbeState &s) { return s.holds(304) && s.holds(98); }));
  e2e::key_up(x, "b");
  e2e::key_up(x, "shift");
  settle();
  edges = read("input_edges.txt");
  EXPECT_EQ(edge_count(edges, "key 97"), 1) << edges;
  EXPECT_EQ(edge_count(edges, "key 98"), 1) << edges;
  EXPECT_EQ(edge_count(edges, "key 304"), 1) << edges;
}

// The game reads keys and mouse from their state and empties SDL's queue of
// the events it does not read, so a flood never fills the queue (where a
// later close request would be dropped) and input goes on arriving.
TEST_F(InputEndToEnd, AFloodOfEventsNeitherFillsTheQueueNorStopsInput) {
  // Far more motion events than SDL's queue holds, sent in one go.
  std::string moves;
  for (int i = 0; i < 400; i++)
    moves += " mousemove " + std::to_string(100 + i % 300) + " " + std::to_string(100 + i % 200);
  ASSERT_TRUE(e2e::run_on(x, "xdotool" + moves) == 0);
  type_key("c", 99);
  settle();
  EXPECT_LT(state().queued, 100) << "events left in the queue";

  // Input still arrives as state and edges.
  ASSERT_TRUE(e2e::move(x, 640, 480));
  EXPECT_TRUE(wait_state([](const ProbeState &s) { return s.x == 640 && s.y == 480; }));
  type_key("d", 100);
  click_button(1);
  settle();
  std::string edges = read("input_edges.txt");
  EXPECT_EQ(edge_count(edges, "key 100"), 1) << edges;
  EXPECT_EQ(edge_count(edges, "click 1"), 1) << edges;
}

// The area of a cursor picture that is not transparent, relative to its
// top-left corner: left, top, right, bottom (inclusive).
struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
  void add(int x, int y) {
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
  }
};

Box opaque_box_of_cursor(int number) {
  Box box;
  std::string archive_path = std::string(getenv("KALMIO_MEDIUM")) + "/data/data.dar";
  Archive *archive = file_archive_create(archive_path.c_str());
  if (!archive) return box;
  char name[64];
  snprintf(name, sizeof name, "xpm/control/mouse/%03d/001.xpm", number);
  XpmData *xpm = xpm_parse(name);
  if (xpm) {
    for (int y = 0; y < xpm->height; y++)
      for (int x = 0; x < xpm->width; x++) {
        const char *symbol = xpm->symbols + (y * xpm->width + x) * xpm->chars_per_pixel;
        PaletteNode *colour = palette_find(xpm->palette, symbol, xpm->chars_per_pixel);
        if (colour && !(colour->r == 0xEA && colour->g == 0x00 && colour->b == 0x8A)) box.add(x, y);
      }
    xpm_free(xpm);
  }
  file_archive_free(archive);
  return box;
}

// Pixels that differ from the probe's blue background.
Box drawn_box(const e2e::Screenshot &shot) {
  Box box;
  e2e::Rgb background = shot.at(shot.width - 1, 0);
  for (int y = 0; y < shot.height; y++)
    for (int x = 0; x < shot.width; x++)
      if (!shot.near(x, y, background, 12)) box.add(x, y);
  return box;
}

template <int Depth>
void InputFixture<Depth>::check_cursor_follows_mouse() {
  const struct {
    const char *select_key;
    int id, hot_x, hot_y;
  } cursors[] = {{"1", 0, 0, 0}, {"2", 1, 4, 2}, {"3", 2, 4, 1}};
  const int places[][2] = {{300, 200}, {520, 410}};
  for (const auto &cursor : cursors) {
    Box picture = opaque_box_of_cursor(cursor.id + 1);
    ASSERT_FALSE(picture.empty());
    type_key(cursor.select_key, '0' + cursor.id + 1);
    for (const auto &place : places) {
      ASSERT_TRUE(e2e::move(x, place[0], place[1]));
      ASSERT_TRUE(wait_state([&](const ProbeState &s) {
        return s.x == place[0] && s.y == place[1] && s.cursor == cursor.id;
      }));
      settle();
      e2e::Screenshot shot = e2e::screenshot(x, "input_cursor_" + std::to_string(Depth) + "_" + std::to_string(cursor.id));
      ASSERT_TRUE(shot.ok());
      Box drawn = drawn_box(shot);
      // Exactly one cursor on screen (the old place was wiped), placed so
      // that its hot spot lies on the mouse position.
      int left = place[0] - cursor.hot_x, top = place[1] - cursor.hot_y;
      EXPECT_EQ(drawn.left, left + picture.left) << "cursor " << cursor.id;
      EXPECT_EQ(drawn.top, top + picture.top) << "cursor " << cursor.id;
      EXPECT_EQ(drawn.right, left + picture.right) << "cursor " << cursor.id;
      EXPECT_EQ(drawn.bottom, top + picture.bottom) << "cursor " << cursor.id;
    }
  }
}

TEST_F(InputEndToEnd, CursorPictureFollowsTheMouseWithItsHotSpot) {
  check_cursor_follows_mouse();
}

TEST_F(InputEndToEndAt16, CursorPictureFollowsTheMouseWithItsHotSpot) {
  check_cursor_follows_mouse();
}

TEST_F(InputEndToEnd, SystemPointerHiddenWhileRunningAndBackAfterExit) {
  ASSERT_TRUE(e2e::move(x, 400, 300));
  settle();
  ASSERT_EQ(x_pointer_visible(x.display()), 0) << "-1: the X pointer could not be read";
  // Hidden by a transparent cursor, not switched off: positions stay absolute.
  ASSERT_TRUE(e2e::move(x, 123, 456));
  EXPECT_TRUE(wait_state([](const ProbeState &s) { return s.x == 123 && s.y == 456; }));
  ASSERT_TRUE(e2e::key_down(x, "Escape"));
  int status = game->wait_exit(10000);
  e2e::key_up(x, "Escape");
  EXPECT_EQ(status, 0) << game->output();
  EXPECT_EQ(x_pointer_visible(x.display()), 1);
}

}  // namespace
