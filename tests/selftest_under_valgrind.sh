#!/usr/bin/env bash
# zo_selftest under valgrind's memcheck, in a fresh working directory of its
# own: any error, or any leak, fails it.
# valgrind decides by the mode bits alone whether this user may run a
# program, root included: a program built under umask 077 by another user
# is refused with "Permission denied". That case is skipped (77), with the
# reason.
# Usage: selftest_under_valgrind.sh VALGRIND SUPPRESSIONS PROGRAM
set -uo pipefail
. "$(dirname "$0")/script_environment.sh"
valgrind=$1 suppressions=$2 program=$(realpath "$3")
read -r owner mode < <(stat -c '%u %a' "$program")
if ((owner != EUID && (8#$mode & 8#011) == 0)); then
  skip "valgrind runs no program that only its owner may execute: $program is $mode, of uid $owner"
fi
exec "$(dirname "$0")/in_fresh_directory.sh" "$valgrind" --error-exitcode=99 --leak-check=full \
  --show-leak-kinds=all --errors-for-leak-kinds=all --suppressions="$suppressions" "$program"
