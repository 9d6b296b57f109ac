#!/usr/bin/env bash
# Runs the self-test in the working directory, which in_fresh_directory.sh
# gives it, with its standard output on a regular file, or on a
# pseudo-terminal through the suite's runner, and compares what it wrote
# with the fixture, byte for byte; the run must exit with 0. The paths are
# absolute. Under an emulator (its command as one argument, split on blanks),
# the runner and the self-test are both started through it: qemu-user does
# not follow the runner's exec of a target program, but does follow one of
# a host script.
# Usage: in_fresh_directory.sh compare_report.sh file EXPECTED SELFTEST [EMULATOR]
#        in_fresh_directory.sh compare_report.sh terminal EXPECTED SELFTEST RUNNER [EMULATOR]
set -uo pipefail
. "$(dirname "$0")/script_environment.sh"
mode=$1 expected=$2 selftest=$3
runner= emulator=
case $mode in
  file) emulator=${4-} ;;
  terminal) runner=$4 emulator=${5-} ;;
  *) echo "usage: $0 file|terminal EXPECTED SELFTEST [RUNNER] [EMULATOR]" >&2; exit 2 ;;
esac
read -ra emulator_words <<<"$emulator"
if [[ $mode == file ]]; then
  bounded 60 ${emulator_words[@]+"${emulator_words[@]}"} "$selftest" >report.txt
else
  program=$selftest
  if ((${#emulator_words[@]})); then
    printf '#!/bin/sh\nexec %s "%s"\n' "$emulator" "$selftest" >selftest.sh
    chmod +x selftest.sh
    program=$PWD/selftest.sh
  fi
  ${emulator_words[@]+"${emulator_words[@]}"} "$runner" report.txt "$program"
fi
status=$?
((status == 0)) || { echo "FAIL: $selftest exited with $status"; exit 1; }
if ! cmp -s report.txt "$expected"; then
  echo "FAIL: the report on a $mode differs from $expected:"
  cat -v report.txt
  exit 1
fi
echo "the report on a $mode is the fixture's, byte for byte"
