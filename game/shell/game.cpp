// Start-up, main loop and shutdown.
#include "game/shell/game.h"

#include <SDL.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "game/audio/sound.h"
#include "game/base/error_log.h"
#include "game/base/save_folder.h"
#include "game/controls/captions.h"
#include "game/controls/sound_mark.h"
#include "game/display/draw.h"
#include "game/display/render_queue.h"
#include "game/display/render_thread.h"
#include "game/display/video.h"
#include "game/effects/effect.h"
#include "game/images/font.h"
#include "game/images/image.h"
#include "game/input/cursor.h"
#include "game/input/input.h"
#include "game/puzzle/puzzle_state.h"
#include "game/puzzle/puzzle_table.h"
#include "game/records/prefs.h"
#include "game/records/scores.h"
#include "game/resources/archive.h"
#include "game/shell/screen.h"
#include "game/shell/session.h"

namespace {

// AUDIO | VIDEO | JOYSTICK | NOPARACHUTE. Not the timer subsystem: the game
// sets no SDL timer (SDL_GetTicks and SDL_Delay work without it), and its
// thread would wake about a thousand times a second for nothing.
constexpr uint32_t SDL_START_FLAGS = 0x100230;
static_assert(SDL_START_FLAGS == (SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_NOPARACHUTE),
              "SDL start flags");
constexpr int TICK_MS = 20;
const char *const ARCHIVE_PATH = "../data/data.dar";

Archive *archive = nullptr;
SDL_Thread *render_thread_handle = nullptr;
bool (*close_question)() = nullptr;

// After the screen's input handler: the hint captions, and the hidden key
// sequence that toggles developer mode.
void captions_and_sequence_step() {
  if (captions_step()) game_session->flags.fetch_xor(SESSION_DEVELOPER);
  sound_mark_step();
}

int sound_volume() { return prefs_sound_off() ? 0 : 128; }

// M switches the sound off and on anywhere but in the name entry, where it is
// a letter; Ctrl+M works there too. Only the mixer's volume changes, so
// sounds go on playing unheard and come back mid-way.
void sound_switch_step() {
  bool typing = screen_current() == SCREEN_DIALOG && input_text_entry();
  if (ctrl_down() ? !key_take(KEY_M) : typing || !key_pressed(KEY_M)) return;
  prefs_set_sound_off(!prefs_sound_off());
  audio_set_volume(sound_volume());
  sound_mark_switched(prefs_sound_off());
}

// The session owns the loaded puzzle's state.
const SessionPuzzleHooks PUZZLE_HOOKS = {puzzle_state_create, puzzle_state_free};

// The tick's snapshot of keyboard and mouse; F11 or Alt+Enter switches
// between full screen and a window before any screen sees the keys.
void input_and_screen_mode_step() {
  input_poll();
  if (screen_mode_key_taken()) video_toggle_fullscreen();
  sound_switch_step();
}

// What the screen manager calls around the screens' own handlers.
const ScreenServices SERVICES = {
    input_and_screen_mode_step,
    captions_and_sequence_step,
    overlays_draw,
    captions_stop,
    sound_update,
};

// A start-up step that must succeed: a negative result ends the program.
void must(int result) {
  if (result < 0) exit(EXIT_STARTUP_FAILED);
}

[[noreturn]] void fatal_sdl() {
  fprintf(stderr, "Fatal Error: %s\n", SDL_GetError());
  exit(EXIT_SDL_FAILED);
}

// When no graphical display opens, SDL falls back on a driver that shows the
// player nothing useful: classic SDL on a text-mode one (the game drawn as
// characters in the terminal), SDL 2 under sdl12-compat on "offscreen" (the
// game runs on, invisible). Such a driver runs only when SDL_VIDEODRIVER
// names it.
void refuse_video_without_a_screen() {
  char name[32];
  if (!SDL_VideoDriverName(name, sizeof name)) return;
  if (strcmp(name, "caca") != 0 && strcmp(name, "aalib") != 0 && strcmp(name, "offscreen") != 0) return;
  const char *requested = getenv("SDL_VIDEODRIVER");
  if (requested && strcmp(requested, name) == 0) return;
  SDL_Quit();
  const char *display = getenv("DISPLAY");
  fprintf(stderr, "Fatal Error: no graphical display could be opened (%s%s)\n", display ? "DISPLAY=" : "DISPLAY is not set",
          display ? display : "");
  exit(EXIT_SDL_FAILED);
}

// SIGINT, SIGTERM and SIGHUP end the game the way its Quit buttons do: the
// handler only sets the quit bit, so the loop finishes its tick and the game
// saves and exits normally. A second signal while it saves changes nothing.
constexpr int QUIT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
static_assert(std::atomic<uint32_t>::is_always_lock_free, "the quit bit is set from a signal handler");

void quit_on_signal(int) { game_session->flags.fetch_or(SESSION_QUIT); }

// Until the session exists there is nothing to save: the signals keep their
// default action (SDL_Init turns two of them into events the game never reads).
void set_quit_signals(void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal : QUIT_SIGNALS) sigaction(signal, &action, nullptr);
}

// Releases everything in the reverse order of start-up; each step tolerates a
// subsystem that never started. Runs once, at process exit.
void shutdown_handler() {
  static bool entered = false;
  if (entered) return;
  entered = true;
  if (game_session) set_quit_signals(SIG_IGN);  // the session goes away below
  screens_unload_all();
  effects_unload();
  puzzle_background_free();
  captions_free();
  sound_mark_free();
  scores_free();
  session_free(game_session);
  game_session = nullptr;
  cursor_free();
  input_free();
  font_free();
  video_shutdown();
  render_queue_reset();
  dirty_rects_free();
  file_archive_free(archive);
  archive = nullptr;
  audio_shutdown();
  SDL_Quit();
}

// The window's icon: the desktop icon's picture from the archive, its keyed
// corners left out by the mask. A window without it is still a window.
void set_window_icon() {
  Image *icon = nullptr;
  if (imageset_load(&icon, 1, "icon/") < 0 || !icon) {
    imageset_free(&icon, 1);
    return;
  }
  const int w = icon->width, h = icon->height, bpp = video.bytes_per_pixel;
  SDL_Surface *surface =
      bpp == 2 ? SDL_CreateRGBSurfaceFrom(icon->pixels, w, h, 16, w * 2, 0xF800, 0x07E0, 0x001F, 0)
               : SDL_CreateRGBSurfaceFrom(icon->pixels, w, h, 32, w * 4, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  std::vector<Uint8> mask(static_cast<size_t>((w + 7) / 8) * h, 0);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint8_t rgb[3];
      pixel_unpack(icon->pixels + (static_cast<size_t>(y) * w + x) * bpp, &rgb[0], &rgb[1], &rgb[2]);
      if (memcmp(rgb, video.key_rgb_display, 3) != 0) mask[static_cast<size_t>(y) * ((w + 7) / 8) + x / 8] |= 0x80 >> (x % 8);
    }
  if (surface) SDL_WM_SetIcon(surface, mask.data());
  SDL_FreeSurface(surface);
  imageset_free(&icon, 1);
}

// A silent game is still a game.
void start_audio() {
  if (audio_init() < 0) {
    error_log_write("Error initializing audio, sound will unavailable\n");
    return;
  }
  audio_set_volume(128);
  audio_unpause();
}

// The name the last player typed becomes this session's name.
void read_last_player() {
  char *name = nullptr;
  prefs_read(&name);
  if (name) session_set_player_name(game_session, name);
  std::free(name);
}

// The player's files go where save_folder decided (see game_main); a player's
// own folder is made now, so the error log and every save find it.
void use_save_folder() {
  if (save_folder_make() < 0)
    fprintf(stderr, "Warning: Could not create the folder %s for saves: %s\n", save_folder(), strerror(errno));
  error_log_set_path(save_folder_error_log());
  error_log_set_mode(LOG_MODE_FILE);
}

void startup(const Screen *table) {
  if (SDL_Init(SDL_START_FLAGS) < 0) fatal_sdl();
  set_quit_signals(SIG_DFL);
  refuse_video_without_a_screen();
  atexit(shutdown_handler);
  srand(static_cast<unsigned>(time(nullptr)));
  use_save_folder();
  must((archive = file_archive_create(ARCHIVE_PATH)) ? 1 : -1);
  must(video_init());
  must(draw_select_primitives());
  SDL_WM_SetCaption("Kalmio", nullptr);
  must(color_key_init());
  set_window_icon();
  must(font_load());
  start_audio();
  must(input_init());
  must(cursor_init());
  session_set_puzzle_hooks(&PUZZLE_HOOKS);
  must((game_session = session_create()) ? 1 : -1);
  set_quit_signals(quit_on_signal);
  scores_init(puzzle_time_limit);
  must(captions_init());
  stored_remove_leftovers();
  data_folder_check();
  read_last_player();
  audio_set_volume(sound_volume());
  must(sound_mark_load());
  sound_mark_set(prefs_sound_off());
  scores_load();
  puzzle_background_reset();
  must(effects_load());
  screens_set_table(table, &SERVICES);
  must(screens_load_all());
  render_thread_handle = SDL_CreateThread(render_thread, &game_session->flags);
  if (!render_thread_handle) fatal_sdl();
}

// An expose event stays in SDL's queue once it is there (the game never takes
// events out), so from then on every tick asks for a full redraw. The peek
// talks to the X server like the render thread's update, hence screen_mutex.
void check_expose() {
  SDL_Event event;
  SDL_mutexP(video.screen_mutex);
  int found = SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_VIDEOEXPOSEMASK);
  SDL_mutexV(video.screen_mutex);
  if (found > 0) screen_force_redraw();
}

// The window's close button (WM_DELETE_WINDOW) reaches the game as SDL_QUIT.
// The game reads the keyboard and mouse from their states, never from their
// events, so those are taken out here as well: SDL's queue is bounded, and a
// full one would drop the close request.
bool close_requested() {
  constexpr uint32_t UNREAD = SDL_KEYEVENTMASK | SDL_MOUSEEVENTMASK | SDL_ACTIVEEVENTMASK | SDL_JOYEVENTMASK;
  SDL_Event events[64];
  SDL_mutexP(video.screen_mutex);
  while (SDL_PeepEvents(events, 64, SDL_GETEVENT, UNREAD) > 0) {
  }
  int found = SDL_PeepEvents(events, 1, SDL_GETEVENT, SDL_QUITMASK);
  SDL_mutexV(video.screen_mutex);
  return found > 0;
}

// A close request ends the game like Ctrl+C, with its saves, unless the
// program's close question is asked instead.
void answer_close_request() {
  if (!close_requested()) return;
  if (close_question && close_question()) return;
  game_quit();
}

void main_loop() {
  for (;;) {
    uint32_t start = SDL_GetTicks();
    screen_tick_step();
    screen_input_step();
    screen_draw_step();
    screen_switch_step();
    check_expose();
    answer_close_request();
    if (game_session->flags.load() & SESSION_QUIT) break;
    int delay = static_cast<int>(start + TICK_MS - SDL_GetTicks());
    if (delay > 0) SDL_Delay(static_cast<uint32_t>(delay));
  }
}

}  // namespace

void game_set_close_question(bool (*ask)()) { close_question = ask; }

int game_enter_own_folder() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return -1;
  path[length] = '\0';
  char *slash = strrchr(path, '/');
  if (!slash) return -1;
  *slash = '\0';
  return chdir(path[0] ? path : "/") == 0 ? 1 : -1;
}

void game_main(const Screen *table) {
  game_enter_own_folder();
  save_folder_init();
  startup(table);
  main_loop();
  uint32_t flags = game_session->flags.load();
  prefs_write(flags & SESSION_NAME_KNOWN ? game_session->player_name : nullptr);
  scores_save();
  render_thread_wake();
  SDL_WaitThread(render_thread_handle, nullptr);
  render_thread_handle = nullptr;
  exit(EXIT_QUIT);
}
