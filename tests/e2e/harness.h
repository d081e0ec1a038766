// End-to-end test harness: runs a game program under its own Xvfb server in a
// temporary copy of the installation medium, drives it with real X input
// through xdotool and looks at it through screenshots and the files it writes.
//
//   e2e::XServer x;                          // Xvfb 800x600x24 on a free display
//   e2e::Medium medium;                      // copy of $KALMIO_MEDIUM in a temp dir
//   e2e::Game game(x, medium.bin("kalmio"));  // setsid, stdin /dev/null, audio dummy
//   ASSERT_TRUE(game.wait_window());
//   e2e::key(x, "Escape"); e2e::click(x, 400, 300);
//   e2e::Screenshot shot = e2e::screenshot(x, "name");  // also kept as a PNG
//   EXPECT_TRUE(shot.near(10, 10, {248, 0, 0}));
//   EXPECT_EQ(game.wait_exit(5000), 0);
//
// Every helper reports failure by its result rather than by aborting, so the
// test decides what is fatal. Needs Xvfb, xdotool and ImageMagick.
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace e2e {

struct Rgb {
  int r, g, b;
};

// An Xvfb server (800x600 unless told, -noreset) on a display number it
// picks itself; stopped when the object goes. depth 24 or 16.
class XServer {
 public:
  explicit XServer(int depth = 24, int width = 800, int height = 600);
  ~XServer();
  XServer(const XServer &) = delete;
  XServer &operator=(const XServer &) = delete;
  bool ok() const { return pid_ > 0; }
  const std::string &display() const { return display_; }  // such as ":1"
  // Starts a window manager (evilwm) as a desktop has one, stopped with the
  // server. A runtime that asks the window manager for full screen needs it.
  bool start_window_manager();

 private:
  pid_t pid_ = -1;
  pid_t window_manager_ = -1;
  std::string display_;
};

// A temporary copy of the medium tree ($KALMIO_MEDIUM), removed when the
// object goes (unless KALMIO_KEEP_E2E is set).
class Medium {
 public:
  Medium();
  ~Medium();
  Medium(const Medium &) = delete;
  Medium &operator=(const Medium &) = delete;
  bool ok() const { return !root_.empty(); }
  const std::string &root() const { return root_; }
  std::string bin(const std::string &name) const { return root_ + "/bin/" + name; }
  std::string data(const std::string &name) const { return root_ + "/data/" + name; }

 private:
  std::string root_;
};

// A game program started under the server with the arguments: its own
// session, stdin from /dev/null, output to <medium>/bin/output.txt,
// SDL_AUDIODRIVER=dummy plus any "NAME=value" entries of extra_env (a bare
// "NAME" removes the variable). Killed when the object goes if it still runs.
class Game {
 public:
  Game(const XServer &x, const std::string &program, const std::vector<std::string> &extra_env = {},
       const std::vector<std::string> &args = {});
  ~Game();
  Game(const Game &) = delete;
  Game &operator=(const Game &) = delete;
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Waits until a window named exactly "Kalmio" is mapped. True when found.
  bool wait_window(int timeout_ms = 10000);
  // The exit status (0 to 255) once the program ends, or -1 on timeout.
  int wait_exit(int timeout_ms);
  bool running();
  // Sends the signal to the program; true when it was sent.
  bool signal(int number);
  void kill();
  // Everything the program wrote to standard output and standard error.
  std::string output() const;

 private:
  const XServer &x_;
  pid_t pid_ = -1;
  int status_ = -1;
  std::string output_path_;
};

// Real X input, each key or button held for about 100 ms so the 20 ms poll sees it.
// Key names are xdotool's (avoid KP_* keys: they switch Num Lock on for good).
bool key(const XServer &x, const std::string &name);
bool move(const XServer &x, int px, int py);
bool click(const XServer &x, int px, int py, int button = 1);
// Halves of a press, for holding a key or button over many ticks (drags,
// held keys) or until the program reports that it has seen it held.
bool key_down(const XServer &x, const std::string &name);
bool key_up(const XServer &x, const std::string &name);
bool button_down(const XServer &x, int button = 1);
bool button_up(const XServer &x, int button = 1);

// Polls the condition every WAIT_POLL_MS until it holds (true) or the time
// is up (false, after one last look). For waiting on what a program writes or
// shows, such as a tick count in a state file or a screen.
constexpr int WAIT_POLL_MS = 100;
bool wait_until(const std::function<bool()> &condition, int timeout_ms = 5000);

// The whole X screen. at() reads a pixel; near() compares with a tolerance,
// since a 16-bit display reads back 248 for 255.
struct Screenshot {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;  // width * height * 3
  std::string png;                 // where a copy for people was kept, if any
  bool ok() const { return width > 0; }
  Rgb at(int px, int py) const;
  bool near(int px, int py, Rgb want, int tolerance = 8) const;
  // Pixels of the rectangle within tolerance of the colour.
  int count_near(int left, int top, int w, int h, Rgb want, int tolerance = 8) const;
};

// Reads the whole X screen; when $KALMIO_E2E_SHOTS names a folder, also
// writes "<name>.png" there for people to look at.
Screenshot screenshot(const XServer &x, const std::string &name);

// The whole file, or "" when it cannot be read.
std::string read_file(const std::string &path);
bool file_exists(const std::string &path);
// Runs a shell command with DISPLAY set to the server's; returns its exit status.
int run_on(const XServer &x, const std::string &command);
// The same, returning what the command printed on standard output.
std::string capture_on(const XServer &x, const std::string &command);
void sleep_ms(int ms);

}  // namespace e2e
