#!/usr/bin/env bash
# A cross build of the Debian packages for ARCH, as Debian makes one: the
# architecture added to dpkg, the build dependencies for it, then
# dpkg-buildpackage -a ARCH -Pcross,nocheck. Its libzo1 holds the target's
# code, and its libzo1 and libzo-dev install beside the native ones from
# NATIVE_DEBS_DIR in one dpkg database, which Multi-Arch: same allows only
# for packages whose shared files are the same on both architectures. The
# packages are removed again afterwards.
# Usage: check_debian_cross.sh SOURCE_DIR NATIVE_DEBS_DIR ARCH ELF_MACHINE
set -euo pipefail
source_dir=$(cd "$1" && pwd) native=$(cd "$2" && pwd) arch=$3 machine=$4
# shellcheck source=scratch.sh
. "$(dirname "$(readlink -f "$0")")/scratch.sh"

"$source_dir/tests/copy_project.sh" "$source_dir" "$work/zo"
if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
  dpkg --add-architecture "$arch"
  apt-get update
fi
echo "== the cross toolchain and the build dependencies for $arch"
# The target's C library as a package of that architecture, which
# dpkg-shlibdeps reads the dependencies on it from.
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "crossbuild-essential-$arch" \
  "libc6-dev:$arch"
(cd "$work/zo" && DEBIAN_FRONTEND=noninteractive apt-get build-dep -y --no-install-recommends \
  -a "$arch" -Pcross,nocheck ./)

echo "== dpkg-buildpackage -a $arch -Pcross,nocheck -b"
(cd "$work/zo" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" \
  dpkg-buildpackage -a "$arch" -Pcross,nocheck -b -us -uc) >"$work/build.log" 2>&1 || {
  tail -n 60 "$work/build.log"
  fail "the $arch build failed"
}
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
deb() { echo "$2/$1_${version}_$3.deb"; }
host=$(dpkg --print-architecture)

library=$work/unpacked
dpkg -x "$(deb libzo1 "$work" "$arch")" "$library"
found=$(readelf -h "$library"/usr/lib/*/libzo.so.1 | sed -n 's/^ *Machine: *//p')
[[ $found == "$machine" ]] || fail "the $arch libzo1 holds [$found] code, expected $machine"
echo "the $arch libzo1 holds $found code"
"$(dirname "$0")/check_package_modes.sh" "$work"/*.deb

echo "== libzo1 and libzo-dev for $host and $arch side by side"
installed+=("libzo-dev:$arch" "libzo1:$arch" "libzo-dev:$host" "libzo1:$host")
dpkg -i "$(deb libzo1 "$native" "$host")" "$(deb libzo-dev "$native" "$host")" \
  "$(deb libzo1 "$work" "$arch")" "$(deb libzo-dev "$work" "$arch")" || fail "the two architectures do not install side by side"
dpkg-query -W -f='${Package}:${Architecture} ${Version} ${db:Status-Abbrev}\n' libzo1 libzo-dev
echo "libzo1 and libzo-dev of both architectures are installed together"
