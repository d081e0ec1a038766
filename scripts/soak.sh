#!/usr/bin/env bash
# Soak test of the real game under the sanitizers: rounds of random real X
# input (clicks, drags, keys including the name entry and Escape), each
# started on a screen picked at random and reached as a player would, at each
# depth, once under ThreadSanitizer and once under AddressSanitizer +
# UndefinedBehaviorSanitizer.
#   scripts/soak.sh [SECONDS] [DEPTH...]
# SECONDS per sanitizer and depth defaults to 600, depths to "16 24". Every
# round ends with SIGTERM (or earlier when the input quits the game), and the
# game must exit with 0 each time. At the end the game must
# still answer (a screenshot changes after the mouse moves and clicks), end
# with status 0 on SIGTERM, and leave no sanitizer report and an empty
# errorlog.log. Prints the figures; exits non-zero on any finding.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
shift || true
depths=("$@")
[ ${#depths[@]} -gt 0 ] || depths=(16 24)

# Only the game and its archive are needed from each build.
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALMIO_TSAN=ON >/dev/null
cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKALMIO_SANITIZE=ON >/dev/null
for build in build-tsan build-asan; do cmake --build "$root/$build" --target kalmio data_archive; done

cat >/tmp/kalmio-soak-driver.$$ <<'INNER'
# Runs inside the X server: drives the game at $work/bin/kalmio for $2 seconds.
# Each round starts the game, takes it the way a player would to one screen
# picked at random (a puzzle's play or study screen, the scores, the credits,
# the name entry or the exit question), throws random input at whatever shows
# for a while, then ends it with SIGTERM, which must save and exit with 0.
set -u
work=$1 seconds=$2
starts=0 inputs=0 failures=0 visited=""
start_game() {
  (cd / && exec setsid "$work/bin/kalmio" </dev/null >>"$work/output.txt" 2>&1) &
  pid=$!
  starts=$((starts + 1))
  xdotool search --sync --name '^Kalmio$' >/dev/null 2>&1 || true
  sleep 1
}
# Ends the game with SIGTERM unless it already ended; either way it must end with 0.
end_game() {
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then kill -9 "$pid"; echo "no exit 10 s after SIGTERM"; failures=$((failures + 1)); fi
  wait "$pid" || { echo "exit status $? after $inputs inputs"; failures=$((failures + 1)); }
}
hold_key() { xdotool keydown "$1"; sleep 0.1; xdotool keyup "$1"; }
press_at() { xdotool mousemove "$1" "$2"; xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; sleep 0.3; }
pick_puzzle() { press_at 100 $((147 + 35 * $1)); sleep 0.5; }
# From the splash to one screen; prints its name.
go_somewhere() {
  press_at 689 495  # the splash's Continue
  sleep 2
  local row=$((RANDOM % 11))
  case $((RANDOM % 8)) in
    0 | 1 | 2) pick_puzzle $row; press_at 720 372; sleep 1
      for key in a shift+b BackSpace c; do hold_key $key; done  # the name entry
      hold_key Return; echo "play:$row" ;;
    3 | 4) pick_puzzle $row; press_at 720 331; echo "study:$row" ;;
    5) pick_puzzle $row; press_at 720 412; echo "scores:$row" ;;
    6) press_at 720 494; echo credits ;;
    *) press_at 720 576; echo exit-question ;;
  esac
}
keys=(a b c q z 1 5 space BackSpace Return Escape Up Down Left Right shift+a period m)
end=$((SECONDS + seconds))
while [ $SECONDS -lt $end ]; do
  start_game
  visited="$visited $(go_somewhere 2>/dev/null)"
  round_end=$((SECONDS + 40))
  while [ $SECONDS -lt $round_end ] && kill -0 "$pid" 2>/dev/null; do
    x=$((RANDOM % 800)) y=$((RANDOM % 600))
    case $((RANDOM % 10)) in
      0 | 1 | 2 | 3) press_at $x $y ;;
      4) xdotool mousemove $x $y mousedown 1 mousemove $((RANDOM % 800)) $((RANDOM % 600)); sleep 0.2; xdotool mouseup 1 ;;
      5) xdotool mousemove $x $y ;;
      *) hold_key "${keys[$((RANDOM % ${#keys[@]}))]}" ;;
    esac >/dev/null 2>&1
    inputs=$((inputs + 1))
    sleep 0.$((RANDOM % 3))
  done
  end_game
done
start_game
# Still answering: the game's own pointer moves with the mouse.
/usr/bin/import -window root "$work/before.png" 2>/dev/null
press_at $((100 + RANDOM % 600)) $((100 + RANDOM % 400)) >/dev/null 2>&1
sleep 0.5
/usr/bin/import -window root "$work/after.png" 2>/dev/null
if cmp -s "$work/before.png" "$work/after.png"; then echo "the screen did not change after a click"; failures=$((failures + 1)); fi
end_game
echo "starts: $starts, inputs: $inputs, failures: $failures"
echo "screens reached:$visited"
[ $failures -eq 0 ]
INNER

status=0
for sanitizer in tsan asan; do
  for depth in "${depths[@]}"; do
    work=$(mktemp -d /tmp/kalmio-soak-XXXXXX)
    cp -a "$root/build-$sanitizer/medium/." "$work/"
    echo "== $sanitizer at depth $depth for ${seconds}s"
    run=0
    TSAN_OPTIONS="halt_on_error=0 log_path=$work/report" \
      ASAN_OPTIONS="log_path=$work/report detect_leaks=1" \
      LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp print_suppressions=0" \
      SDL_AUDIODRIVER=dummy \
      xvfb-run -a -s "-screen 0 800x600x$depth -noreset" bash /tmp/kalmio-soak-driver.$$ "$work" "$seconds" || run=$?
    reports=$(cat "$work"/report.* 2>/dev/null | grep -cE "WARNING: ThreadSanitizer|ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error" || true)
    cat "$work"/report.* 2>/dev/null | head -100 || true
    log_lines=0
    [ -f "$work/bin/errorlog.log" ] && log_lines=$(wc -l <"$work/bin/errorlog.log")
    [ "$log_lines" -eq 0 ] || { echo "errorlog.log:"; head -20 "$work/bin/errorlog.log"; }
    echo "sanitizer reports: $reports, errorlog.log lines: $log_lines"
    if [ "$run" -ne 0 ] || [ "$reports" -ne 0 ] || [ "$log_lines" -ne 0 ]; then status=1; else rm -rf "$work"; fi
  done
done
rm -f /tmp/kalmio-soak-driver.$$
exit $status
