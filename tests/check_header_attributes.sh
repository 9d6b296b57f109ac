#!/usr/bin/env bash
# What zo.h tells the compiler, in C and in C++: an ignored zo_strdup result
# draws -Wunused-result; zo_strcpy(b, b) draws -Wrestrict where the compiler
# has that warning (gcc); and, zo_strlen and zo_strcmp being pure, the same
# call twice in one expression compiles to one call at -O2.
# Usage: check_header_attributes.sh INCLUDE_DIR OBJDUMP WITH_WRESTRICT COMPILER:LANGUAGE...
set -uo pipefail
. "$(dirname "$0")/script_environment.sh"
include=$1 objdump=$2 with_wrestrict=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL $*"; status=1; }

for pair in "$@"; do
  compiler=${pair%:*} language=${pair##*:} status_before=$status
  cat >"$work/warnings.src" <<'SOURCE'
#include <zo.h>
void copy_onto_itself(char *b) { zo_strcpy(b, b); }
void lose_the_copy(const char *s) { zo_strdup(s); }
SOURCE
  warnings=$("$compiler" -x "$language" -Wall -I"$include" -c -o "$work/warnings.o" "$work/warnings.src" 2>&1)
  [[ $warnings == *-Wunused-result* ]] || fail "$language: an ignored zo_strdup result draws no -Wunused-result: [$warnings]"
  if [[ $with_wrestrict == ON && $warnings != *-Wrestrict* ]]; then
    fail "$language: zo_strcpy(b, b) draws no -Wrestrict: [$warnings]"
  fi

  cat >"$work/merged.src" <<'SOURCE'
#include <zo.h>
size_t twice_the_length(const char *s) { return zo_strlen(s) + zo_strlen(s); }
int twice_the_order(const char *a, const char *b) { return zo_strcmp(a, b) + zo_strcmp(a, b); }
SOURCE
  "$compiler" -x "$language" -O2 -I"$include" -c -o "$work/merged.o" "$work/merged.src" || fail "$language: no object"
  disassembly=$("$objdump" --disassemble --reloc "$work/merged.o")
  # One relocation names the routine at each call; on MIPS an R_MIPS_JALR
  # also marks the jump of a call whose address another one loads.
  for routine in zo_strlen zo_strcmp; do
    calls=$(grep "R_.*[[:space:]]$routine\b" <<<"$disassembly" | grep -vc 'R_MIPS_JALR')
    ((calls == 1)) || fail "$language: $routine twice in one expression makes $calls calls at -O2, expected 1"
  done
  ((status == status_before)) && echo "$language: -Wunused-result$([[ $with_wrestrict == ON ]] && echo ", -Wrestrict"), one call for two"
done
exit $status
