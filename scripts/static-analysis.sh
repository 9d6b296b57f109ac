#!/usr/bin/env bash
# clang-tidy (rules in .clang-tidy), cppcheck and clang-format over the
# library and the self-test; exits non-zero on any finding. The compiler
# flags come from the compile_commands.json of a clang configuration in
# build/analysis, so that the analysers see each source as the build does.
# That configuration builds every routine from its portable source, so that
# the database holds each one under srcs/, including those that a default
# build takes from the assembly.
set -euo pipefail
cd "$(dirname "$0")/.."

analysis=build/analysis
cmake -S . -B "$analysis" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DZO_BUILD_TESTS=OFF -DZO_INSTALL=OFF -DZO_ASSEMBLY=OFF >/dev/null
database=$analysis/compile_commands.json

sources=(srcs/*.cpp test.cpp)
for source in srcs/*.cpp; do
  grep -qF "/$source\"" "$database" || { echo "$source is not in $database"; exit 1; }
done
status=0

echo "clang-tidy"
# Its count of suppressed warnings from system headers is noise.
clang-tidy --quiet -p "$analysis" "${sources[@]}" 2> >(grep -v "warnings generated" >&2) || status=1

echo "cppcheck"
file_filters=()
for source in "${sources[@]}"; do file_filters+=("--file-filter=$source"); done
cppcheck --project="$database" "${file_filters[@]}" --enable=warning,style,performance,portability \
  --inline-suppr --error-exitcode=1 --quiet -I srcs || status=1

echo "clang-format"
clang-format --dry-run --Werror include/*.h srcs/*.cpp srcs/*.h srcs/syscall/*.h test.cpp tests/*.cpp tests/*.h \
  tests/*.c tests/sanitizers/*.c tests/sanitizers/*.h tests/faults/*.cpp tests/install/*/*.c* tests/install/consumer/*/consumer.c* tests/embed/parent/*.c \
  fuzz/*.cpp fuzz/*.h bench/*.cpp bench/*.h || status=1

exit $status
