#!/usr/bin/env bash
# Rebuilds the zone database built into the program (packages/tzdata/data) from Debian 12's
# tzdata source package of the pinned release, the way Debian builds its own: Debian's patches,
# the backward links, the older zones of backzone for every name in zone.tab. Zone files are
# compiled "fat" (every transition through 2037 listed) so lookups rarely need a file's closing
# rule; links are listed, not copied.
#
# Needs apt-get, make, awk and zic (libc-bin). Usage: tools/tzdata/generate.sh; commit the result.
# To move to a newer release, change debian_version below, run this, and update the tests that
# pin the release (packages/tzdata/tests) and the README.
set -euo pipefail
debian_version=2026b-0+deb12u1
suite=bookworm

root=$(cd "$(dirname "$0")/../.." && pwd)
out="$root/packages/tzdata/data"
work=$(mktemp -d /tmp/meridale-tzdata.XXXXXX)
trap 'rm -rf "$work"' EXIT

# A private source list, so the machine's own apt configuration is left as it is.
mkdir -p "$work/lists/partial"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main" \
  >"$work/sources.list"
apt_opts=(-o "Dir::Etc::SourceList=$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
          -o "Dir::State::Lists=$work/lists" -o Debug::NoLocking=1)
apt-get "${apt_opts[@]}" -q update >/dev/null
(cd "$work" && apt-get "${apt_opts[@]}" -q source --download-only "tzdata=$debian_version" >/dev/null)

upstream=${debian_version%%-*}
mkdir "$work/src"
tar -xzf "$work/tzdata_$upstream.orig.tar.gz" -C "$work/src"
tar -xJf "$work/tzdata_$debian_version.debian.tar.xz" -C "$work/src"
if [ -f "$work/src/debian/patches/series" ]; then
  grep -v '^#' "$work/src/debian/patches/series" | while read -r patch; do
    [ -n "$patch" ] && patch -s -d "$work/src" -p1 <"$work/src/debian/patches/$patch"
  done
fi

awk_cmd=$(command -v gawk || command -v awk)
make -s -C "$work/src" AWK="$awk_cmd" BACKWARD=backward PACKRATDATA=backzone PACKRATLIST=zone.tab \
  VERSION_DEPS= tzdata.zi >/dev/null
release=$(sed -n 's/^# version //p' "$work/src/tzdata.zi")

rm -rf "$out"
mkdir -p "$out/zoneinfo"
# Factory is a placeholder zone, not a place.
grep -v '^L .* Factory$' "$work/src/tzdata.zi" | sed '/^Z Factory /,/^[ZL] /{/^Z Factory /d;/^[^ZL]/d}' \
  >"$work/tzdata.zi"
zic -b fat -d "$work/zoneinfo" -L /dev/null "$work/tzdata.zi"
awk '$1 == "Z" { print $2 }' "$work/tzdata.zi" | sort | while read -r zone; do
  mkdir -p "$out/zoneinfo/$(dirname "$zone")"
  cp "$work/zoneinfo/$zone" "$out/zoneinfo/$zone"
done
awk '$1 == "L" { print $3 "\t" $2 }' "$work/tzdata.zi" | sort >"$out/links.tsv"
cp "$work/src/zone.tab" "$out/zone.tab"
echo "$release" >"$out/version"
echo "tzdata: release $release, $(find "$out/zoneinfo" -type f | wc -l) zones, $(wc -l <"$out/links.tsv") links in $out"
