#!/usr/bin/env bash
# Configuring zo for a processor or a system it has no system-call layer for,
# or for a 32-bit or x32 target, fails at configure time, naming what is
# supported.
# Usage: check_unsupported_platform.sh SOURCE_DIR WORK_DIR C_COMPILER CXX_COMPILER
set -uo pipefail
. "$(dirname "$0")/script_environment.sh"
source_dir=$1 work=$2 cc=$3 cxx=$4
status=0
# expect_refused DESCRIPTION CMAKE_ARGUMENT...
expect_refused() {
  local what=$1 output configured
  shift
  rm -rf "$work"
  output=$(cmake -S "$source_dir" -B "$work" -DZO_BUILD_TESTS=OFF "$@" 2>&1)
  configured=$?
  if ((configured == 0)); then
    echo "FAIL: $what configured"
    status=1
  # CMake wraps a long message, so its words are joined again first.
  elif [[ $(tr -s ' \n' '  ' <<<"$output") != *"supports Linux on x86_64, aarch64, riscv64 only"* ]]; then
    echo "FAIL: $what stopped without naming what is supported:"
    echo "$output"
    status=1
  fi
}
for platform in "Linux mips64" "FreeBSD x86_64"; do
  read -r system processor <<<"$platform"
  expect_refused "$system on $processor" -DCMAKE_SYSTEM_NAME="$system" -DCMAKE_SYSTEM_PROCESSOR="$processor"
done
# The compiler checks only compile, so that the pointer size is known even
# where no 32-bit C library is installed to link against.
if [[ $(uname -m) == x86_64 ]]; then
  for mode in -m32 -mx32; do
    if echo 'int main(void) { return 0; }' | "$cc" "$mode" -x c -c -o /dev/null - 2>/dev/null; then
      expect_refused "$mode" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_FLAGS="$mode" \
        -DCMAKE_CXX_FLAGS="$mode" -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY
    else
      echo "($cc cannot compile for $mode: not tried)"
    fi
  done
fi
rm -rf "$work"
((status == 0)) && echo "unsupported platforms stop at configure time"
exit $status
