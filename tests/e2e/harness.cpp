// The end-to-end harness: Xvfb, medium copies, game processes, X input, screenshots.
#include "tests/e2e/harness.h"

#include "tests/e2e/x_screen.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace e2e {

namespace {

// In a forked child: standard input, output and error all on /dev/null.
void silence_standard_streams() {
  int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(null, 1);
  dup2(null, 2);
}

// Single-quotes a word for /bin/sh.
std::string quote(const std::string &s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

// Waits for a child without blocking; true when it has ended (status stored).
bool reap(pid_t pid, int *status) {
  int raw = 0;
  pid_t r = waitpid(pid, &raw, WNOHANG);
  if (r != pid) return false;
  *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return true;
}

}  // namespace

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

XServer::XServer(int depth, int width, int height) {
  // Xvfb picks a free display number itself and writes it to the pipe once
  // it accepts connections, so parallel tests never race for a number.
  int ready[2];
  if (pipe(ready) != 0) return;
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
  pid_t pid = fork();
  if (pid == 0) {
    silence_standard_streams();
    close(ready[0]);
    setsid();
    std::string fd = std::to_string(ready[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-noreset", "-nolisten", "tcp",
           static_cast<char *>(nullptr));
    _exit(127);
  }
  close(ready[1]);
  if (pid < 0) {
    close(ready[0]);
    return;
  }
  std::string number;
  char c;
  fd_set set;
  timeval limit = {10, 0};
  FD_ZERO(&set);
  FD_SET(ready[0], &set);
  while (select(ready[0] + 1, &set, nullptr, nullptr, &limit) > 0 && read(ready[0], &c, 1) == 1 && c != '\n')
    number += c;
  close(ready[0]);
  if (number.empty()) {
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return;
  }
  pid_ = pid;
  display_ = ":" + number;
}

bool XServer::start_window_manager() {
  if (pid_ <= 0 || window_manager_ > 0) return false;
  pid_t pid = fork();
  if (pid == 0) {
    silence_standard_streams();
    setenv("DISPLAY", display_.c_str(), 1);
    // Xvfb has no font server: "fixed" is the one font it always has.
    execlp("evilwm", "evilwm", "-fn", "fixed", static_cast<char *>(nullptr));
    _exit(127);
  }
  if (pid < 0) return false;
  window_manager_ = pid;
  // Running once it has taken the root window's substructure redirect.
  for (int i = 0; i < 50; i++) {
    if (run_on(*this, "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window") == 0) return true;
    int status;
    if (reap(pid, &status)) {
      window_manager_ = -1;
      return false;
    }
    sleep_ms(50);
  }
  return false;
}

XServer::~XServer() {
  x_forget_display(display_);
  if (window_manager_ > 0) {
    ::kill(window_manager_, SIGKILL);
    waitpid(window_manager_, nullptr, 0);
  }
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 40; i++) {
      int status;
      if (reap(pid_, &status)) return;
      sleep_ms(50);
    }
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

Medium::Medium() {
  const char *medium = getenv("KALMIO_MEDIUM");
  if (!medium) return;
  char pattern[] = "/tmp/kalmio-e2e-XXXXXX";
  if (!mkdtemp(pattern)) return;
  std::string root = pattern;
  std::string copy = "cp -a " + quote(std::string(medium) + "/.") + " " + quote(root);
  if (system(copy.c_str()) != 0) {
    system(("rm -rf " + quote(root)).c_str());
    return;
  }
  root_ = root;
}

Medium::~Medium() {
  if (!root_.empty() && !getenv("KALMIO_KEEP_E2E")) {
    int ignored = system(("rm -rf " + quote(root_)).c_str());
    (void)ignored;
  }
}

Game::Game(const XServer &x, const std::string &program, const std::vector<std::string> &extra_env,
           const std::vector<std::string> &args)
    : x_(x) {
  std::string folder = program.substr(0, program.rfind('/'));
  output_path_ = folder + "/output.txt";
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    int out = open(output_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(out, 2);
    setenv("DISPLAY", x.display().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_VIDEODRIVER");
    // "NAME=value" sets a variable, a bare "NAME" removes it.
    for (const std::string &entry : extra_env) {
      if (entry.find('=') == std::string::npos)
        unsetenv(entry.c_str());
      else
        putenv(strdup(entry.c_str()));
    }
    // Started from elsewhere on purpose: the game finds its own folder.
    if (chdir("/") != 0) _exit(126);
    std::vector<char *> argv = {const_cast<char *>(program.c_str())};
    for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  pid_ = pid;
}

// A program built with the sanitizers writes its reports to its standard
// error, which lands in the output file: any report there fails the test
// that ran the program, also when the test killed it afterwards.
Game::~Game() {
  kill();
  std::string text = output();
  for (const char *mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                           "WARNING: ThreadSanitizer"}) {
    if (text.find(mark) != std::string::npos) {
      ADD_FAILURE() << "sanitizer report from " << output_path_ << ":\n" << text;
      break;
    }
  }
}

bool Game::running() {
  if (pid_ <= 0) return false;
  if (reap(pid_, &status_)) {
    pid_ = -1;
    return false;
  }
  return true;
}

bool Game::signal(int number) { return pid_ > 0 && ::kill(pid_, number) == 0; }

void Game::kill() {
  if (pid_ > 0) {
    // At once: SIGTERM would let the game save first.
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
}

int Game::wait_exit(int timeout_ms) {
  for (int waited = 0; waited <= timeout_ms; waited += 20) {
    if (!running()) return status_;
    sleep_ms(20);
  }
  return -1;
}

bool Game::wait_window(int timeout_ms) {
  // Asked again and again rather than with xdotool's --sync: a window that
  // goes away while xdotool looks at it (sdl12-compat replaces its first
  // window) ends the search with an X error.
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  do {
    if (!running()) return false;
    if (run_on(x_, "xdotool search --onlyvisible --name '^Kalmio$' >/dev/null 2>&1") == 0) return true;
    sleep_ms(100);
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

std::string Game::output() const { return read_file(output_path_); }

int run_on(const XServer &x, const std::string &command) {
  std::string full = "DISPLAY=" + x.display() + " " + command;
  int status = system(full.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string capture_on(const XServer &x, const std::string &command) {
  std::string full = "DISPLAY=" + x.display() + " " + command;
  FILE *pipe = popen(full.c_str(), "r");
  if (!pipe) return "";
  std::string out;
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

bool key(const XServer &x, const std::string &name) {
  bool down = run_on(x, "xdotool keydown " + quote(name)) == 0;
  sleep_ms(100);
  bool up = run_on(x, "xdotool keyup " + quote(name)) == 0;
  sleep_ms(40);
  return down && up;
}

bool move(const XServer &x, int px, int py) {
  bool ok = run_on(x, "xdotool mousemove " + std::to_string(px) + " " + std::to_string(py)) == 0;
  sleep_ms(60);
  return ok;
}

bool click(const XServer &x, int px, int py, int button) {
  if (!move(x, px, py)) return false;
  bool down = run_on(x, "xdotool mousedown " + std::to_string(button)) == 0;
  sleep_ms(100);
  bool up = run_on(x, "xdotool mouseup " + std::to_string(button)) == 0;
  sleep_ms(40);
  return down && up;
}

bool key_down(const XServer &x, const std::string &name) {
  return run_on(x, "xdotool keydown " + quote(name)) == 0;
}

bool key_up(const XServer &x, const std::string &name) {
  return run_on(x, "xdotool keyup " + quote(name)) == 0;
}

bool button_down(const XServer &x, int button) {
  return run_on(x, "xdotool mousedown " + std::to_string(button)) == 0;
}

bool button_up(const XServer &x, int button) {
  return run_on(x, "xdotool mouseup " + std::to_string(button)) == 0;
}

bool wait_until(const std::function<bool()> &condition, int timeout_ms) {
  // Measured on the clock, since a condition may take its own time. The
  // pause keeps a condition that reads the whole screen from costing more
  // than the game it watches (end-to-end tests run several at a time).
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    sleep_ms(WAIT_POLL_MS);
  }
  return condition();
}

Rgb Screenshot::at(int px, int py) const {
  if (px < 0 || py < 0 || px >= width || py >= height) return {-1, -1, -1};
  const unsigned char *p = &rgb[(static_cast<size_t>(py) * width + px) * 3];
  return {p[0], p[1], p[2]};
}

bool Screenshot::near(int px, int py, Rgb want, int tolerance) const {
  Rgb c = at(px, py);
  return c.r >= 0 && abs(c.r - want.r) <= tolerance && abs(c.g - want.g) <= tolerance &&
         abs(c.b - want.b) <= tolerance;
}

int Screenshot::count_near(int left, int top, int w, int h, Rgb want, int tolerance) const {
  int n = 0;
  for (int y = top; y < top + h; y++)
    for (int x = left; x < left + w; x++) n += near(x, y, want, tolerance);
  return n;
}

Screenshot screenshot(const XServer &x, const std::string &name) {
  Screenshot shot;
  int w = 0, h = 0;
  if (!x_root_pixels(x.display(), &w, &h, &shot.rgb)) return shot;
  shot.width = w;
  shot.height = h;
  // A copy for people to look at, only when asked for: writing pictures
  // would cost more than reading the screen.
  if (const char *dir = getenv("KALMIO_E2E_SHOTS"); dir && *dir) {
    std::string png = std::string(dir) + "/" + name + ".png";
    if (FILE *convert = popen(("/usr/bin/convert ppm:- " + quote(png)).c_str(), "w")) {
      fprintf(convert, "P6\n%d %d\n255\n", w, h);
      fwrite(shot.rgb.data(), 1, shot.rgb.size(), convert);
      if (pclose(convert) == 0) shot.png = png;
    }
  }
  return shot;
}

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool file_exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace e2e
