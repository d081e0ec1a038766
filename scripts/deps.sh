#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Kalmio
# needs, but only when something is missing, so a prepared machine pays nothing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libsdl1.2-dev libvorbis-dev            # the game
  libcairo2-dev fonts-dejavu-core        # the data generator
  fonts-dejavu-extra                     # its narrow figures (DejaVu Sans Condensed)
  libgtk-3-dev xdg-user-dirs             # setup and uninstall
  desktop-file-utils                     # end-to-end check of the installed entries
  libgtest-dev libbenchmark-dev          # unit tests and benchmarks
  xvfb xauth xdotool imagemagick         # end-to-end tests
  libxfixes-dev                          # end-to-end check of the hidden X pointer
  libsdl1.2-compat                       # the second SDL 1.2 runtime the end-to-end tests run on
  evilwm x11-xserver-utils x11-utils     # full screen tests: a window manager, xrandr, xprop
  strace                                 # end-to-end check that saves reach the disk before they replace a file
  clang libclang-rt-14-dev               # sanitizers and fuzzing
  chromium                               # end-to-end check that the progress report renders
  libsdl-image1.2-dev                    # benchmark baseline only
  dpkg-dev lintian appstream             # the Debian package: dpkg-shlibdeps and its checks
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]} (run as root, or install them yourself)" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# apt's progress runs to thousands of lines on a fresh machine; it is shown
# only when something goes wrong.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
