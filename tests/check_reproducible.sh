#!/usr/bin/env bash
# Two checkouts at different paths, each built in its own tree with the
# checkout's path mapped away (-ffile-prefix-map in CFLAGS and CXXFLAGS, as
# distributions build), give byte-identical libzo.a and libzo.so, with and
# without a build type's flags.
# Usage: check_reproducible.sh SOURCE_DIR WORK_DIR C_COMPILER CXX_COMPILER
set -euo pipefail
. "$(dirname "$0")/script_environment.sh"
source_dir=$1 work=$2 cc=$3 cxx=$4
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
fail() { echo "FAIL: $*"; exit 1; }

# CFLAGS is split at blanks, so the paths must hold none: where the work
# directory's does (a build directory named so), the checkouts go to a
# directory of their own in the temporary directory.
if [[ $work == *[[:space:]]* ]]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
checkouts=("$work/one/zo" "$work/another/place/zo")
for checkout in "${checkouts[@]}"; do
  "$here/copy_project.sh" "$source_dir" "$checkout"
done

for build_type in RelWithDebInfo None; do
  for shared in OFF ON; do
    libraries=()
    for checkout in "${checkouts[@]}"; do
      build=$checkout/build-$build_type-$shared
      (cd "$checkout" && CFLAGS="-g -ffile-prefix-map=$checkout=." CXXFLAGS="-g -ffile-prefix-map=$checkout=." \
        cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
        -DCMAKE_BUILD_TYPE=$build_type -DBUILD_SHARED_LIBS=$shared -DZO_BUILD_TESTS=OFF -DZO_BUILD_SELFTEST=OFF \
        -DZO_INSTALL=OFF >/dev/null && cmake --build "$build" >/dev/null)
      if [[ $shared == ON ]]; then
        libraries+=("$(readlink -f "$build/libzo.so")")
      else
        libraries+=("$build/libzo.a")
      fi
    done
    cmp "${libraries[@]}" || fail "$build_type, BUILD_SHARED_LIBS=$shared: the libraries differ"
    # The mapping must not be what leaves the assembly without debug
    # information: -g in CFLAGS reaches it too.
    if [[ $shared == OFF ]]; then
      objects=$(ar t "${libraries[0]}")
      mkdir -p "$work/members" && (cd "$work/members" && ar x "${libraries[0]}")
      for object in $objects; do
        # Read whole first: under pipefail, a grep -q that stops early could
        # fail the writer with SIGPIPE.
        [[ $(readelf --sections "$work/members/$object") == *.debug_info* ]] ||
          fail "$build_type: $object has no debug information"
        [[ $(strings -a "$work/members/$object") != *"$work"* ]] || fail "$build_type: $object holds the checkout's path"
      done
      rm -rf "$work/members"
    fi
    echo "$build_type, BUILD_SHARED_LIBS=$shared: identical"
  done
done
rm -rf "$work"
echo "two checkouts at different paths build byte-identical libraries"
