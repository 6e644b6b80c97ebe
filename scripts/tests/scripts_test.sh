#!/usr/bin/env bash
# The failure paths of the README's scripts: a build folder without tests, a failing test, and a
# system the setup does not know.
set -uo pipefail
scripts=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/meridale-scripts-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

check() {  # check NAME EXPECTED_STATUS(0|nonzero) OUTPUT_PATTERN -- COMMAND...
  local name=$1 expected=$2 pattern=$3
  shift 4
  local output status
  output=$("$@" 2>&1)
  status=$?
  if { [ "$expected" = 0 ] && [ $status -ne 0 ]; } || { [ "$expected" != 0 ] && [ $status -eq 0 ]; } ||
     ! grep -qE -- "$pattern" <<<"$output"; then
    echo "FAILED: $name (exit $status)"
    sed 's/^/  | /' <<<"$output"
    failed=$((failed + 1))
  else
    echo "ok: $name"
    passed=$((passed + 1))
  fi
}

# A small CMake project whose tests are given as CMake lines.
project() {  # project NAME CMAKE_LINES
  mkdir -p "$work/$1/src"
  printf 'cmake_minimum_required(VERSION 3.25)\nproject(p NONE)\n%s\n' "$2" >"$work/$1/src/CMakeLists.txt"
  cmake -S "$work/$1/src" -B "$work/$1/build" >/dev/null || exit 1
  echo "$work/$1/build"
}

none=$(project none 'enable_testing()')
off=$(project off 'option(TESTS "" OFF)
if(TESTS)
  enable_testing()
  add_test(NAME t COMMAND true)
endif()')
good=$(project good 'enable_testing()
add_test(NAME passes COMMAND true)')
bad=$(project bad 'enable_testing()
add_test(NAME passes COMMAND true)
add_test(NAME fails COMMAND false)')

# Three tests that each hold a local cloud: one of them at a time, or a second finds the first's
# folder and fails.
clouds=$(project clouds "enable_testing()
foreach(i 1 2 3)
  add_test(NAME cloud\${i} COMMAND sh -c \"mkdir '$work/cloud' && sleep 0.5 && rmdir '$work/cloud'\")
  set_tests_properties(cloud\${i} PROPERTIES RESOURCE_GROUPS local_clouds:1)
endforeach()")

MERIDALE_JOBS=3 MERIDALE_LOCAL_CLOUDS=1 check "one local cloud at a time" 0 "100% tests passed" -- \
  "$scripts/run-ctest" "$clouds"

export MERIDALE_JOBS=1
check "no test registered" nonzero "No tests were found" -- "$scripts/run-ctest" "$none"
check "tests switched off" nonzero "No tests were found" -- "$scripts/run-ctest" "$off"
check "a filter that matches nothing" nonzero "No tests were found" -- "$scripts/run-ctest" "$good" -R nomatch
check "a failing test is named" nonzero "fails" -- "$scripts/run-ctest" "$bad"
check "passing tests" 0 "100% tests passed" -- "$scripts/run-ctest" "$good"

printf 'ID=ubuntu\nVERSION_ID="22.04"\nPRETTY_NAME="Ubuntu 22.04 LTS"\n' >"$work/ubuntu"
printf 'ID=debian\nVERSION_ID="11"\nPRETTY_NAME="Debian GNU/Linux 11 (bullseye)"\n' >"$work/debian11"
for release in ubuntu debian11 missing; do
  MERIDALE_OS_RELEASE="$work/$release" check "setup refuses $release" nonzero \
    "^setup: Meridale's scripts support Debian 12 only" -- "$scripts/setup"
done

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
