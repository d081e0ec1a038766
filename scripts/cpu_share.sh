#!/usr/bin/env bash
# Prints the CPU share (of one core) of the game and of the X server under
# Xvfb at depth 24: while the title screen idles, and while a piece of the
# Factors puzzle, pulled off the deck, is dragged in circles across the board.
#   scripts/cpu_share.sh [BUILD_DIR] [SECONDS]
#   KALMIO_CPU_SHOT=file.png scripts/cpu_share.sh   also keeps a screenshot of the drag
# BUILD_DIR defaults to build/ (its medium/ is copied to a temporary folder);
# each phase lasts SECONDS (default 20).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-20}
[ -x "$build/medium/bin/kalmio" ] || { echo "no game in $build/medium: build first" >&2; exit 1; }

if [ -z "${KALMIO_CPU_INNER:-}" ]; then
  exec env KALMIO_CPU_INNER=1 xvfb-run -a -s '-screen 0 800x600x24 -noreset' bash "$0" "$build" "$seconds"
fi

work=$(mktemp -d)
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp -r "$build/medium" "$work/medium"

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

# The share of one core that each process used over the given seconds.
measure() {
  local label=$1 game0 x0 game1 x1 start end
  game0=$(ticks "$game_pid"); x0=$(ticks "$x_pid"); start=$(date +%s.%N)
  shift
  "$@"
  game1=$(ticks "$game_pid"); x1=$(ticks "$x_pid"); end=$(date +%s.%N)
  awk -v l="$label" -v g=$((game1 - game0)) -v x=$((x1 - x0)) -v hz="$hz" -v t0="$start" -v t1="$end" \
    'BEGIN { s = t1 - t0; printf "%-16s game %5.1f %%   X server %5.1f %%   (%.1f s)\n", l, 100 * g / hz / s, 100 * x / hz / s, s }'
}

hold() { sleep "$1"; }
press() { xdotool keydown "$1"; sleep 0.1; xdotool keyup "$1"; }
click() { xdotool mousemove "$1" "$2"; sleep 0.05; xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; }

# Circles across the board with the left button held, one move per tick:
# one xdotool command for the whole phase, prepared before it is measured.
read -r -a circle_moves <<<"$(awk -v n=$((seconds * 50)) 'BEGIN {
  for (i = 0; i < n; i++) printf "mousemove %d %d sleep 0.02 ", 400 + 150 * cos(i / 25), 280 + 120 * sin(i / 25) }')"
drag_circles() { xdotool "${circle_moves[@]}"; }

x_pid=$(pgrep -n -f "^Xvfb $DISPLAY " || pgrep -n Xvfb)
(cd "$work/medium/bin" && SDL_AUDIODRIVER=dummy exec ./kalmio </dev/null >/dev/null 2>&1) &
game_pid=$!
xdotool search --sync --name '^Kalmio$' >/dev/null
sleep 2
click 689 495            # the splash's Continue
sleep 2
xdotool mousemove 790 300
sleep 1
measure "title idle" hold "$seconds"

click 100 497            # Factors, the last row of the list
sleep 0.6
click 720 372            # Play
sleep 1
press Return             # the offered name
sleep 1
for _ in 1 2 3 4 5 6 7 8; do press m; done   # the hints, one key each
sleep 0.5
press space              # open the deck: the pile fills and the top card turns
sleep 2.5
click 414 521            # the top card gives up its piece
sleep 1.5
xdotool mousemove 406 503  # the pulled piece lies on the deck
sleep 0.2
xdotool mousedown 1
sleep 0.2
measure "dragging a piece" drag_circles
# KALMIO_CPU_SHOT=file.png keeps a picture of the screen at the end of the drag.
[ -n "${KALMIO_CPU_SHOT:-}" ] && /usr/bin/import -window root "$KALMIO_CPU_SHOT"
xdotool mouseup 1
