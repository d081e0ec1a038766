// The render thread: it sleeps on frame_ready until the main thread queues a
// frame, takes the finished command buffer under frame_mutex, executes it on
// the screen and the background under screen_mutex, sends the dirty
// rectangles to the window and reports idle. A frame identical to the one
// before that could not change the screen again (draw_buffer_repeatable) is
// neither run nor sent: a still screen costs no drawing.
// It never holds both mutexes. The main thread builds a frame only while
// render_idle is 1 (screen.h's draw step), and a screen transition may pause
// the thread to draw straight to the screen (render_pause / render_resume).
#pragma once
#include <atomic>
#include <cstdint>

// 1 while the thread exists: cleared by video_init, set when the thread
// starts, cleared when it ends.
extern std::atomic<int> render_running;

// The thread's entry for SDL_CreateThread. data is the address of the game
// session's flags word (std::atomic<uint32_t>); the thread returns 1 after the
// pass in which it sees bit 0 (quit) set. A null data runs until
// render_thread_stop is called (tests).
int render_thread(void *data);
// Makes a thread started with null data end after its next pass.
void render_thread_stop();
// Wakes the waiting thread at once, so it sees a quit bit just set.
void render_thread_wake();

// Main thread only. If the thread runs: makes sure it has taken everything
// queued so far, frames times over (2 also takes what render_queue_add_next
// queued), and returns holding screen_mutex, so the caller may draw to the
// screen and flush dirty rectangles itself. Does nothing otherwise.
void render_pause(int frames);
// Releases screen_mutex if the thread runs.
void render_resume();
