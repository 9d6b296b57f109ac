#!/usr/bin/env bash
# Configured where GoogleTest cannot be found, zo says in one plain sentence
# what is skipped and which package brings it, and with
# ZO_REQUIRE_TEST_TOOLS stops on the same words.
# Usage: check_missing_googletest.sh SOURCE_DIR WORK_DIR C_COMPILER CXX_COMPILER
set -uo pipefail
. "$(dirname "$0")/script_environment.sh"
source_dir=$1 work=$2 cc=$3 cxx=$4
status=0
# configure REQUIRE EXPECTED_STATUS TEXT: configure without GoogleTest; the
# joined output must hold TEXT.
configure() {
  local require=$1 expected=$2 text=$3 output configured
  rm -rf "$work"
  output=$(cmake -S "$source_dir" -B "$work" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DZO_REQUIRE_TEST_TOOLS="$require" 2>&1)
  configured=$?
  # CMake wraps a long message, so its words are joined again first.
  local outcome=passes
  ((configured == 0)) || outcome=fails
  if [[ $outcome != "$expected" ]]; then
    echo "$output"
    echo "FAIL: with ZO_REQUIRE_TEST_TOOLS=$require, the configure should have $expected"
    status=1
  elif [[ $(tr -s ' \n' '  ' <<<"$output") != *"$text"* ]]; then
    echo "$output"
    echo "FAIL: with ZO_REQUIRE_TEST_TOOLS=$require, the configure did not say: $text"
    status=1
  else
    echo "ZO_REQUIRE_TEST_TOOLS=$require: $text"
  fi
}
configure OFF passes "GoogleTest was not found, so the routine, wrapper and report tests are skipped: apt-get install libgtest-dev"
configure ON fails "GoogleTest was not found, and the test suite needs it for the routine, wrapper and report tests: apt-get install libgtest-dev"
rm -rf "$work"
exit $status
