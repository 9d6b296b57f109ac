#!/usr/bin/env bash
# zo taken in by a parent project through add_subdirectory and through
# FetchContent, static and shared: it builds zo::zo for the parent's
# program, and brings in none of its own tests or programs. Static, it
# installs nothing; shared, its runtime file alone, with which the parent's
# installed program, with the usual $ORIGIN/../lib RPATH, runs from its
# prefix.
# Usage: check_embed.sh SOURCE_DIR WORK_DIR
set -euo pipefail
. "$(dirname "$0")/../script_environment.sh"
source_dir=$1 work=$2
parent=$source_dir/tests/embed/parent
rm -rf "$work"
fail() { echo "FAIL: $*"; exit 1; }
for embed in add_subdirectory:static FetchContent:static add_subdirectory:shared FetchContent:shared; do
  route=${embed%:*} kind=${embed#*:}
  echo "== zo through $route, $kind"
  build=$work/$route-$kind
  shared=OFF
  [[ $kind == static ]] || shared=ON
  cmake -S "$parent" -B "$build" -G Ninja -DZO_EMBED_BY=$route -DZO_SOURCE_DIR="$source_dir" \
    -DBUILD_SHARED_LIBS=$shared >/dev/null
  cmake --build "$build" >/dev/null
  bounded 30 "$build/parent_app" || fail "the parent's program failed"
  tests=$(cd "$build" && ctest -N | sed -n 's/^ *Test *#[0-9]*: //p' | tr '\n' ' ')
  [[ $tests == "parent_app " ]] || fail "ctest lists [$tests], expected the parent's test alone"
  built=$(cd "$build" && ninja -t targets all | sed -n 's/^\([^:]*zo_selftest[^:]*\):.*/\1/p')
  [[ -z $built ]] || fail "zo_selftest is built: [$built]"
  cmake --install "$build" --prefix "$build/prefix" >/dev/null
  installed=$(cd "$build/prefix" && find . ! -type d | sort | tr '\n' ' ')
  if [[ $kind == static ]]; then
    [[ $installed == "./bin/parent_app " ]] || fail "the install holds [$installed], expected the parent's program alone"
  else
    [[ $installed =~ ^\./bin/parent_app\ \./lib/libzo\.so\.1\ \./lib/libzo\.so\.1\.[0-9]+\.[0-9]+\ $ ]] ||
      fail "the install holds [$installed], expected the parent's program and libzo.so.1 alone"
    # From the prefix, with nothing of the build tree to lean on.
    mv "$build/prefix" "$work/installed"
    rm -rf "$build"
    bounded 30 "$work/installed/bin/parent_app" || fail "the installed program does not run from its prefix"
    rm -rf "$work/installed"
  fi
done
rm -rf "$work"
echo "zo embeds through add_subdirectory and FetchContent"
