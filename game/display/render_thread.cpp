// The render thread and the pause used by screen transitions.
#include "game/display/render_thread.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "game/display/draw.h"
#include "game/display/render_queue.h"
#include "game/display/video.h"

std::atomic<int> render_running{0};

namespace {

std::atomic<int> stop_requested{0};

// How long the waiting thread goes without looking at the quit bit.
constexpr uint32_t QUIT_CHECK_MS = 100;

// The last frame run, while running it again could not change the screen
// (draw_buffer_repeatable). The main thread queues the same frame tick after
// tick on a still screen; such a frame is neither run nor sent again. Under
// screen_mutex; forgotten when a paused thread hands the screen to the main
// thread, which may change the screen and the background.
struct LastFrame {
  unsigned char *bytes;
  int used;
  bool repeatable;
};
LastFrame last_frame = {nullptr, 0, false};

bool frame_repeats(const unsigned char *bytes, int used) {
  return last_frame.repeatable && last_frame.used == used && memcmp(last_frame.bytes, bytes, used) == 0;
}

void remember_frame(const unsigned char *bytes, int used) {
  last_frame.repeatable = false;
  if (!draw_buffer_repeatable(bytes, used)) return;
  unsigned char *copy = static_cast<unsigned char *>(realloc(last_frame.bytes, used));
  if (!copy) return;
  memcpy(copy, bytes, used);
  last_frame = {copy, used, true};
}

}  // namespace

int render_thread(void *data) {
  const std::atomic<uint32_t> *session_flags = static_cast<const std::atomic<uint32_t> *>(data);
  auto quit_requested = [session_flags] {
    return session_flags ? (session_flags->load() & 1u) != 0 : stop_requested.load() != 0;
  };
  SDL_mutexP(video.frame_mutex);
  render_running.store(1);
  render_queue.render_idle.store(1);
  SDL_mutexV(video.frame_mutex);
  for (;;) {
    CommandBuffer *taken = nullptr;
    int taken_used = 0;
    SDL_mutexP(video.frame_mutex);
    // Sleeps until a frame is queued. The quit bit may be set where nothing
    // can signal (a signal handler), hence the timeout.
    while (!render_queue.render_pending.load() && !quit_requested())
      SDL_CondWaitTimeout(video.frame_ready, video.frame_mutex, QUIT_CHECK_MS);
    if (render_queue.render_pending.load()) {
      render_queue.render_pending.store(0);
      int current = render_queue.current.load();
      taken = &render_queue.buffers[current];
      taken_used = taken->used;
      taken->used = 0;
      render_queue.current.store(1 - current);
      render_queue.render_idle.store(0);
    }
    SDL_mutexV(video.frame_mutex);

    // The taken buffer is neither appended to nor grown until render_idle is
    // 1 again: the main thread appends only while it sees the thread idle, and
    // its appends for the next frame go to the other buffer.
    SDL_mutexP(video.screen_mutex);
    // Commands draw into the game's own frame; the flush copies what changed
    // to the screen.
    if (taken && taken_used > 0 && !frame_repeats(taken->bytes, taken_used)) {
      draw_execute_buffer(taken->bytes, taken_used);
      remember_frame(taken->bytes, taken_used);
    }
    dirty_rects_flush();
    SDL_mutexV(video.screen_mutex);

    SDL_mutexP(video.frame_mutex);
    render_queue.render_idle.store(1);
    SDL_mutexV(video.frame_mutex);

    if (quit_requested()) {
      SDL_mutexP(video.screen_mutex);
      free(last_frame.bytes);
      last_frame = {nullptr, 0, false};
      SDL_mutexV(video.screen_mutex);
      stop_requested.store(0);
      render_running.store(0);
      return 1;
    }
  }
}

void render_thread_stop() {
  stop_requested.store(1);
  render_thread_wake();
}

void render_thread_wake() {
  SDL_mutexP(video.frame_mutex);
  SDL_CondSignal(video.frame_ready);
  SDL_mutexV(video.frame_mutex);
}

void render_pause(int frames) {
  if (!render_running.load()) return;
  for (int i = 0; i < frames; i++) {
    if (i > 0) {
      SDL_mutexV(video.screen_mutex);
      SDL_mutexP(video.frame_mutex);
      render_queue_mark_pending();
      SDL_mutexV(video.frame_mutex);
    }
    SDL_mutexP(video.screen_mutex);
    while (render_queue.render_pending.load()) {
      SDL_mutexV(video.screen_mutex);
      SDL_Delay(1);
      SDL_mutexP(video.screen_mutex);
    }
  }
  last_frame.repeatable = false;
}

void render_resume() {
  if (render_running.load()) SDL_mutexV(video.screen_mutex);
}
