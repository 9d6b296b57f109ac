#!/usr/bin/env bash
# The Debian packages, built as Debian builds them, from copies of the tree in
# scratch directories (dpkg-buildpackage writes beside the tree it builds):
# - a full build (source and binaries), with the suite in dh_auto_test;
#   lintian on its .changes shows no error and no warning;
# - the fields a dependant relies on: Multi-Arch, the symbols file at the
#   release that brought ZO_1, Depends without the builder's own libzo1;
# - every directory 0755, every file 0644 or 0755;
# - a second binary build from a copy at another path, under umask 077 and
#   another TZ, with the first build's libzo1 and libzo-dev installed on the
#   builder and without the suite (nocheck), which must give the same bytes;
# - autopkgtest on the first build's .changes.
# The packages installed for the check are removed again, and the first
# build's files are left in OUTPUT_DIR for the cross check.
# Usage: check_debian_packages.sh SOURCE_DIR OUTPUT_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd) output=$2
here=$(dirname "$(readlink -f "$0")")
# shellcheck source=scratch.sh
. "$here/scratch.sh"
jobs=$(nproc)

first=$work/first
build first "$first" -F
grep -E '^[0-9]+% tests passed' "$work/first.log" || fail "the suite did not run in dh_auto_test"
changes=("$first"/zo_*.changes)
debs=("$first"/*.deb)
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
deb() { echo "$first/$1_${version}_$(dpkg --print-architecture).deb"; }

echo "== lintian on ${changes[0]##*/}"
lintian --fail-on error,warning --tag-display-limit 0 "${changes[0]}" || fail "lintian reports errors or warnings"
echo "lintian: no error, no warning"

echo "== the fields"
for package in libzo1 libzo-dev zo-selftest libzo1-dbgsym zo-selftest-dbgsym; do
  [[ -f $(deb $package) ]] || fail "no $package package"
  dpkg-deb -f "$(deb $package)" Package Version Architecture Multi-Arch Depends Pre-Depends Section Source
  echo
done
for pair in libzo1:same libzo-dev:same zo-selftest:foreign libzo1-dbgsym:same; do
  multiarch=$(dpkg-deb -f "$(deb "${pair%%:*}")" Multi-Arch)
  [[ $multiarch == "${pair#*:}" ]] || fail "${pair%%:*} is Multi-Arch [$multiarch], expected ${pair#*:}"
done
[[ $(dpkg-deb -f "$(deb libzo-dev)" Depends) == "libzo1 (= $version)" ]] || fail "libzo-dev does not depend on libzo1 (= $version)"

# check_depends: what zo-selftest depends on comes from libzo1's symbols file
# in this build, never from a libzo1 installed on the builder.
check_depends() {
  local depends
  depends=$(dpkg-deb -f "$1" Depends)
  [[ $depends =~ ^libc6\ \(\>=\ [0-9.]+\),\ libzo1\ \(\>=\ 1\.1\.0\)$ ]] ||
    fail "${1##*/} depends on [$depends], expected libc6 and libzo1 (>= 1.1.0) alone"
}
check_depends "$(deb zo-selftest)"

mkdir "$work/control"
dpkg-deb --control "$(deb libzo1)" "$work/control"
cmp "$work/control/symbols" "$source_dir/debian/libzo1.symbols" || fail "libzo1's symbols file is not debian/libzo1.symbols"
grep -q '^ zo_strlen@ZO_1 1\.1\.0$' "$work/control/symbols" || fail "zo_strlen@ZO_1 does not date from 1.1.0"
[[ -f $work/control/triggers ]] || fail "libzo1 has no ldconfig trigger"
for script in postinst postrm preinst prerm; do
  [[ ! -e $work/control/$script ]] || fail "libzo1 has a $script script"
done

echo "== permissions"
"$here/check_package_modes.sh" "${debs[@]}"

echo "== installed on the builder: libzo1 and libzo-dev of the first build"
dpkg -i "$(deb libzo1)" "$(deb libzo-dev)" >/dev/null
installed+=(libzo-dev libzo1)

second=$work/another/path/for/the/second
# Without the suite, which the first build ran: what ships is the same.
(umask 077 && TZ=Pacific/Kiritimati DEB_BUILD_OPTIONS=nocheck build second "$second" -b)
check_depends "$second/zo-selftest_${version}_$(dpkg --print-architecture).deb"
"$here/check_package_modes.sh" "$second"/*.deb
echo "== the second build against the first"
for file in "${debs[@]}"; do
  cmp "$file" "$second/${file##*/}" || fail "${file##*/} differs between the two builds"
  sha256sum "$file" "$second/${file##*/}"
done
echo "both builds gave the same bytes"

dpkg --purge "${installed[@]}" >/dev/null
installed=()

echo "== autopkgtest"
installed+=(libzo-dev libzo1 zo-selftest)
autopkgtest "${changes[0]}" -- null || fail "autopkgtest failed"

mkdir -p "$output"
cp "${debs[@]}" "$output/"
echo "the Debian packages hold"
