#!/usr/bin/env bash
# The emulators keep their data between runs: an account, a document and a stored file made in
# one run are there in the next, after `stop --export` and `start`; a failed export keeps the
# last good one; stop leaves no emulator process behind. A fresh start writes the server
# configuration (the place search of tools/places), and a later start keeps the one there.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
emulators=$here/emulators
work=$(mktemp -d /tmp/meridale-emulator-data.XXXXXX)
state=$work/state
cleanup() {
  "$emulators" stop "$state" >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
export MERIDALE_AUTH_EMULATOR_PORT=$(free_port)
export MERIDALE_STORAGE_EMULATOR_PORT=$(free_port)
export MERIDALE_FIRESTORE_EMULATOR_PORT=$(free_port)
auth=http://127.0.0.1:$MERIDALE_AUTH_EMULATOR_PORT
storage=http://127.0.0.1:$MERIDALE_STORAGE_EMULATOR_PORT
firestore=http://127.0.0.1:$MERIDALE_FIRESTORE_EMULATOR_PORT
document="$firestore/v1/projects/demo-meridale/databases/(default)/documents/changelogs/v9"
object="$storage/v0/b/demo-meridale.appspot.com/o/profilePictures%2Fu1"
config="$firestore/v1/projects/demo-meridale/databases/(default)/documents/configs/database"

failed=0
fail() { echo "FAILED: $*"; failed=1; }
json() { python3 -c "import json,sys; print(json.load(sys.stdin)$1)"; }
sign_in() {
  curl -sf -H "Content-Type: application/json" \
    -d '{"email":"kept@example.test","password":"secret123","returnSecureToken":true}' \
    "$auth/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword?key=any" | json "['idToken']"
}
groups() { cat "$state"/*.pid 2>/dev/null; }

"$emulators" start "$state" >/dev/null || { echo "FAILED: first start"; exit 1; }
endpoint="['fields']['configs']['mapValue']['fields']['local']['mapValue']['fields']"
[ "$(curl -sf -H "Authorization: Bearer owner" "$config" | json "['fields']['liteId']['stringValue']")" = local ] ||
  fail "no server configuration on a fresh start"
[ "$(curl -sf -H "Authorization: Bearer owner" "$config" | json "$endpoint['url']['stringValue']")" = http://127.0.0.1:54321 ] ||
  fail "the configuration names another place search"
[ "$(curl -sf -H "Authorization: Bearer owner" "$config" | json "$endpoint['anonKey']['stringValue']")" = demo-anon-key ] ||
  fail "the configuration holds another key"
# One set by hand.
curl -sf -H "Authorization: Bearer owner" -H "Content-Type: application/json" -X PATCH \
  -d '{"fields":{"liteId":{"stringValue":"mine"}}}' "$config?updateMask.fieldPaths=liteId" >/dev/null ||
  fail "configuration write"
token=$(curl -sf -H "Content-Type: application/json" \
  -d '{"email":"kept@example.test","password":"secret123","returnSecureToken":true}' \
  "$auth/identitytoolkit.googleapis.com/v1/accounts:signUp?key=any" | json "['idToken']")
curl -sf -H "Authorization: Bearer owner" -H "Content-Type: application/json" -X PATCH \
  -d '{"fields":{"version":{"stringValue":"9.0.0"}}}' "$document" >/dev/null || fail "document write"
curl -sf -H "Authorization: Firebase $token" -H "Content-Type: image/png" --data-binary "picture" \
  "$storage/v0/b/demo-meridale.appspot.com/o?name=profilePictures%2Fu1" >/dev/null ||
  fail "file upload"
running=$(groups)
"$emulators" stop "$state" --export >/dev/null || fail "stop --export"
for group in $running; do
  kill -0 -- "-$group" 2>/dev/null && fail "process group $group still running after stop"
done

"$emulators" start "$state" >/dev/null || { echo "FAILED: second start"; exit 1; }
token=$(sign_in) || fail "the account is gone"
[ "$(curl -sf -H "Authorization: Bearer owner" "$document" | json "['fields']['version']['stringValue']")" = 9.0.0 ] ||
  fail "the document is gone"
[ "$(curl -sf -H "Authorization: Firebase $token" "$object?alt=media")" = picture ] ||
  fail "the stored file is gone"
[ "$(curl -sf -H "Authorization: Bearer owner" "$config" | json "['fields']['liteId']['stringValue']")" = mine ] ||
  fail "a start replaced the configuration there"

# An emulator that is no longer running keeps its last export; the others are exported afresh.
kill -TERM -- "-$(cat "$state/storage.pid")"
sleep 1
curl -sf -H "Authorization: Bearer owner" -X DELETE "$document" >/dev/null
"$emulators" export "$state" >/dev/null 2>&1
[ -f "$state/data/storage/buckets.json" ] || fail "storage data lost by a failed export"
"$emulators" stop "$state" >/dev/null
"$emulators" start "$state" firestore >/dev/null || fail "third start"
curl -sf -H "Authorization: Bearer owner" "$document" >/dev/null && fail "a deleted document came back"
"$emulators" stop "$state" >/dev/null

[ $failed -eq 0 ] && echo "emulator data kept between runs"
exit $failed
