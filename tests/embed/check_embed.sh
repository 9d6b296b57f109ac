#!/usr/bin/env bash
# zo taken in by a parent project through add_subdirectory and through
# FetchContent: it builds zo::zo for the parent's program, and brings in none
# of its own tests, programs or install rules.
# Usage: check_embed.sh SOURCE_DIR WORK_DIR
set -euo pipefail
. "$(dirname "$0")/../script_environment.sh"
source_dir=$1 work=$2
parent=$source_dir/tests/embed/parent
rm -rf "$work"
fail() { echo "FAIL: $*"; exit 1; }
for route in add_subdirectory FetchContent; do
  echo "== zo through $route"
  build=$work/$route
  cmake -S "$parent" -B "$build" -G Ninja -DZO_EMBED_BY=$route -DZO_SOURCE_DIR="$source_dir" >/dev/null
  cmake --build "$build" >/dev/null
  bounded 30 "$build/parent_app" || fail "the parent's program failed"
  tests=$(cd "$build" && ctest -N | sed -n 's/^ *Test *#[0-9]*: //p' | tr '\n' ' ')
  [[ $tests == "parent_app " ]] || fail "ctest lists [$tests], expected the parent's test alone"
  built=$(cd "$build" && ninja -t targets all | sed -n 's/^\([^:]*zo_selftest[^:]*\):.*/\1/p')
  [[ -z $built ]] || fail "zo_selftest is built: [$built]"
  cmake --install "$build" --prefix "$build/prefix" >/dev/null
  installed=$(cd "$build/prefix" && find . -type f | sort | tr '\n' ' ')
  [[ $installed == "./bin/parent_app " ]] || fail "the install holds [$installed], expected the parent's program alone"
done
rm -rf "$work"
echo "zo embeds through add_subdirectory and FetchContent"
