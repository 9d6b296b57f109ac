#!/usr/bin/env bash
# Run by CTest after its summary (CTEST_CUSTOM_POST_TEST): says why each
# test that skipped itself while it ran was skipped, which CTest's summary
# does not. Each such test wrote "NAME: REASON" or its reason alone into a
# file named after it in DIRECTORY, which CTest emptied before the tests.
# The tests skipped at configure time carry the reason in their names.
# Usage: skip_reasons.sh DIRECTORY
set -uo pipefail
export LC_ALL=C
directory=$1
[[ -d $directory ]] || exit 0
said=$(cd "$directory" && for file in *; do
  [[ -f $file ]] || continue
  reason=$(cat "$file")
  [[ $reason == "$file: "* ]] || reason="$file: $reason"
  echo "  $reason"
done)
[[ -z $said ]] || printf 'Skipped while they ran, and why:\n%s\n' "$said"
