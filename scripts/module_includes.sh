#!/usr/bin/env bash
# Prints the includes between the game's modules as "from -> to  count", one
# pair a line, and marks each include that points up the module order (a module
# may include only the modules listed before it). The screens' includes of the
# screen manager and the session are marked as the upward includes by design.
#   scripts/module_includes.sh        exits 1 when any other include points up
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
order="base resources display images input audio effects controls records report puzzle screens shell"

cd "$root"
grep -rHo '^#include "game/[a-z_]*/[a-z_]*\.h"' game --include='*.h' --include='*.cpp' |
  sed -E 's#^game/([a-z_]+)/[^:]*:\#include "game/([a-z_]+)/([a-z_]+)\.h"#\1 \2 \3#' |
  awk -v order="$order" '
    BEGIN { n = split(order, names, " "); for (i = 1; i <= n; i++) rank[names[i]] = i }
    $1 != $2 {
      pair = $1 " -> " $2
      count[pair]++
      if (!(($1 in rank) && ($2 in rank))) { note[pair] = "unknown module"; bad = 1 }
      else if (rank[$2] > rank[$1]) {
        if ($1 == "screens" && $2 == "shell" && ($3 == "screen" || $3 == "session")) {
          if (note[pair] == "") note[pair] = "up, by design"
        } else { note[pair] = "UP"; bad = 1 }
      }
    }
    END {
      for (pair in count) {
        split(pair, p, " -> ")
        printf "%02d %02d %-24s %4d  %s\n", rank[p[1]], rank[p[2]], pair, count[pair], note[pair]
      }
      exit bad
    }' | sort | cut -c7-
