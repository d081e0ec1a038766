#!/usr/bin/env bash
# Builds the Debian package that installs Kalmio once for every account on a
# machine, from one build tree:
#   scripts/package.sh [BUILD_DIR]
# BUILD_DIR defaults to build/ (configured first when it is not yet); only the
# game, its archive and the icon generator are built. Writes
# BUILD_DIR/kalmio_<version>_<arch>.deb and prints its path.
#
# Installed layout: the program in /usr/lib/kalmio/bin/ with /usr/games/kalmio
# linking to it, and /usr/lib/kalmio/data linking to the archive's folder
# /usr/share/games/kalmio/, so the game finds "../data" from its own folder as
# in every other install. Players' saves go to their own XDG data folders.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(realpath -m "${1:-$root/build}")
sources=$root/packaging
id=io.github.kalmio.Kalmio

# One packaging at a time per build tree: tests may ask for the package at once.
mkdir -p "$dir"
exec 9>"$dir/package.lock"
flock 9

[ -f "$dir/CMakeCache.txt" ] ||
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} >/dev/null
if ! built=$(cmake --build "$dir" --target kalmio data_archive icongen 2>&1); then
  printf '%s\n' "$built" >&2
  exit 1
fi

# The release data: the version, and every release newest first.
version=$(head -n 1 "$root/data/release/version.txt")
mapfile -t releases < <(grep -v -e '^#' -e '^[[:space:]]*$' "$root/data/release/releases.txt")
read -r newest newest_date _ <<<"${releases[0]}"
if [ "$newest" != "$version" ]; then
  echo "package.sh: the newest release in data/release/releases.txt is $newest, version.txt says $version" >&2
  exit 1
fi
arch=$(dpkg --print-architecture)
# Every date in the package is the release's, so the same sources give the same package.
export SOURCE_DATE_EPOCH=$(date -u -d "$newest_date" +%s)

work=$dir/package
stage=$work/kalmio
rm -rf "$work"
mkdir -p "$stage/DEBIAN"
umask 022

# The program, stripped of what only a debugger reads, and its archive.
install -D -m 755 "$dir/medium/bin/kalmio" "$stage/usr/lib/kalmio/bin/kalmio"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$stage/usr/lib/kalmio/bin/kalmio"
install -D -m 644 "$dir/medium/data/data.dar" "$stage/usr/share/games/kalmio/data.dar"
ln -s ../../share/games/kalmio "$stage/usr/lib/kalmio/data"
mkdir -p "$stage/usr/games"
ln -s ../lib/kalmio/bin/kalmio "$stage/usr/games/kalmio"

# The desktop entry and the icons it names, drawn as the medium's are.
install -D -m 644 "$sources/$id.desktop" "$stage/usr/share/applications/$id.desktop"
mkdir -p "$work/icons"
"$dir/tools/datagen/art/icongen" "$work/icons" 48 64 128 256
for size in 48 64 128 256; do
  install -D -m 644 "$work/icons/kalmio-$size.png" "$stage/usr/share/icons/hicolor/${size}x$size/apps/$id.png"
done

xml_escape() { sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' <<<"$1"; }

# Software centres' description, with every release.
release_lines=
for line in "${releases[@]}"; do
  read -r release date notes <<<"$line"
  release_lines+="    <release version=\"$release\" date=\"$date\">
      <description>
        <p>$(xml_escape "$notes")</p>
      </description>
    </release>
"
done
mkdir -p "$stage/usr/share/metainfo"
while IFS= read -r line; do
  if [ "$line" = "@RELEASES@" ]; then printf '%s' "$release_lines"; else printf '%s\n' "$line"; fi
done <"$sources/$id.metainfo.xml.in" >"$stage/usr/share/metainfo/$id.metainfo.xml"

# The manual page, the copyright and the changelog made from the release data.
mkdir -p "$stage/usr/share/man/man6" "$stage/usr/share/doc/kalmio"
sed -e "s/@VERSION@/$version/g" -e "s/@DATE@/$newest_date/g" "$sources/kalmio.6" |
  gzip -9n >"$stage/usr/share/man/man6/kalmio.6.gz"
install -m 644 "$sources/copyright" "$stage/usr/share/doc/kalmio/copyright"
maintainer=$(sed -n 's/^Maintainer: //p' "$sources/control.in")
for line in "${releases[@]}"; do
  read -r release date notes <<<"$line"
  printf 'kalmio (%s) unstable; urgency=medium\n\n' "$release"
  fold -s -w 74 <<<"$notes" | sed -e 's/ *$//' -e '1s/^/  * /' -e '2,$s/^/    /'
  printf '\n -- %s  %s\n\n' "$maintainer" "$(date -u -R -d "$date")"
done | gzip -9n >"$stage/usr/share/doc/kalmio/changelog.gz"

# The libraries the program needs, as the packages that hold them.
mkdir -p "$work/shlibs/debian"
printf 'Source: kalmio\n\nPackage: kalmio\nArchitecture: any\n' >"$work/shlibs/debian/control"
depends=$(cd "$work/shlibs" && dpkg-shlibdeps -O "$stage/usr/lib/kalmio/bin/kalmio" |
  sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "package.sh: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

installed_size=$(du -s -k --exclude=DEBIAN "$stage" | cut -f 1)
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@INSTALLED_SIZE@/$installed_size/" \
  -e "s/@DEPENDS@/$depends/" "$sources/control.in" >"$stage/DEBIAN/control"
(cd "$stage" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
chmod 644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

deb=$dir/kalmio_${version}_$arch.deb
# xz at level 3: a tenth larger than the default level and three times faster.
# Renamed into place, so whoever still reads an earlier package keeps it whole.
dpkg-deb -Zxz -z3 --root-owner-group --build "$stage" "$deb.new" >/dev/null
mv -f "$deb.new" "$deb"
echo "$deb"
