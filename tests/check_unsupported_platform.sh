#!/usr/bin/env bash
# Configuring zo for a system or a target it has no system-call layer for
# fails at configure time, naming what is supported.
# Usage: check_unsupported_platform.sh SOURCE_DIR WORK_DIR C_COMPILER CXX_COMPILER
set -uo pipefail
. "$(dirname "$0")/script_environment.sh"
source_dir=$1 work=$2 cc=$3 cxx=$4
status=0
# expect_refused DESCRIPTION CMAKE_ARGUMENT...: leaves CMake's words in
# `output`. The user's CFLAGS and the like are the host's (a -march, say)
# and are no flags for another target's compiler, so they are left out.
output=
expect_refused() {
  local what=$1 configured
  shift
  rm -rf "$work"
  output=$(env -u CFLAGS -u CXXFLAGS -u CPPFLAGS -u LDFLAGS cmake -S "$source_dir" -B "$work" -DZO_BUILD_TESTS=OFF "$@" 2>&1)
  configured=$?
  if ((configured == 0)); then
    echo "FAIL: $what configured"
    status=1
  # CMake wraps a long message, so its words are joined again first.
  elif ! grep -Eq 'supports Linux on x86_64, ([a-z0-9_]+, )+m68k only' <<<"$(tr -s ' \n' '  ' <<<"$output")"; then
    echo "FAIL: $what stopped without naming what is supported:"
    echo "$output"
    status=1
  fi
}
expect_refused "FreeBSD on x86_64" -DCMAKE_SYSTEM_NAME=FreeBSD -DCMAKE_SYSTEM_PROCESSOR=x86_64
# What the compiler builds for decides, whatever the processor is called:
# x32 on an x86-64 compiler, and with clang targets that zo has no layer
# for, big-endian MIPS and Arm, and 32-bit RISC-V. These only compile,
# so that no C library of the target is needed.
compile_only=(-DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY)
if [[ $(uname -m) == x86_64 ]] && echo 'int main(void) { return 0; }' | "$cc" -mx32 -x c -c -o /dev/null - 2>/dev/null; then
  expect_refused "-mx32" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_FLAGS=-mx32 \
    -DCMAKE_CXX_FLAGS=-mx32 "${compile_only[@]}"
else
  echo "($cc cannot compile for -mx32: not tried)"
fi
if command -v clang >/dev/null && command -v clang++ >/dev/null; then
  for target in mips-linux-gnu riscv32-linux-gnu armeb-linux-gnueabi; do
    expect_refused "clang --target=$target" -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER_TARGET=$target -DCMAKE_CXX_COMPILER_TARGET=$target \
      "${compile_only[@]}"
  done
  # Named mipsel by its processor, but an instruction set that zo's MIPS
  # layer cannot be built for, and said so.
  expect_refused "clang --target=mipsel-linux-gnu -march=mips32r6" -DCMAKE_SYSTEM_NAME=Linux \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER_TARGET=mipsel-linux-gnu \
    -DCMAKE_CXX_COMPILER_TARGET=mipsel-linux-gnu -DCMAKE_C_FLAGS=-march=mips32r6 -DCMAKE_CXX_FLAGS=-march=mips32r6 \
    "${compile_only[@]}"
  grep -q 'MIPS release 6' <<<"$(tr -s ' \n' '  ' <<<"$output")" ||
    { echo "FAIL: mips32r6 was refused without saying why"; echo "$output"; status=1; }
else
  echo "(clang is not installed: the foreign targets are not tried)"
fi
rm -rf "$work"
((status == 0)) && echo "unsupported platforms stop at configure time"
exit $status
