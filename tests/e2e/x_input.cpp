// Xvfb, xdotool and ImageMagick driven from the tests (see x_input.h).
#include "tests/e2e/x_input.h"

#ifdef KALMIO_HAVE_XFIXES
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#endif
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

// Runs a program on a private Xvfb server and plays the user to it. The constructor brings up the
// server, install() fills a temporary tree under root_, and start() forks the program from that
// tree's bin/ folder, so they must be called in that order. Input calls all end in xdotool(), a
// shell command aimed at display_name_. running() and wait_exit() share game_ and exit_status_, so
// the child is reaped once and its status stays available. The destructor stops the program, then
// the server, and removes the tree last.
void sleep_ms(int ms) {
  struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

namespace {

bool file_exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Gives the command's exit code, or -1 when the shell did not exit normally. A command the shell
// cannot find gives 127, so callers need only compare with 0.
int run(const std::string &command) {
  int status = system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Within single quotes the shell takes every character literally except the quote itself, which
// has to close the string, add an escaped quote and open a new string: it's becomes 'it'\''s'.
std::string quote(const std::string &text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

const char *medium_path() {
  if (const char *medium = getenv("KALMIO_MEDIUM")) return medium;
#ifdef KALMIO_MEDIUM_PATH
  return KALMIO_MEDIUM_PATH;
#else
  return nullptr;
#endif
}

// The process id spreads tests running in parallel over different first numbers: pid 1234 starts
// at 40 + 34 = 74. If no server comes up, display_ stays -1 and server_ok() is false.
XGame::XGame(int depth) {
  // A display number nobody uses: no lock file and no socket.
  for (int n = 40 + getpid() % 200; n < 1000; n++) {
    if (file_exists("/tmp/.X" + std::to_string(n) + "-lock") ||
        file_exists("/tmp/.X11-unix/X" + std::to_string(n)))
      continue;
    display_name_ = ":" + std::to_string(n);
    std::string screen = "800x600x" + std::to_string(depth);
    server_ = fork();
    if (server_ == 0) {
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      // -noreset: without it SDL sometimes cannot open the display.
      execl("/usr/bin/Xvfb", "Xvfb", display_name_.c_str(), "-screen", "0", screen.c_str(),
            "-noreset", "-nolisten", "tcp", (char *)nullptr);
      _exit(127);
    }
    // The socket can exist before the server answers, so xdotool must get a reply too. After a
    // failed fork the loop is skipped and the next number is tried.
    for (int waited = 0; server_ > 0 && waited < 10000; waited += 50) {
      if (file_exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
          xdotool("getdisplaygeometry >/dev/null 2>&1")) {
        display_ = n;
        return;
      }
      int status;
      if (waitpid(server_, &status, WNOHANG) == server_) {
        server_ = -1;  // lost the race for this number: try the next
        break;
      }
      sleep_ms(50);
    }
    if (server_ > 0) return;  // started but never answered
  }
}

XGame::~XGame() {
  if (game_ > 0) {
    // The negative id signals the whole process group, so children the program started in it die
    // as well.
    kill(-game_, SIGKILL);
    waitpid(game_, nullptr, 0);
  }
  if (server_ > 0) {
    // SIGTERM lets Xvfb remove its lock file and socket, which would otherwise make this number
    // look taken to a later constructor.
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }
  if (!root_.empty()) run("rm -rf " + quote(root_));
}

bool XGame::install(const std::vector<std::string> &extra_programs) {
  const char *medium = medium_path();
  if (!medium) return false;
  char pattern[] = "/tmp/kalmio-e2e-XXXXXX";
  if (!mkdtemp(pattern)) return false;
  // Set before the copying, so the destructor removes the tree even when a copy below fails.
  root_ = pattern;
  if (run("cp -r " + quote(std::string(medium)) + "/. " + quote(root_)) != 0) return false;
  for (const std::string &program : extra_programs)
    if (run("cp " + quote(program) + " " + quote(root_ + "/bin/")) != 0) return false;
  return true;
}

bool XGame::start(const std::string &program) {
  std::string bin = root_ + "/bin";
  std::string path = bin + "/" + program;
  game_ = fork();
  if (game_ == 0) {
    // Makes the child leader of a new group whose id is its own pid, which the destructor's
    // kill(-game_) depends on.
    setsid();
    // Done before program.out is opened by its relative name, so the output lands in bin/, where
    // read_file() looks.
    if (chdir(bin.c_str()) != 0) _exit(127);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    int out = open("program.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(out, 2);
    setenv("DISPLAY", display_name_.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_VIDEODRIVER");  // the tests' default is the window-less driver
    execl(path.c_str(), program.c_str(), (char *)nullptr);
    _exit(127);
  }
  if (game_ < 0) return false;
  return xdotool("search --sync --name '^Kalmio$' >/dev/null 2>&1");
}

bool XGame::running() {
  if (game_ <= 0) return false;
  int status;
  pid_t done = waitpid(game_, &status, WNOHANG);
  if (done == game_) {
    // A death by signal is reported the shell's way: SIGSEGV, signal 11, gives 139.
    exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // The pid is free for reuse once reaped, so the destructor must not signal it any more.
    game_ = -1;
    return false;
  }
  return true;
}

int XGame::wait_exit(int timeout_ms) {
  for (int waited = 0; waited < timeout_ms; waited += 20) {
    if (!running()) return exit_status_;
    sleep_ms(20);
  }
  // A last look catches an exit during the final sleep, and makes a timeout of 0 a plain check.
  return running() ? -1 : exit_status_;
}

// The arguments reach the shell unquoted, which lets start() add its redirections; free text must
// go through quote() first, as in key_down().
bool XGame::xdotool(const std::string &arguments) {
  // timeout: a search that never finds its window must not hang the test.
  return run("DISPLAY=" + display_name_ + " timeout 20 xdotool " + arguments) == 0;
}

bool XGame::move(int x, int y) {
  return xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
}

bool XGame::button_down(int button) {
  return xdotool("mousedown " + std::to_string(button));
}

bool XGame::button_up(int button) {
  return xdotool("mouseup " + std::to_string(button));
}

bool XGame::click(int button, int hold_ms) {
  // A press shorter than the 20 ms tick could fall between two polls.
  bool ok = button_down(button);
  sleep_ms(hold_ms);
  // The release comes first in the expression, so it is sent even when the press failed.
  return button_up(button) && ok;
}

bool XGame::key_down(const std::string &name) {
  return xdotool("keydown " + quote(name));
}

bool XGame::key_up(const std::string &name) {
  return xdotool("keyup " + quote(name));
}

bool XGame::key(const std::string &name, int hold_ms) {
  bool ok = key_down(name);
  sleep_ms(hold_ms);
  return key_up(name) && ok;
}

Screenshot XGame::screenshot() {
  Screenshot shot;
  std::string png = root_ + "/screenshot.png";
  std::string ppm = root_ + "/screenshot.ppm";
  // By full path: another "convert" may come first in PATH.
  if (run("/usr/bin/import -display " + display_name_ + " -window root " + quote(png)) != 0 ||
      run("/usr/bin/convert " + quote(png) + " -depth 8 " + quote("ppm:" + ppm)) != 0)
    return shot;
  std::ifstream in(ppm, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maximum = 0;
  in >> magic >> width >> height >> maximum;
  // Skips the one whitespace byte that ends the header; the pixel bytes start right after it.
  in.get();
  if (magic != "P6" || width <= 0 || height <= 0 || maximum != 255) return shot;
  shot.rgb.resize(3u * width * height);
  in.read((char *)shot.rgb.data(), shot.rgb.size());
  if (!in) return shot;
  // The size is set only after a full read, so ok() stays false for a truncated picture.
  shot.width = width;
  shot.height = height;
  return shot;
}

std::string XGame::read_file(const std::string &name) const {
  std::ifstream in(root_ + "/bin/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int XGame::pointer_visible() {
#ifndef KALMIO_HAVE_XFIXES
  return -1;
#else
  Display *connection = XOpenDisplay(display_name_.c_str());
  if (!connection) return -1;
  int visible = -1;
  if (XFixesCursorImage *image = XFixesGetCursorImage(connection)) {
    visible = 0;
    // Bits 24 to 31 of each pixel are its alpha: 0x80000000 counts as visible, 0x00ffffff does
    // not.
    for (int i = 0; i < image->width * image->height; i++)
      if ((image->pixels[i] >> 24) & 0xff) visible = 1;
    XFree(image);
  }
  XCloseDisplay(connection);
  return visible;
#endif
}
