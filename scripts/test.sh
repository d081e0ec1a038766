#!/usr/bin/env bash
# Installs what is missing, builds Kalmio twice (plain, and with AddressSanitizer
# + UndefinedBehaviorSanitizer) and runs every test: all of them on the plain
# build, the unit tests on the sanitizer build. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"

jobs=$(nproc)
status=0

bash "$root/scripts/build.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure -j "$jobs") || status=1

BUILD_TYPE=Debug bash "$root/scripts/build.sh" "$root/build-asan" -DKALMIO_SANITIZE=ON
(cd "$root/build-asan" && ctest --output-on-failure -j "$jobs" -L unit) || status=1

exit $status
