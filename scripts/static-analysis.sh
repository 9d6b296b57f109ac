#!/usr/bin/env bash
# clang-tidy (rules in .clang-tidy), cppcheck and clang-format over the
# library and the self-test; exits non-zero on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."

sources=(srcs/*.cpp test.cpp)
status=0

echo "clang-tidy"
# Its count of suppressed warnings from system headers is noise.
clang-tidy --quiet "${sources[@]}" -- -std=c++20 -Wall -Wextra -Iinclude -fno-builtin \
  2> >(grep -v "warnings generated" >&2) || status=1

echo "cppcheck"
cppcheck --enable=warning,style,performance,portability --std=c++20 --inline-suppr \
  --error-exitcode=1 --quiet -I include -I srcs "${sources[@]}" || status=1

echo "clang-format"
clang-format --dry-run --Werror include/*.h srcs/*.cpp srcs/*.h test.cpp tests/*.cpp tests/*.h \
  tests/faults/*.cpp tests/install/consumer/*/consumer.c* fuzz/*.cpp fuzz/*.h bench/*.cpp bench/*.h || status=1

exit $status
