#!/usr/bin/env bash
# The ABI that a libzo.so.1 presents, read from its debug information, is
# the released one: abidiff finds no change against the abidw baseline,
# additions included, since every addition goes with a new baseline.
# Usage: check_abi_types.sh ABIDIFF BASELINE LIBRARY
set -uo pipefail
abidiff=$1 baseline=$2 library=$3
report=$("$abidiff" --no-show-locs "$baseline" "$library")
status=$?
# abidiff's status is a bit mask: 1 an error, 2 a usage error, 4 a change, 8
# an incompatible change.
if ((status != 0)); then
  echo "$report"
  echo "FAIL: abidiff reports status $status comparing $library with $baseline"
  exit 1
fi
echo "$library has the ABI of $baseline"
