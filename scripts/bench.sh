#!/usr/bin/env bash
# Builds the benchmarks and runs each against its baseline, printing the raw
# figures and then the ratios (ours / baseline; below 1 means ours is faster).
#   scripts/bench.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build-bench}
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKALMIO_BENCH=ON >/dev/null
cmake --build "$dir" --target display_bench scale_bench images_bench audio_bench puzzle_bench data_archive >/dev/null

# Prints "ours / baseline" CPU-time ratios from Google Benchmark's console output: lines
# whose names differ only in the _ours / _<baseline> part are paired.
ratios() {
  awk -v ours="$1" -v base="$2" '
    $1 ~ "^" ours "/" || $1 ~ "^" base "/" {
      name = $1; sub("^[a-z]+_[a-z]+/", "", name); t = $4
      if ($5 == "us") t *= 1000; else if ($5 == "ms") t *= 1000000
      if ($1 ~ "^" ours "/") o[name] = t; else b[name] = t
    }
    END { for (n in o) if (n in b) printf "  %-28s %s / %s = %.2f\n", n, ours, base, o[n] / b[n] }'
}

echo "== display: keyed draw of the archive's pictures against SDL's RLE blit and against copying their rows whole (the floor for an opaque picture), a tick's restores against memcpy"
KALMIO_MEDIUM="$dir/medium" SDL_VIDEODRIVER=dummy "$dir/bench/display_bench" --benchmark_min_time=0.2 | tee /tmp/display_bench.$$
ratios keyed_ours keyed_sdl </tmp/display_bench.$$ | sort
ratios keyed_ours keyed_memcpy </tmp/display_bench.$$ | sort
ratios restore_ours restore_memcpy </tmp/display_bench.$$ | sort
rm -f /tmp/display_bench.$$

echo "== display: the frame scaled into a full screen, sharp against nearest neighbour (whole frame; a tick's dragged piece and cursor; 'narrow': sharp with SSE2 alone, as without AVX2) and against memcpy of the bytes written"
"$dir/bench/scale_bench" --benchmark_min_time=0.2 --benchmark_filter='^(scale|tick)_' | tee /tmp/scale_bench.$$
ratios scale_sharp scale_nearest </tmp/scale_bench.$$ | sort
ratios tick_sharp tick_nearest </tmp/scale_bench.$$ | sort
ratios scale_narrow scale_nearest </tmp/scale_bench.$$ | sort
ratios tick_narrow tick_nearest </tmp/scale_bench.$$ | sort
ratios scale_sharp scale_memcpy </tmp/scale_bench.$$ | sort
rm -f /tmp/scale_bench.$$
echo "== display: a whole-screen update in full screen on a 1920x1080 X screen (the tick is 20 ms)"
for depth in 24 16; do
  xvfb-run -a -s "-screen 0 1920x1080x$depth -noreset" \
    "$dir/bench/scale_bench" --benchmark_min_time=0.5 --benchmark_filter=present_full_screen
done

echo "== images: XPM loading against SDL_image (CPU time; pictures of the build's archive)"
KALMIO_MEDIUM="$dir/medium" "$dir/bench/images_bench" --benchmark_min_time=0.5

echo "== audio: the per-tick audio step (16 channels) against the 20 ms tick, the device callback and one block's decoding against a block's 92.9 ms"
KALMIO_MEDIUM="$dir/medium" "$dir/bench/audio_bench"

echo "== puzzle: one engine tick with its frame (Factors, 100 pieces out, one dragged) as a share of the 20 ms tick"
KALMIO_MEDIUM="$dir/medium" SDL_VIDEODRIVER=dummy "$dir/bench/puzzle_bench" --benchmark_min_time=0.5 | tee /tmp/puzzle_bench.$$
awk '$1 ~ /^engine_tick_and_frame\// { t = $4; if ($5 == "ns") t /= 1000; else if ($5 == "ms") t *= 1000
  printf "  %-28s %.1f us = %.2f %% of the 20 ms tick\n", $1, t, t / 200 }' /tmp/puzzle_bench.$$
rm -f /tmp/puzzle_bench.$$

echo "== report: the progress report page for 100,000 games of 30 players (a parent waits at most 1 s), against reading the history alone"
cmake --build "$dir" --target report_bench >/dev/null
"$dir/bench/report_bench" --benchmark_min_time=0.5 | tee /tmp/report_bench.$$
awk 'function ms(t, unit) { return unit == "us" ? t / 1000 : unit == "ns" ? t / 1000000 : unit == "s" ? t * 1000 : t }
  $1 ~ /^report_whole_page/ { printf "  %-28s %.0f ms real (%.0f %% of 1 s), %.0f ms CPU\n", $1, ms($2, $3), ms($2, $3) / 10, ms($4, $5) }' /tmp/report_bench.$$
rm -f /tmp/report_bench.$$
