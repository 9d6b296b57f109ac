#!/usr/bin/env bash
# zo.h compiles warning-free in every C mode from C89 to C2x and every C++
# mode from C++98 to C++20, and leaves no helper macro behind: only its guard
# and the version macros remain defined.
# Usage: check_header.sh INCLUDE_DIR C_COMPILER CXX_COMPILER
set -uo pipefail
. "$(dirname "$0")/script_environment.sh"
include=$1 cc=$2 cxx=$3
status=0
check() {
  local compiler=$1 language=$2 standard=$3 leaked
  if ! echo '#include <zo.h>
int zo_header_compiles;' | "$compiler" -x "$language" -std="$standard" -Wall -Wextra -pedantic -Werror \
    -I"$include" -fsyntax-only - ; then
    echo "FAIL: zo.h in $standard"
    status=1
    return
  fi
  leaked=$(echo '#include <zo.h>' | "$compiler" -x "$language" -std="$standard" -I"$include" -dM -E - |
    awk '$2 ~ /^ZO_/ { print $2 }' | grep -vxE 'ZO_H|ZO_VERSION(_MAJOR|_MINOR|_PATCH)?' | tr '\n' ' ')
  if [[ -n $leaked ]]; then
    echo "FAIL: zo.h in $standard leaves [$leaked] defined"
    status=1
  fi
}
for standard in c89 c99 c11 c17 c2x; do check "$cc" c "$standard"; done
for standard in c++98 c++03 c++11 c++14 c++17 c++20; do check "$cxx" c++ "$standard"; done
((status == 0)) && echo "zo.h compiles in every language mode and leaks no macro"
exit $status
