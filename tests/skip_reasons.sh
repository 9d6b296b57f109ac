#!/usr/bin/env bash
# Run by CTest after the tests (CTEST_CUSTOM_POST_TEST): says why each test
# that skipped itself while it ran was skipped, which CTest's own summary
# does not. GoogleTest gives the reason between its "Skipped" line and
# "[  SKIPPED ]"; a script says "skipped: REASON". The tests skipped at
# configure time carry the reason in their names already.
# Usage: skip_reasons.sh .../Testing/Temporary/LastTest.log
set -uo pipefail
export LC_ALL=C
log=$1
[[ -f $log ]] || exit 0
said=$(awk '
  /^[0-9]+\/[0-9]+ Test: / { test = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", test); next }
  $0 == "Output:" { in_output = 1; in_reason = 0; reason = ""; next }
  $0 == "<end of output>" { in_output = 0; in_reason = 0; next }
  !in_output { next }
  / Skipped$/ && /:[0-9]+: Skipped$/ { in_reason = 1; reason = ""; next }
  /^\[  SKIPPED \] / { if (in_reason) print "  " test ": " reason; in_reason = 0; next }
  in_reason { reason = reason (reason == "" ? "" : " ") $0; next }
  /^skipped: / { sub(/^skipped: /, ""); if (index(test, "(" $0 ")") == 0) print "  " test ": " $0 }' "$log")
[[ -z $said ]] || printf 'Skipped while they ran, and why:\n%s\n' "$said"
