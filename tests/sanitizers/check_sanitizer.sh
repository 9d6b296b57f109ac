#!/usr/bin/env bash
# zo built with one of clang's sanitizers, as a user builds it
# (-fsanitize=... in CMAKE_C_FLAGS and CMAKE_CXX_FLAGS), and small C
# programs built with the same sanitizer against its libzo.a: the sanitizer
# sees zo_read and zo_write as it sees read and write.
# - build: zo with the sanitizer, in WORK_DIR/zo, for the two checks below;
# - wrappers: programs that must report or stay clean, with the report's
#   words;
# - differential: every case of differential.c for this sanitizer, built
#   once with the C library's write and read and once with zo's, must end
#   the same way in both (the same report, or none, and the same answer),
#   and the C library's must end as the table below says.
# Usage: check_sanitizer.sh build|wrappers|differential address|memory|thread SOURCE_DIR WORK_DIR CLANG CLANGXX ZO_ASSEMBLY
set -uo pipefail
. "$(dirname "$0")/../script_environment.sh"
mode=$1
shift
sanitizer=$1 source_dir=$2 work=$3 clang=$4 clangxx=$5 assembly=$6
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*"; exit 1; }
build=$work/zo

if [[ $mode == build ]]; then
  rm -rf "$build"
  mkdir -p "$build"
  cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_C_COMPILER="$clang" -DCMAKE_CXX_COMPILER="$clangxx" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZO_ASSEMBLY="$assembly" -DZO_BUILD_TESTS=OFF -DZO_BUILD_SELFTEST=OFF \
    -DZO_INSTALL=OFF "-DCMAKE_C_FLAGS=-fsanitize=$sanitizer" "-DCMAKE_CXX_FLAGS=-fsanitize=$sanitizer" \
    >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "zo does not configure with -fsanitize=$sanitizer"; }
  cmake --build "$build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "zo does not build"; }
  echo "zo built with -fsanitize=$sanitizer in $build"
  exit 0
fi
[[ -f $build/libzo.a ]] || fail "no zo built with -fsanitize=$sanitizer in $build: run the build mode first"
# libfaketime, preloaded into every program started here, takes the clock
# calls that the sanitizers' runtimes make while they start, and those
# runtimes then wait on a lock for ever. What this shell's own child has
# loaded tells, whatever the variables say.
if grep -q 'libfaketime' /proc/self/maps; then
  skip "libfaketime is preloaded (LD_PRELOAD=${LD_PRELOAD-}), and the sanitizers' runtimes deadlock under it"
fi
work=$work/$mode
rm -rf "$work"
mkdir -p "$work"
# The reports name functions through the symbolizer of the compiler's own
# LLVM: another version's, first on the PATH, may not speak to this runtime.
symbolizer=$(dirname "$(readlink -f "$(command -v "$clang")")")/llvm-symbolizer
if [[ -x $symbolizer ]]; then
  export ASAN_SYMBOLIZER_PATH=$symbolizer MSAN_SYMBOLIZER_PATH=$symbolizer
  export TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS:}external_symbolizer_path=$symbolizer"
fi

# Each program moves a few bytes: one still running after this long is
# blocked.
program_seconds=10

# expect PROGRAM clean|report TEXT...: the program, run, reports nothing and
# exits 0, or reports and exits non-zero; its output holds every TEXT.
status=0
expect() {
  local program=$1 outcome=$2 output code text
  shift 2
  "$clang" -g -fsanitize="$sanitizer" -I"$source_dir/include" -o "$work/$program" "$here/$program.c" \
    "$build/libzo.a" -lpthread || fail "$program does not build"
  output=$(bounded "$program_seconds" "$work/$program" 2>&1)
  code=$?
  if ((code == 124)); then
    echo "$output"
    echo "FAIL $program: still running after $program_seconds seconds"
    status=1
    return
  elif [[ $outcome == clean ]] && ((code != 0)); then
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

# outcome PROGRAM CASE: how the case ended: the sanitizer's report (or
# none; a failed check of the runtime's own is "CHECK-failed"; a case
# still running at its deadline, blocked, is "still-running"), then the
# call's answer as the case printed it (or -, when the report or the
# deadline stopped it first).
outcome() {
  local output report answer
  output=$(cd "$work" && bounded "$program_seconds" "$1" "$2" 2>&1)
  if (($? == 124)); then
    printf 'still-running -'
    return
  fi
  report=$(grep -oE '(AddressSanitizer|MemorySanitizer|ThreadSanitizer): [[:lower:]-]+( race)?' <<<"$output" | head -n 1)
  [[ -n $report ]] || report=$(grep -o 'CHECK failed' <<<"$output" | head -n 1)
  report=${report#*: }
  report=${report// /-}
  answer=$(grep -oE '^result=-?[0-9]+ errno=[^ ]+$' <<<"$output" | head -n 1)
  printf '%s %s' "${report:-none}" "${answer:--}"
}

if [[ $mode == differential ]]; then
  # The cases of each sanitizer, and how each ends with the C library.
  case $sanitizer in
    address) cases="write_bad_descriptor_short_buffer:none write_huge_count:none
      write_short_buffer:heap-buffer-overflow read_bad_descriptor_short_buffer:none read_huge_count:none
      read_short_buffer:heap-buffer-overflow read_shorter_than_asked:none" ;;
    memory) cases="write_bad_descriptor_uninitialised:none write_huge_count:none
      write_uninitialised:use-of-uninitialized-value read_huge_count:none read_initialises:none
      read_shorter_than_asked:none" ;;
    thread) cases="handover_pipe:none handover_fifo:none handover_socketpair:none handover_regular_file:none
      race_control:data-race" ;;
    *) fail "no cases for -fsanitize=$sanitizer" ;;
  esac
  for calls in libc zo; do
    defines=() libraries=()
    [[ $calls == zo ]] && defines=(-DZO_CALLS -I"$source_dir/include") libraries=("$build/libzo.a")
    "$clang" -g -fsanitize="$sanitizer" "${defines[@]}" -o "$work/differential_$calls" "$here/differential.c" \
      "${libraries[@]}" -lpthread || fail "differential.c does not build against $calls"
  done
  status=0
  printf '%-36s | %-52s | %s\n' "-fsanitize=$sanitizer" "C library" "zo"
  while read -r entry; do
    [[ -n $entry ]] || continue
    name=${entry%%:*} expected=${entry#*:}
    libc=$(outcome "$work/differential_libc" "$name")
    zo=$(outcome "$work/differential_zo" "$name")
    verdict=
    [[ $libc == "$expected "* ]] || verdict+=" (FAIL: the C library was expected to give $expected)"
    [[ $zo == "$libc" ]] || verdict+=" (FAIL: zo differs)"
    printf '%-36s | %-52s | %s%s\n' "$name" "$libc" "$zo" "$verdict"
    [[ -z $verdict ]] || status=1
  done < <(tr -s ' \n' '\n' <<<"$cases")
  exit $status
fi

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
