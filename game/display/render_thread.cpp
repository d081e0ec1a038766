// The render thread and the pause used by screen transitions.
#include "game/display/render_thread.h"

#include <SDL.h>

#include "game/display/draw.h"
#include "game/display/render_queue.h"
#include "game/display/video.h"

std::atomic<int> render_running{0};

namespace {

std::atomic<int> stop_requested{0};

// How long the waiting thread goes without looking at the quit bit.
constexpr uint32_t QUIT_CHECK_MS = 100;

// SDL_MUSTLOCK without the macro's old-style casts.
bool surface_must_lock(const SDL_Surface *surface) {
  return surface && (surface->offset != 0 || (surface->flags & (SDL_HWSURFACE | SDL_ASYNCBLIT | SDL_RLEACCEL)) != 0);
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
    if (taken && taken_used > 0) {
      bool lock = surface_must_lock(video.screen_surface);
      if (lock) SDL_LockSurface(video.screen_surface);
      draw_execute_buffer(taken->bytes, taken_used);
      if (lock) SDL_UnlockSurface(video.screen_surface);
    }
    dirty_rects_flush();
    SDL_mutexV(video.screen_mutex);

    SDL_mutexP(video.frame_mutex);
    render_queue.render_idle.store(1);
    SDL_mutexV(video.frame_mutex);

    if (quit_requested()) {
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
}

void render_resume() {
  if (render_running.load()) SDL_mutexV(video.screen_mutex);
}
