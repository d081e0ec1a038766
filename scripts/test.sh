#!/usr/bin/env bash
# Installs what is missing, builds Kalmio twice (plain, and with AddressSanitizer
# + UndefinedBehaviorSanitizer) and runs every test, unit and end to end, on
# both builds (the end-to-end tests then drive the sanitizer build's game,
# setup and uninstall); then runs each fuzz target for a few seconds from its
# seeds. Exits non-zero on any failure, on a skipped test
# and on a selection that matches no test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# Unit tests keep the processors busy, one per processor. The end-to-end
# tests mostly wait for a game to draw or animate, so three run per processor.
jobs=$(nproc)
e2e_jobs=$((jobs * 3))
status=0

# Prints how long each step took, so the time of the test command can be
# followed from its output.
step_start=0
step_done() {
  echo "== $1: $((SECONDS - step_start)) s"
  step_start=$SECONDS
}

# Runs ctest in the build folder DIR with the given options, JOBS tests at a
# time. A skipped test counts as failed unless its name matches ALLOWED_SKIPS
# (a regular expression; empty allows none).
run_ctest() {
  local dir=$1 jobs=$2 allowed_skips=$3
  shift 3
  local log rc=0
  log=$(mktemp)
  # One line per finished test: ctest's "Start" lines and the dots that pad
  # each name to the longest one are left out of what is shown.
  (cd "$dir" && ctest --output-on-failure --no-tests=error --timeout 300 -j "$jobs" "$@") 2>&1 | tee "$log" |
    sed -e '/^ *Start  *[0-9]*: /d' -e 's/ \.\.\.*  */ /' || rc=1
  local skipped
  skipped=$(grep '(Skipped)' "$log" | sed 's/^[[:space:]]*[0-9]* - //; s/ (Skipped)$//' || true)
  [ -n "$allowed_skips" ] && skipped=$(grep -Ev "^($allowed_skips)\$" <<<"$skipped" || true)
  if [ -n "$skipped" ]; then
    echo "!! skipped tests count as failures:" >&2
    echo "$skipped" >&2
    rc=1
  fi
  rm -f "$log"
  return $rc
}

bash "$root/scripts/deps.sh"
step_done "packages"
bash "$root/scripts/build.sh" "$root/build"
step_done "plain build"

# The sanitizer build runs behind the plain tests at the lowest priority: the
# end-to-end tests mostly wait on the game, so the compiler gets the time they
# leave. The sanitizer tree is optimised a little (its games and tests run
# faster than unoptimised ones), keeps its assertions and takes the archive
# the plain build generated. The fuzzing build then runs behind the sanitizer
# tests the same way. Each build's output goes to a log, shown when it fails.
asan_log=$root/build/sanitizer-build.log
fuzz_log=$root/build/fuzzing-build.log
BUILD_TYPE=Debug nice -n 19 bash "$root/scripts/build.sh" "$root/build-asan" -DKALMIO_SANITIZE=ON \
  "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g" "-DKALMIO_ARCHIVE_FROM=$root/build/medium/data/data.dar" >"$asan_log" 2>&1 &
asan_build=$!

# Fails the run with the end of a background build's log.
build_failed() {
  tail -n 100 "$2" >&2
  echo "!! the $1 build failed; its output is in $2" >&2
  exit 1
}

# Every test carries one of the two labels, so the two runs below cover them all.
unlabelled=$(cd "$root/build" && ctest -N -LE '^(unit|e2e)$' | sed -n 's/^ *Test *#[0-9]*: //p')
if [ -n "$unlabelled" ]; then
  echo "!! tests without the label unit or e2e:" >&2
  echo "$unlabelled" >&2
  status=1
fi
run_ctest "$root/build" "$jobs" "" -L unit || status=1
step_done "plain unit tests"
# An end-to-end test drives a real game through real X input; when the
# machine is starved a press can fall between two of the game's readings. One
# that fails is run once more, and fails the run only if it fails again (the
# first failure's output stays in the log).
run_ctest "$root/build" "$e2e_jobs" "" -L e2e --repeat until-pass:2 || status=1
step_done "plain end-to-end tests"

wait $asan_build || build_failed sanitizer "$asan_log"
step_done "rest of the sanitizer build"
nice -n 19 bash "$root/scripts/fuzz.sh" --build-only >"$fuzz_log" 2>&1 &
fuzz_build=$!

# Under the sanitizer the allocator cannot be made to fail, so the
# out-of-memory tests skip there (and only there).
run_ctest "$root/build-asan" "$jobs" 'OutOfMemory\..*|ResourcesOutOfMemory\..*' -L unit || status=1
step_done "sanitizer unit tests"
run_ctest "$root/build-asan" "$e2e_jobs" "" -L e2e --repeat until-pass:2 || status=1
step_done "sanitizer end-to-end tests"

wait $fuzz_build || build_failed fuzzing "$fuzz_log"
step_done "rest of the fuzzing build"
bash "$root/scripts/fuzz.sh" 5 || status=1
step_done "fuzzing"

exit $status
