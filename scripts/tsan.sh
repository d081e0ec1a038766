#!/usr/bin/env bash
# ThreadSanitizer run of the game's threads: builds the display demo (a game
# program with its own screen table that draws every tick) with
# -DKALMIO_TSAN=ON, runs it under Xvfb for a while with the mouse moving
# (the main thread pumps X events while the render thread updates the
# window), then asks it to quit and reports every race TSan found.
#   scripts/tsan.sh [BUILD_DIR] [SECONDS] [DEPTH]
# SDL_AUDIODRIVER (default dummy) picks the audio driver; an unknown name runs
# the game silent, without the audio thread.
# Exits non-zero when TSan reported anything or the program did not end with 0.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build-tsan}
seconds=${2:-60}
depth=${3:-24}

cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALMIO_TSAN=ON >/dev/null
cmake --build "$dir" --target display_demo
if ! cmake --build "$dir" --target data_archive; then
  # The generator is not under test here: an archive made earlier will do.
  [ -f "$dir/medium/data/data.dar" ] || { echo "no data archive" >&2; exit 1; }
  echo "warning: the data archive could not be rebuilt; using the one in $dir/medium" >&2
fi

work=$(mktemp -d /tmp/kalmio-tsan-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -a "$dir/medium/." "$work/"
cp "$dir/tests/e2e/display_demo" "$work/bin/"

cat >"$work/run.sh" <<'INNER'
set -u
work=$1 seconds=$2
cd /
TSAN_OPTIONS="halt_on_error=0 second_deadlock_stack=1 log_path=$work/tsan" \
  SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} setsid "$work/bin/display_demo" </dev/null >"$work/output.txt" 2>&1 &
pid=$!
xdotool search --sync --name '^Kalmio$' >/dev/null 2>&1 || true
end=$((SECONDS + seconds))
i=0
while [ $SECONDS -lt $end ]; do
  xdotool mousemove $((100 + (i * 37) % 600)) $((100 + (i * 53) % 400)) >/dev/null 2>&1 || true
  i=$((i + 1))
  sleep 0.05
done
touch "$work/bin/quit"
for _ in $(seq 1 200); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then kill -9 $pid; echo "the program did not end"; exit 1; fi
wait $pid
INNER

echo "Running the display demo under ThreadSanitizer for $seconds s at depth $depth..."
status=0
xvfb-run -a -s "-screen 0 800x600x$depth -noreset" bash "$work/run.sh" "$work" "$seconds" || status=$?
reports=$(cat "$work"/tsan.* 2>/dev/null | grep -c "WARNING: ThreadSanitizer" || true)
cat "$work"/tsan.* 2>/dev/null | head -200 || true
echo "exit status: $status; ThreadSanitizer reports: $reports"
grep -v "^ALSA" "$work/output.txt" | head -20 || true
[ "$status" -eq 0 ] && [ "$reports" -eq 0 ]
