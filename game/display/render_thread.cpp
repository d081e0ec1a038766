// The render thread and the pause used by screen transitions.
#include "game/display/render_thread.h"

#include <SDL.h>

#include "game/display/draw.h"
#include "game/display/render_queue.h"
#include "game/display/video.h"

std::atomic<int> render_running{0};

namespace {

std::atomic<int> stop_requested{0};

}  // namespace

int render_thread(void *data) {
  const std::atomic<uint32_t> *session_flags = static_cast<const std::atomic<uint32_t> *>(data);
  SDL_mutexP(video.frame_mutex);
  render_running.store(1);
  render_queue.render_idle.store(1);
  SDL_mutexV(video.frame_mutex);
  for (;;) {
    uint32_t start = SDL_GetTicks();

    CommandBuffer *taken = nullptr;
    int taken_used = 0;
    SDL_mutexP(video.frame_mutex);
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
    if (taken && taken_used > 0) draw_execute_buffer(taken->bytes, taken_used);
    dirty_rects_flush();
    SDL_mutexV(video.screen_mutex);

    SDL_mutexP(video.frame_mutex);
    render_queue.render_idle.store(1);
    SDL_mutexV(video.frame_mutex);

    bool quit = session_flags ? (session_flags->load() & 1u) != 0 : stop_requested.load() != 0;
    if (quit) {
      stop_requested.store(0);
      render_running.store(0);
      return 1;
    }
    int wait = static_cast<int>(start + 5 - SDL_GetTicks());
    if (wait > 0) SDL_Delay(static_cast<uint32_t>(wait));
  }
}

void render_thread_stop() { stop_requested.store(1); }

void render_pause(int frames) {
  if (!render_running.load()) return;
  for (int i = 0; i < frames; i++) {
    if (i > 0) {
      SDL_mutexV(video.screen_mutex);
      SDL_mutexP(video.frame_mutex);
      render_queue.render_pending.store(1);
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
