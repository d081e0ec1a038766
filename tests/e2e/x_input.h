// Driving and watching a game program under a private X server: start Xvfb,
// run the program from a temporary copy of the medium tree, send real X input
// with xdotool (each press held about 100 ms, longer than one 20 ms tick),
// take screenshots, and read the files the program writes. One instance per
// test; everything is torn down by the destructor.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct Screenshot {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;  // 3 bytes per pixel, rows top to bottom
  bool ok() const { return width > 0; }
  const unsigned char *at(int x, int y) const { return &rgb[3 * (y * width + x)]; }
};

class XGame {
 public:
  // depth: the X screen's depth (16 or 24).
  explicit XGame(int depth = 24);
  ~XGame();
  XGame(const XGame &) = delete;
  XGame &operator=(const XGame &) = delete;

  bool server_ok() const { return display_ >= 0; }
  const std::string &display() const { return display_name_; }
  // The temporary medium copy (bin/, data/, res/).
  const std::string &root() const { return root_; }

  // Copies the medium tree named by KALMIO_MEDIUM; extra programs are placed
  // into its bin/ folder as well. False when the copy fails.
  bool install(const std::vector<std::string> &extra_programs = {});
  // Starts bin/<program> in its own session with no standard input and
  // SDL_AUDIODRIVER=dummy; waits for its window "Kalmio". False on failure.
  bool start(const std::string &program);
  // Waits for the program's exit: its status (0..255), or -1 on timeout.
  int wait_exit(int timeout_ms);
  bool running();

  // Real X input. Buttons are X's numbers (1 left); keys are xdotool names.
  bool move(int x, int y);
  bool click(int button = 1, int hold_ms = 100);
  bool button_down(int button = 1);
  bool button_up(int button = 1);
  bool key(const std::string &name, int hold_ms = 100);
  bool key_down(const std::string &name);
  bool key_up(const std::string &name);
  // Runs "xdotool <arguments>" against this server.
  bool xdotool(const std::string &arguments);

  Screenshot screenshot();
  // Whether the X pointer shown now has any visible pixel: 1, 0, or -1 when
  // it cannot be asked (built without the XFixes extension's library).
  int pointer_visible();
  // The text of a file under the program's bin/ folder ("" when missing).
  std::string read_file(const std::string &name) const;
  // Polls until the predicate on the text of a bin/ file holds; false on timeout.
  template <typename Predicate>
  bool wait_for_file(const std::string &name, Predicate predicate, int timeout_ms);

 private:
  int display_ = -1;
  std::string display_name_;
  pid_t server_ = -1;
  pid_t game_ = -1;
  int exit_status_ = -1;
  std::string root_;
  std::string auth_dir_;
};

// The build's medium tree: KALMIO_MEDIUM, else the one this test was built for.
const char *medium_path();

// Milliseconds.
void sleep_ms(int ms);

template <typename Predicate>
bool XGame::wait_for_file(const std::string &name, Predicate predicate, int timeout_ms) {
  for (int waited = 0; waited < timeout_ms; waited += 20) {
    if (predicate(read_file(name))) return true;
    sleep_ms(20);
  }
  return predicate(read_file(name));
}
