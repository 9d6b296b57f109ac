#!/usr/bin/env bash
# The packages of a cross build hold the target's code: each package names
# the target's architecture, and libzo.so.1 and every member of libzo.a, in
# the Debian packages and in the RPMs, are that processor's ELF. With a
# FLAG that the build had in CMAKE_CXX_FLAGS, with -frecord-gcc-switches,
# libzo.so.1 and every compiled member of libzo.a record it: the flags
# reach the static kind too.
# Usage: check_cross_packages.sh PACKAGE_BUILD_DIR PROCESSOR [FLAG]
set -euo pipefail
packages=$(cd "$1" && pwd) processor=$2 flag=${3:-}
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
case $processor in
  aarch64) debian=arm64 machine=AArch64 ;;
  riscv64) debian=riscv64 machine=RISC-V ;;
  x86_64) debian=amd64 machine="Advanced Micro Devices X86-64" ;;
  *) fail "no Debian name known for $processor" ;;
esac

# machines FILE: the distinct ELF machines of FILE, an object or an archive.
machines() {
  local headers
  headers=$(readelf --file-header "$1")
  sed -n 's/^ *Machine: *//p' <<<"$headers" | sort -u
}
expect_machine() {
  local file=$1 found
  [[ -e $file ]] || fail "no $file"
  found=$(machines "$file")
  [[ $found == "$machine" ]] || fail "$(basename "$file") is [$found], expected [$machine]"
}

for deb in "$packages"/*.deb "$packages"/*.ddeb; do
  architecture=$(dpkg-deb -f "$deb" Architecture)
  [[ $architecture == "$debian" ]] || fail "$(basename "$deb") is for [$architecture], expected [$debian]"
  dpkg -x "$deb" "$work/deb"
done
expect_machine "$work/deb/usr/lib/$processor-linux-gnu/libzo.so.1"
expect_machine "$work/deb/usr/lib/$processor-linux-gnu/libzo.a"
expect_machine "$work/deb/usr/bin/zo_selftest"
if [[ -n $flag ]]; then
  members=$(mktemp -d "$work/members.XXXX")
  (cd "$members" && ar x "$work/deb/usr/lib/$processor-linux-gnu/libzo.a")
  for member in "$members"/*.cpp.o; do
    recorded=$(readelf --string-dump=.GCC.command.line "$member" 2>/dev/null)
    [[ $recorded == *"$flag"* ]] || fail "$(basename "$member") in libzo.a was not compiled with $flag"
  done
  shared_recorded=$(readelf --string-dump=.GCC.command.line "$work/deb/usr/lib/$processor-linux-gnu/libzo.so.1" 2>/dev/null)
  [[ $shared_recorded == *"$flag"* ]] || fail "libzo.so.1 was not compiled with $flag"
  echo "both libraries were compiled with $flag"
fi
[[ $(dpkg-deb -f "$packages"/libzo1_*.deb Multi-Arch) == same ]] || fail "libzo1 is not Multi-Arch: same"
echo "the Debian packages are $debian, with $machine code"

rpms=("$packages"/*.rpm)
if [[ -e ${rpms[0]} ]]; then
  mkdir "$work/rpm"
  for rpm in "${rpms[@]}"; do
    architecture=$(rpm -qp --queryformat '%{ARCH}' "$rpm")
    [[ $architecture == "$processor" ]] || fail "$(basename "$rpm") is for [$architecture], expected [$processor]"
    (cd "$work/rpm" && rpm2cpio "$rpm" | cpio -idm --quiet)
  done
  expect_machine "$work/rpm/usr/lib64/libzo.so.1"
  expect_machine "$work/rpm/usr/lib64/libzo.a"
  echo "the RPMs are $processor, with $machine code"
fi
