#!/usr/bin/env bash
# zo built with one of clang's sanitizers, as a user builds it
# (-fsanitize=... in CMAKE_C_FLAGS and CMAKE_CXX_FLAGS), and small C
# programs built with the same sanitizer against its libzo.a: the sanitizer
# sees zo_read and zo_write as it sees read and write.
# Usage: check_sanitizer.sh address|memory|thread SOURCE_DIR WORK_DIR CLANG CLANGXX ZO_ASSEMBLY
set -uo pipefail
sanitizer=$1 source_dir=$2 work=$3 clang=$4 clangxx=$5 assembly=$6
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work"
mkdir -p "$work"

build=$work/zo
cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_C_COMPILER="$clang" -DCMAKE_CXX_COMPILER="$clangxx" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZO_ASSEMBLY="$assembly" -DZO_BUILD_TESTS=OFF -DZO_BUILD_SELFTEST=OFF \
  -DZO_INSTALL=OFF "-DCMAKE_C_FLAGS=-fsanitize=$sanitizer" "-DCMAKE_CXX_FLAGS=-fsanitize=$sanitizer" \
  >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "zo does not configure with -fsanitize=$sanitizer"; }
cmake --build "$build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "zo does not build"; }

# expect PROGRAM clean|report TEXT...: the program, run, reports nothing and
# exits 0, or reports and exits non-zero; its output holds every TEXT.
status=0
expect() {
  local program=$1 outcome=$2 output code text
  shift 2
  "$clang" -g -fsanitize="$sanitizer" -I"$source_dir/include" -o "$work/$program" "$here/$program.c" \
    "$build/libzo.a" -lpthread || fail "$program does not build"
  output=$("$work/$program" 2>&1)
  code=$?
  if [[ $outcome == clean ]] && ((code != 0)); then
    echo "$output"
    echo "FAIL $program: exit status $code, expected 0 and no report"
    status=1
    return
  elif [[ $outcome == report ]] && ((code == 0)); then
    echo "$output"
    echo "FAIL $program: exit status 0, expected a report"
    status=1
    return
  fi
  for text in "$@"; do
    if [[ $output != *"$text"* ]]; then
      echo "$output"
      echo "FAIL $program: the output has no \"$text\""
      status=1
      return
    fi
  done
  echo "$program: $outcome, as expected"
}

case $sanitizer in
  address)
    expect asan_read_overflow report "null buffer: EFAULT" "AddressSanitizer: heap-buffer-overflow" \
      "WRITE of size 64" " in zo_read "
    expect asan_write_overflow report "null buffer: EFAULT" "AddressSanitizer: heap-buffer-overflow" \
      "READ of size 64" " in zo_write "
    ;;
  memory)
    expect msan_read_initialises clean "no report"
    expect msan_write_uninitialised report "MemorySanitizer: use-of-uninitialized-value" " in zo_write "
    ;;
  thread)
    expect tsan_pipe_handover clean "no report"
    expect tsan_real_race report "ThreadSanitizer: data race"
    ;;
  *) fail "no programs for -fsanitize=$sanitizer" ;;
esac
exit $status
