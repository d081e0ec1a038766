#!/usr/bin/env bash
# Builds the Debian package from a build tree and checks it the way Debian
# and software centres do: lintian (no errors and no warnings), the AppStream
# metainfo, and the desktop entry.
#   tests/package/package_lint.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
deb=$(bash "$root/scripts/package.sh" "$1")
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"

status=0
# Infos are reported, not failed: see the README's Installing section for the
# ones this package has and why they stay.
lintian --fail-on error,warning --display-info "$deb" || status=1
appstreamcli validate --no-net "$unpacked/usr/share/metainfo/io.github.kalmio.Kalmio.metainfo.xml" || status=1
desktop-file-validate "$unpacked/usr/share/applications/io.github.kalmio.Kalmio.desktop" || status=1
exit $status
