// The progress report for a large history: 100,000 games of 30 players over a
// year, read from history.csv and written as the whole page, against only
// reading the file's games (the floor). scripts/bench.sh prints the time
// against the one second a parent should wait at most.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/puzzle/puzzle_table.h"
#include "game/records/history.h"
#include "game/report/report.h"

namespace {

constexpr int GAMES = 100000, PLAYERS = 30;

// A history file made once per run, removed at exit.
struct HistoryFixture {
  std::string path;
  ReportPuzzle puzzles[PUZZLE_COUNT];
  HistoryFixture() {
    char pattern[] = "/tmp/kalmio-report-bench-XXXXXX";
    int handle = mkstemp(pattern);
    path = pattern;
    for (int p = 0; p < PUZZLE_COUNT; ++p) puzzles[p] = {puzzle_name(p), puzzle_time_limit(p, PUZZLE_LIMIT_COUNT - 1)};
    std::string text = std::string(HISTORY_HEADER) + "\n";
    srand(7);
    for (int g = 0; g < GAMES; ++g) {
      long long minute = 24LL * 60 * 365 * g / GAMES;
      char when[40], player[32];
      snprintf(when, sizeof when, "2026-%02lld-%02lldT%02lld:%02lld:00+01:00", 1 + minute / (60 * 24 * 31) % 12,
               1 + minute / (60 * 24) % 28, minute / 60 % 24, minute % 60);
      snprintf(player, sizeof player, "Player %d", rand() % PLAYERS);
      int puzzle = rand() % PUZZLE_COUNT;
      int seconds = 30 + rand() % 600;
      HistoryGame game = {when, player, puzzle_name(puzzle), seconds,
                          seconds <= puzzles[puzzle].master_seconds, 20 + rand() % 80, rand() % 6, rand() % 3};
      text += history_format_line(&game);
    }
    bool ok = handle >= 0 && write(handle, text.data(), text.size()) == ssize_t(text.size());
    if (handle >= 0) close(handle);
    if (!ok) path.clear();
  }
  ~HistoryFixture() {
    if (!path.empty()) unlink(path.c_str());
  }
};

HistoryFixture &fixture() {
  static HistoryFixture made;
  return made;
}

void report_whole_page(benchmark::State &state) {
  HistoryFixture &f = fixture();
  if (f.path.empty()) return state.SkipWithError("could not write the history file");
  for (auto _ : state) {
    Report *report = report_create(f.puzzles, PUZZLE_COUNT);
    long games = report_read_history(report, f.path.c_str());
    std::string page = report_html(report, 0);
    benchmark::DoNotOptimize(page.data());
    report_free(report);
    if (games != GAMES) return state.SkipWithError("the history did not read whole");
    state.counters["page_bytes"] = double(page.size());
  }
}
BENCHMARK(report_whole_page)->Unit(benchmark::kMillisecond);

void report_read_only(benchmark::State &state) {
  HistoryFixture &f = fixture();
  if (f.path.empty()) return state.SkipWithError("could not write the history file");
  for (auto _ : state) {
    long games = history_read_file(f.path.c_str(), [](const HistoryGame *, void *) {}, nullptr);
    benchmark::DoNotOptimize(games);
  }
}
BENCHMARK(report_read_only)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
