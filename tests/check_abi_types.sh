#!/usr/bin/env bash
# The ABI that each libzo.so.1 presents, read from its debug information, is
# the released one: abidiff finds no change against the abidw baseline,
# additions included, since every addition goes with a new baseline.
# Usage: check_abi_types.sh ABIDIFF BASELINE LIBRARY...
set -uo pipefail
. "$(dirname "$0")/script_environment.sh"
abidiff=$1 baseline=$2
shift 2
status=0
for library in "$@"; do
  report=$("$abidiff" --no-show-locs "$baseline" "$library")
  result=$?
  # abidiff's status is a bit mask: 1 an error, 2 a usage error, 4 a change,
  # 8 an incompatible change.
  if ((result != 0)); then
    echo "$report"
    echo "FAIL: abidiff reports status $result comparing $library with $baseline"
    status=1
  else
    echo "$library has the ABI of $baseline"
  fi
done
exit $status
