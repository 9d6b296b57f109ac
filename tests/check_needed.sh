#!/usr/bin/env bash
# libzo.so.1 and the shared zo_selftest, linked by a linker that records
# every library it is given (--no-as-needed, the default of upstream gcc and
# clang), need the C library alone, and libzo.so.1: no C++ runtime, no libm,
# no libgcc_s.
# Usage: check_needed.sh SOURCE_DIR WORK_DIR C_COMPILER CXX_COMPILER
set -euo pipefail
. "$(dirname "$0")/script_environment.sh"
source_dir=$1 work=$2 cc=$3 cxx=$4
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work"
cmake -S "$source_dir" -B "$work" -G Ninja -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_SHARED_LIBS=ON -DZO_BUILD_TESTS=OFF -DZO_BUILD_SELFTEST=ON \
  -DZO_INSTALL=OFF -DCMAKE_SHARED_LINKER_FLAGS=-Wl,--no-as-needed -DCMAKE_EXE_LINKER_FLAGS=-Wl,--no-as-needed \
  >"$work.log" 2>&1 || { cat "$work.log"; fail "zo does not configure"; }
cmake --build "$work" >>"$work.log" 2>&1 || { cat "$work.log"; fail "zo does not build"; }

# needed FILE: the libraries FILE needs, sorted, on one line.
needed() {
  local dynamic
  dynamic=$(readelf --dynamic "$1")
  sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$dynamic" | sort | tr '\n' ' '
}
status=0
# The C library's name: libc.so.6 on glibc, libc.so on musl.
for file in "$work/libzo.so.1" "$work/zo_selftest"; do
  libraries=$(needed "$file")
  expected="libc.so.6 "
  [[ $libraries == *"libc.so "* ]] && expected="libc.so "
  [[ $file == */zo_selftest ]] && expected+="libzo.so.1 "
  if [[ $libraries != "$expected" ]]; then
    echo "FAIL: $(basename "$file") needs [$libraries], expected [$expected]"
    status=1
  else
    echo "$(basename "$file") needs [$libraries]"
  fi
done
exit $status
