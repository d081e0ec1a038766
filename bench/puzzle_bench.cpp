// One tick of the puzzle engine with its frame: the engine tick, the frame's
// drawing commands and their execution (what the render thread does with
// them), for the 100-piece Factors board with every piece out on the table
// and one being dragged across it. scripts/bench.sh prints the time per tick
// as a share of the game's 20 ms tick.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "game/base/list.h"
#include "game/display/draw.h"
#include "game/display/render_queue.h"
#include "game/display/video.h"
#include "game/puzzle/piece.h"
#include "game/puzzle/puzzle_state.h"
#include "game/resources/archive.h"

namespace {

constexpr int FACTORS = 8;

// What the render thread does with a finished frame: take the buffer, switch
// the main thread to the other one, execute.
void render_frame() {
  int current = render_queue.current.load();
  CommandBuffer &taken = render_queue.buffers[current];
  int used = taken.used;
  taken.used = 0;
  render_queue.current.store(1 - current);
  render_queue.render_pending.store(0);
  draw_execute_buffer(taken.bytes, used);
  dirty_rects_flush();
}

void engine_tick_and_frame(benchmark::State &bench) {
  const int bits = static_cast<int>(bench.range(0));
  const char *medium = std::getenv("KALMIO_MEDIUM");
  Archive *archive = file_archive_create((std::string(medium ? medium : "medium") + "/data/data.dar").c_str());
  if (!archive || video_init_memory(bits) != 1 || draw_select_primitives() != 1 || color_key_init() != 1) {
    bench.SkipWithError("no archive or display");
    file_archive_free(archive);
    return;
  }
  srand(5);
  PuzzleState *state = puzzle_state_create();
  if (puzzle_enter(state, FACTORS) != FACTORS) {
    bench.SkipWithError("the Factors puzzle does not load");
  } else {
    puzzle_start(state);
    // Every piece out on the table, spread over the screen.
    for (int k = 0; k < state->pieces->count; ++k) {
      Piece *p = static_cast<Piece *>(state->pieces->items[k]);
      p->flags = (p->flags & ~(PIECE_WAITING | PIECE_HIDDEN | PIECE_FIXED)) | PIECE_OUT | PIECE_DEALT;
      p->x = p->home_x = 20 + (k * 67) % 740;
      p->y = p->home_y = 20 + (k * 41) % 540;
    }
    Piece *dragged = static_cast<Piece *>(state->pieces->items[state->pieces->count - 1]);
    const uint8_t a[3] = {128, 128, 128}, b[3] = {0, 0, 0};
    piece_highlight(dragged, a, b, 0);
    dragged->flags |= PIECE_TOUCHED;
    puzzle_draw_background(state);
    render_frame();
    int step = 0;
    for (auto _ : bench) {
      // The play screen moves the held piece with the mouse, then ticks and draws.
      step = (step + 3) % 700;
      dragged->x = 40 + step;
      dragged->y = 100 + (step * 7) % 400;
      puzzle_tick(state);
      puzzle_draw_frame(state);
      render_frame();
      benchmark::ClobberMemory();
    }
  }
  puzzle_state_free(state);
  puzzle_background_free();
  render_queue_reset();
  video_shutdown();
  file_archive_free(archive);
}

BENCHMARK(engine_tick_and_frame)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
