// XPM loading: our loader (parse, conversion into the display format, run
// lists and spans) against SDL_image's XPM loader followed by the conversion
// into the same format, on the same bytes: both from memory, and both with
// each member read from the archive first.
// Prints the time per picture set and the ratios at the end.
#include <SDL/SDL.h>
#include <SDL/SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "game/base/error_log.h"
#include "game/display/render_queue.h"
#include "game/display/video.h"
#include "game/images/image.h"
#include "game/images/xpm.h"
#include "game/resources/archive.h"
#include "tools/datagen/archive_writer.h"
#include "tools/datagen/paint.h"

namespace {

// Pictures like the game's: glyph-sized letters, buttons and pieces with
// anti-aliased edges on the key, and a few large gradient panels that need
// two characters per pixel.
std::vector<Member> make_pictures() {
  std::vector<Member> pictures;
  const Rgb colours[] = {palette::blue, palette::teal, palette::green, palette::yellow,
                         palette::orange, palette::red, palette::purple, palette::pink};
  auto add = [&](const std::string &name, const Canvas &canvas, EdgeRule edges) {
    pictures.push_back({"xpm/bench/" + name, canvas_to_xpm_bytes(canvas, edges)});
  };
  for (int i = 0; i < 200; ++i) {  // letters
    Canvas canvas(8 + i % 7, 17);
    set_colour(canvas.cr(), palette::white);
    select_font(canvas.cr(), 15);
    text_centred(canvas.cr(), std::string(1, static_cast<char>('!' + i % 90)), canvas.width() / 2.0, 9);
    add("glyph" + std::to_string(i) + ".xpm", canvas, EdgeRule::hard());
  }
  for (int i = 0; i < 80; ++i) {  // buttons and pieces
    const int w = 60 + (i % 5) * 30, h = 40 + (i % 3) * 25;
    Canvas canvas(w, h);
    set_colour(canvas.cr(), colours[i % 8]);
    rounded_rect_path(canvas.cr(), 1, 1, w - 2, h - 2, 10);
    cairo_fill(canvas.cr());
    set_colour(canvas.cr(), palette::ink);
    select_font(canvas.cr(), 18);
    text_centred(canvas.cr(), std::to_string(i * 7), w / 2.0, h / 2.0);
    add("piece" + std::to_string(i) + ".xpm", canvas, EdgeRule::over(palette::cream));
  }
  for (int i = 0; i < 20; ++i) {  // panels with gradients
    Canvas canvas(400, 300);
    cairo_pattern_t *gradient = cairo_pattern_create_linear(0, 0, 400, 300);
    cairo_pattern_add_color_stop_rgb(gradient, 0, palette::sky.r, palette::sky.g, palette::sky.b);
    const Rgb end = colours[i % 8];
    cairo_pattern_add_color_stop_rgb(gradient, 1, end.r, end.g, end.b);
    cairo_set_source(canvas.cr(), gradient);
    rounded_rect_path(canvas.cr(), 2, 2, 396, 296, 24);
    cairo_fill(canvas.cr());
    cairo_pattern_destroy(gradient);
    add("panel" + std::to_string(i) + ".xpm", canvas, EdgeRule::over(palette::cream));
  }
  return pictures;
}

// The pictures measured: every XPM member of the build's game archive when
// there is one (KALMIO_MEDIUM or the build's medium folder), else the
// generated set above in an archive of its own.
struct Fixture {
  std::vector<Member> pictures;
  size_t bytes = 0;
  std::string source;
  std::string temporary_path;
  Archive *archive = nullptr;

  Fixture() {
    const char *medium = std::getenv("KALMIO_MEDIUM");
    const std::string game_archive = std::string(medium ? medium : KALMIO_BENCH_MEDIUM) + "/data/data.dar";
    archive = file_archive_create(game_archive.c_str());
    if (archive) {
      source = game_archive;
      read_pictures();
    }
    if (pictures.size() < 100) {
      file_archive_free(archive);
      pictures = make_pictures();
      temporary_path = "/tmp/kalmio-images-bench-" + std::to_string(getpid()) + ".dar";
      source = "generated pictures";
      if (archive_write_file(temporary_path, pictures)) archive = file_archive_create(temporary_path.c_str());
    }
    for (const Member &m : pictures) bytes += m.data.size();
  }
  ~Fixture() {
    file_archive_free(archive);
    if (!temporary_path.empty()) std::remove(temporary_path.c_str());
  }

  void read_pictures() {
    std::vector<std::string> names;
    for (int i = 0; i < archive->index->bucket_count; ++i) {
      const PtrList *bucket = archive->index->buckets[i];
      for (int j = 0; bucket && j < bucket->count; ++j) {
        const ArchiveEntry *entry = static_cast<const ArchiveEntry *>(bucket->items[j]);
        if (entry && std::strncmp(entry->name, "xpm/", 4) == 0) names.push_back(entry->name);
      }
    }
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
      const int handle = file_archive_open_member(name.c_str());
      const int size = file_archive_current_size();
      if (handle < 0 || size < 0) continue;
      std::vector<uint8_t> data(static_cast<size_t>(size));
      if (::read(handle, data.data(), data.size()) == static_cast<ssize_t>(data.size()))
        pictures.push_back({name, std::move(data)});
    }
  }
};

Fixture &fixture() {
  static Fixture f;
  return f;
}

void set_depth(benchmark::State &state, int depth) {
  video_shutdown();
  render_queue_reset();
  if (video_init_memory(depth) != 1 || color_key_init() != 1) state.SkipWithError("no display");
}

void finish(benchmark::State &state) {
  state.SetItemsProcessed(state.iterations() * fixture().pictures.size());
  state.SetBytesProcessed(state.iterations() * fixture().bytes);
}

// Our loader from the archive, as the game loads pictures.
void BM_XpmLoadArchive(benchmark::State &state) {
  set_depth(state, static_cast<int>(state.range(0)));
  if (!fixture().archive) state.SkipWithError("no archive");
  for (auto _ : state) {
    for (const Member &m : fixture().pictures) {
      Image *image = xpm_load(m.name.c_str() + 4);  // without "xpm/"
      if (!image) state.SkipWithError("load failed");
      image_free(image);
    }
  }
  finish(state);
}
BENCHMARK(BM_XpmLoadArchive)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

// Our loader from bytes already in memory, the same work SDL_image does below.
void BM_XpmLoadMemory(benchmark::State &state) {
  const int depth = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (const Member &m : fixture().pictures) {
      Image *image = xpm_load_text(reinterpret_cast<const char *>(m.data.data()), m.data.size(), depth, "");
      if (!image) state.SkipWithError("load failed");
      image_free(image);
    }
  }
  finish(state);
}
BENCHMARK(BM_XpmLoadMemory)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

// The display format our loader writes: RGB565, or B, G, R, 0 bytes.
SDL_PixelFormat display_format(int depth) {
  SDL_PixelFormat f{};
  f.BitsPerPixel = static_cast<Uint8>(depth);
  f.BytesPerPixel = static_cast<Uint8>(depth / 8);
  f.Aloss = 8;
  if (depth == 16) {
    f.Rshift = 11, f.Gshift = 5, f.Rmask = 0xF800, f.Gmask = 0x07E0, f.Bmask = 0x001F;
    f.Rloss = 3, f.Gloss = 2, f.Bloss = 3;
  } else {
    f.Rshift = 16, f.Gshift = 8, f.Rmask = 0xFF0000, f.Gmask = 0x00FF00, f.Bmask = 0x0000FF;
  }
  return f;
}

// SDL_image's XPM reader on the same bytes, then the conversion into the same
// display format our loader produces (what SDL_DisplayFormat does). Our
// loader also builds the run lists and spans; this side builds nothing like them.
bool sdl_load(const void *bytes, size_t size, const SDL_PixelFormat *format) {
  SDL_RWops *source = SDL_RWFromConstMem(bytes, static_cast<int>(size));
  SDL_Surface *surface = IMG_LoadXPM_RW(source);
  SDL_FreeRW(source);
  if (!surface) return false;
  SDL_Surface *converted = SDL_ConvertSurface(surface, const_cast<SDL_PixelFormat *>(format), SDL_SWSURFACE);
  SDL_FreeSurface(converted);
  SDL_FreeSurface(surface);
  return true;
}

void BM_SdlImageXpm(benchmark::State &state) {
  const SDL_PixelFormat format = display_format(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (const Member &m : fixture().pictures) {
      if (!sdl_load(m.data.data(), m.data.size(), &format)) {
        state.SkipWithError(IMG_GetError());
        break;
      }
    }
  }
  finish(state);
}
BENCHMARK(BM_SdlImageXpm)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

// The same, each member first read from the archive as our loader reads it.
void BM_SdlImageXpmArchive(benchmark::State &state) {
  const SDL_PixelFormat format = display_format(static_cast<int>(state.range(0)));
  if (!fixture().archive) state.SkipWithError("no archive");
  std::vector<char> text;
  for (auto _ : state) {
    for (const Member &m : fixture().pictures) {
      const int handle = file_archive_open_member(m.name.c_str());
      const int size = file_archive_current_size();
      text.resize(size > 0 ? static_cast<size_t>(size) : 1);
      if (handle < 0 || size < 0 || ::read(handle, text.data(), static_cast<size_t>(size)) != size ||
          !sdl_load(text.data(), static_cast<size_t>(size), &format)) {
        state.SkipWithError("load failed");
        break;
      }
    }
  }
  finish(state);
}
BENCHMARK(BM_SdlImageXpmArchive)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's CPU time per iteration so that the ratios can be
// printed (CPU time, because the machine is shared and wall time is noisy):
// the median when it ran with repetitions, else its one run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> seconds;
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      if (run.iterations <= 0) continue;
      const double per_iteration = run.cpu_accumulated_time / run.iterations;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        seconds[run.run_name.str()] = per_iteration;
      else if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
        seconds[run.benchmark_name()] = per_iteration;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char **argv) {
  error_log_set_mode(0);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%zu pictures from %s, %zu bytes of XPM text\n", fixture().pictures.size(), fixture().source.c_str(),
              fixture().bytes);
  // Ours / baseline in CPU time: below 1 means ours is faster.
  auto ratio = [&](const char *ours, const char *theirs) {
    auto a = reporter.seconds.find(ours), b = reporter.seconds.find(theirs);
    if (a != reporter.seconds.end() && b != reporter.seconds.end() && b->second > 0)
      std::printf("  %-22s / %-25s = %.2f\n", ours, theirs, a->second / b->second);
  };
  ratio("BM_XpmLoadMemory/16", "BM_SdlImageXpm/16");
  ratio("BM_XpmLoadMemory/32", "BM_SdlImageXpm/32");
  ratio("BM_XpmLoadArchive/16", "BM_SdlImageXpmArchive/16");
  ratio("BM_XpmLoadArchive/32", "BM_SdlImageXpmArchive/32");
  video_shutdown();
  return 0;
}
