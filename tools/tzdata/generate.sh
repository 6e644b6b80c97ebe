#!/usr/bin/env bash
# Rebuilds the zone database built into the program (packages/tzdata/data) from Debian 12's
# tzdata package: its tzdata.zi is the whole zic input Debian compiles its own zone files from
# (Debian's patches, the backward links, the older zones of backzone for every name in
# zone.tab). Zone files are compiled "fat" (every transition through 2037 listed) so lookups
# rarely need a file's closing rule; links are listed, not copied.
#
# Needs apt-get, dpkg-deb, awk and zic (libc-bin). Usage: tools/tzdata/generate.sh [VERSION];
# commit the result. Without a version it takes the newest release Debian 12 offers in any of its
# suites: Debian ships tz updates in the security and updates suites, not in the main one. Then
# update the tests that pin the release (packages/tzdata/tests) and the README.
set -euo pipefail
suites=(bookworm bookworm-updates bookworm-security)

root=$(cd "$(dirname "$0")/../.." && pwd)
out="$root/packages/tzdata/data"
work=$(mktemp -d /tmp/meridale-tzdata.XXXXXX)
trap 'rm -rf "$work"' EXIT

# A private source list, so the machine's own apt configuration is left as it is.
mkdir -p "$work/lists/partial" "$work/archives/partial"
for suite in "${suites[@]}"; do
  archive=debian
  [ "$suite" = bookworm-security ] && archive=debian-security
  echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/$archive $suite main"
done >"$work/sources.list"
apt_opts=(-o "Dir::Etc::SourceList=$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
          -o "Dir::State::Lists=$work/lists" -o "Dir::Cache::Archives=$work/archives"
          -o Debug::NoLocking=1)
apt-get "${apt_opts[@]}" -q update >/dev/null
debian_version=${1:-$(apt-cache "${apt_opts[@]}" madison tzdata | awk -F'|' '{gsub(/ /, "", $2); print $2}' |
  sort -V | tail -n 1)}
echo "tzdata: Debian package $debian_version"
(cd "$work" && apt-get "${apt_opts[@]}" -q download "tzdata=$debian_version" 2>/dev/null)
dpkg-deb -x "$work"/tzdata_*.deb "$work/pkg"
mkdir "$work/src"
cp "$work/pkg/usr/share/zoneinfo/tzdata.zi" "$work/pkg/usr/share/zoneinfo/zone.tab" "$work/src/"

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
