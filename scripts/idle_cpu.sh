#!/usr/bin/env bash
# Measures what the idle game costs: the game and its X server (Xvfb 800x600)
# sit on the splash screen, then on the title screen, while their CPU time
# (user + system, from /proc, all threads) is sampled over windows of wall
# time. Prints each window's share of one core and the median per screen.
#   scripts/idle_cpu.sh [BUILD_DIR] [SECONDS_PER_WINDOW] [WINDOWS] [DEPTH...]
# Defaults: build/, 30 s, 3 windows, depths 24 and 16. Needs Xvfb and xdotool.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build}
seconds=${2:-30}
windows=${3:-3}
shift $(($# < 3 ? $# : 3))
depths=("$@")
[ ${#depths[@]} -gt 0 ] || depths=(24 16)
[ -x "$dir/medium/bin/kalmio" ] || { echo "no game in $dir/medium (build first)" >&2; exit 1; }

hz=$(getconf CLK_TCK)
work=$(mktemp -d /tmp/kalmio-idle.XXXXXX)
xpid="" gpid=""
cleanup() {
  [ -n "$gpid" ] && kill -KILL "$gpid" 2>/dev/null || true
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Clock ticks of user + system time of a process, threads included.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }

# One window: prints "game% x% total%" over the next $seconds of wall time.
measure_window() {
  local g0 x0 t0 g1 x1 t1
  g0=$(cpu_ticks "$gpid"); x0=$(cpu_ticks "$xpid"); t0=$(date +%s.%N)
  sleep "$seconds"
  g1=$(cpu_ticks "$gpid"); x1=$(cpu_ticks "$xpid"); t1=$(date +%s.%N)
  awk -v g="$((g1 - g0))" -v x="$((x1 - x0))" -v t0="$t0" -v t1="$t1" -v hz="$hz" \
    'BEGIN { t = t1 - t0; printf "%.2f %.2f %.2f\n", 100 * g / hz / t, 100 * x / hz / t, 100 * (g + x) / hz / t }'
}

# Measures $windows windows and prints each and the median of every column.
measure_screen() {
  local name=$1 results=()
  for ((i = 0; i < windows; i++)); do
    results+=("$(measure_window)")
    printf '  %-6s window %d: game %5s %%  X %5s %%  both %5s %%\n' "$name" $((i + 1)) ${results[-1]}
  done
  printf '%s\n' "${results[@]}" | awk -v name="$name" -v depth="$depth" '
    { g[NR] = $1; x[NR] = $2; t[NR] = $3 }
    function median(a, n,   i, j, s) {
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { s = a[i]; a[i] = a[j]; a[j] = s }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    END { printf "depth %s %-6s median: game %.2f %%  X %.2f %%  both %.2f %% of one core\n",
          depth, name, median(g, NR), median(x, NR), median(t, NR) }'
}

click() {
  DISPLAY=$display xdotool mousemove "$1" "$2"
  sleep 0.1
  DISPLAY=$display xdotool mousedown 1
  sleep 0.1
  DISPLAY=$display xdotool mouseup 1
}

for depth in "${depths[@]}"; do
  rm -f "$work/displayfd"
  mkfifo "$work/displayfd"
  Xvfb -displayfd 3 -screen 0 "800x600x$depth" -noreset -nolisten tcp 3>"$work/displayfd" >/dev/null 2>&1 &
  xpid=$!
  read -r -t 10 number <"$work/displayfd" || { echo "Xvfb did not start" >&2; exit 1; }
  display=":$number"

  rm -rf "$work/medium"
  cp -r "$dir/medium" "$work/medium"
  DISPLAY=$display SDL_AUDIODRIVER=dummy setsid "$work/medium/bin/kalmio" </dev/null >"$work/output.txt" 2>&1 &
  gpid=$!
  DISPLAY=$display timeout 15 xdotool search --sync --name '^Kalmio$' >/dev/null
  # The splash panel slides in over the first second; the pointer rests off every control.
  DISPLAY=$display xdotool mousemove 790 300
  sleep 3
  echo "depth $depth (display $display):"
  measure_screen splash
  click 689 495  # the splash's Continue
  DISPLAY=$display xdotool mousemove 790 300
  sleep 3
  measure_screen title

  kill -KILL "$gpid"; wait "$gpid" 2>/dev/null || true; gpid=""
  kill "$xpid"; wait "$xpid" 2>/dev/null || true; xpid=""
done
