#!/usr/bin/env bash
# Installs what is missing, builds Kalmio and starts the game from its medium tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh" "$root/build"
game="$root/build/medium/bin/kalmio"
if [ ! -x "$game" ]; then
  echo "Built everything; the game program does not exist yet, so there is nothing to start." >&2
  exit 0
fi
exec "$game"
