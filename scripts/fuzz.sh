#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each one.
#   scripts/fuzz.sh [SECONDS] [NAME...]
#   scripts/fuzz.sh --build-only      builds every target and runs none
# SECONDS per fuzzer defaults to 60. Every target named fuzz_* in
# tests/fuzz/CMakeLists.txt is run unless names are given. Each keeps its
# corpus in build-fuzz/corpus/<name>/ (seeded from tests/fuzz/seeds/<name>/ when
# that folder exists) and writes crash inputs to build-fuzz/crashes/<name>/.
# Exits non-zero when a fuzzer finds a crash.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$root/build-fuzz
build_only=0
if [ "${1:-}" = --build-only ]; then
  build_only=1
  shift
fi
seconds=${1:-60}
shift || true

if [ $# -gt 0 ]; then
  fuzzers=("$@")
else
  mapfile -t fuzzers < <(grep -o 'kalmio_add_fuzzer(fuzz_[A-Za-z0-9_]*' "$root/tests/fuzz/CMakeLists.txt" | sed 's/kalmio_add_fuzzer(//')
fi
[ ${#fuzzers[@]} -gt 0 ] || { echo "no fuzzers found" >&2; exit 1; }

CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALMIO_FUZZ=ON >/dev/null
cmake --build "$dir" --target "${fuzzers[@]}"
[ $build_only -eq 1 ] && exit 0

# Runs one target from its corpus and seeds for the given time.
fuzz_one() {
  local name=$1
  local corpus=$dir/corpus/$name crashes=$dir/crashes/$name
  mkdir -p "$corpus" "$crashes"
  local seeds=()
  [ -d "$root/tests/fuzz/seeds/$name" ] && seeds=("$root/tests/fuzz/seeds/$name")
  # libFuzzer reports every new input it finds; its whole output is kept in
  # build-fuzz/logs/ and shown only for a crash.
  local log=$dir/logs/$name.log
  mkdir -p "$dir/logs"
  if "$dir/tests/fuzz/$name" -max_total_time="$seconds" -print_final_stats=1 \
       -artifact_prefix="$crashes/" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    echo "== $name: ${seconds}s, $(grep -a -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?') runs, no crash"
  else
    tail -n 200 "$log" >&2
    echo "!! $name found a crash; inputs in $crashes, its output in $log" >&2
    return 1
  fi
}

# One target per processor at a time.
status=0
running=0
for name in "${fuzzers[@]}"; do
  if [ $running -ge "$(nproc)" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  fuzz_one "$name" &
  running=$((running + 1))
done
while [ $running -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
