#!/usr/bin/env bash
# The Debian packages built as Ubuntu's builders build them: debian/rules'
# hardening=+all, with link-time optimisation added by the builder
# (optimize=+lto: -flto=auto -ffat-lto-objects), the suite on. Then:
# - hardening-check finds PIE, the stack protector, fortified calls, RELRO
#   and immediate binding in zo_selftest, and RELRO and immediate binding
#   in libzo.so.1. The library's routines keep no array on their stack and
#   call no fortifiable function, so neither check has anything to find
#   there; that -fstack-protector-strong and _FORTIFY_SOURCE reached their
#   compiles is blhc's to see, in the same log;
# - libzo.a and libzo.so.1 hold machine code, the system-call instruction
#   included, and no LTO sections.
# Usage: check_debian_hardening.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
here=$(dirname "$(readlink -f "$0")")
# shellcheck source=scratch.sh
. "$here/scratch.sh"

jobs=$(nproc)
DEB_BUILD_MAINT_OPTIONS=optimize=+lto build build "$work" -b
grep -E '^[0-9]+% tests passed' "$work/build.log" || fail "the suite did not run in dh_auto_test"
grep -q -- '-flto=auto -ffat-lto-objects' "$work/build.log" || fail "the build did not get -flto=auto -ffat-lto-objects"
blhc --bindnow "$work/build.log" || fail "blhc found compiles or links without the hardening flags"

for package in "$work"/zo-selftest_*.deb "$work"/libzo1_*.deb "$work"/libzo-dev_*.deb; do
  dpkg-deb -x "$package" "$work/root"
done
selftest=$work/root/usr/bin/zo_selftest
library=$(find "$work/root" -name 'libzo.so.1.*' -type f)
archive=$(find "$work/root" -name libzo.a)
[[ -n $library && -n $archive ]] || fail "the packages hold no libzo.so.1 or libzo.a"

# hardening-check OPTION... PROGRAM: every check it makes passes, but those
# that OPTION turns off. Control-flow protection is not among the checks:
# Debian 12's flags do not ask for it (zo's routines carry it themselves).
hardened() {
  local report
  if ! report=$(hardening-check --nocfprotection "$@"); then
    echo "$report"
    fail "hardening-check: $*"
  fi
  echo "$report"
}
hardened "$selftest"
hardened --nostackprotector --nofortify "$library"

for object in "$archive" "$library"; do
  if LC_ALL=C readelf -S -W "$object" | grep -q '\.gnu\.lto_'; then
    fail "$object holds LTO sections"
  fi
  objdump -d "$object" | grep -Eq '[[:space:]]syscall[[:space:]]*$' ||
    fail "$object holds no syscall instruction as machine code"
done
echo "the hardened LTO packages are hardened, and their libraries are machine code"
