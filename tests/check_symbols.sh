#!/usr/bin/env bash
# What zo's objects reference outside themselves: the string routines nothing
# but what zo_strdup needs, the wrappers nothing but errno's location, and each
# wrapper its own syscall instruction.
# Usage: check_symbols.sh OBJECT...
set -u
status=0

expect_undefined() {
  local object=$1 expected=$2 actual
  actual=$(nm --undefined-only --format=just-symbols "$object" | sort | tr '\n' ' ')
  if [[ "$actual" != "$expected" ]]; then
    echo "FAIL $(basename "$object"): references [${actual}], expected [${expected}]"
    status=1
  fi
}

expect_syscall() {
  local object=$1
  if ! objdump --disassemble "$object" | grep -qE $'\tsyscall'; then
    echo "FAIL $(basename "$object"): no syscall instruction"
    status=1
  fi
}

seen=0
for object in "$@"; do
  case $(basename "$object") in
    zo_strlen.cpp.o | zo_strcpy.cpp.o | zo_strcmp.cpp.o) expect_undefined "$object" "" ;;
    zo_strdup.cpp.o) expect_undefined "$object" "__errno_location malloc zo_strlen_internal " ;;
    zo_write.cpp.o | zo_read.cpp.o)
      expect_undefined "$object" "__errno_location "
      expect_syscall "$object"
      ;;
    *) continue ;;
  esac
  seen=$((seen + 1))
done

if ((seen != 6)); then
  echo "FAIL: checked $seen of the 6 objects"
  status=1
fi
((status == 0)) && echo "all 6 objects reference only what they may"
exit $status
