#!/usr/bin/env bash
# Zone results are the same when the system's zone files are older than the built-in ones or cannot
# be seen: the probe runs once as it is and once in a mount namespace where /usr/share/zoneinfo
# is an empty folder. (A newer system release is used instead; the unit tests cover that.)
set -euo pipefail
probe=$1
out=$(mktemp -d /tmp/meridale-zone-probe.XXXXXX)
trap 'rm -rf "$out"' EXIT

"$probe" >"$out/with-host"
if ! unshare --map-root-user --mount true 2>/dev/null; then
  echo "skipped: this system allows no mount namespace"
  exit 77
fi
unshare --map-root-user --mount sh -c '
  mount -t tmpfs none /usr/share/zoneinfo && [ -z "$(ls -A /usr/share/zoneinfo)" ] &&
  TZDIR=/nonexistent "$0" >"$1"' "$probe" "$out/without-host"

if [ "$(head -n 1 "$out/with-host")" != "$(head -n 1 "$out/without-host")" ]; then
  echo "skipped: this system's zone files are newer than the built-in ones ($(head -n 1 "$out/with-host"))"
  exit 77
fi
zones=$(($(wc -l <"$out/with-host") - 1))
if [ "$zones" -lt 400 ]; then
  echo "FAILED: the probe listed only $zones zones"
  exit 1
fi
if ! diff -u "$out/with-host" "$out/without-host" | head -40; then :; fi
if cmp -s "$out/with-host" "$out/without-host"; then
  echo "1 passed, 0 failed: $zones zones identical without the system's zone files"
else
  echo "0 passed, 1 failed: results differ without the system's zone files"
  exit 1
fi
