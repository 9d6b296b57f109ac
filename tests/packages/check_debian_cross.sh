# A cross build of the Debian packages for each ARCH, as Debian makes one:
# the architecture added to dpkg, the build dependencies for it, then
# dpkg-buildpackage -a ARCH -Pcross,nocheck. Each libzo1 holds its target's
# code, and every libzo1 and libzo-dev install beside the native ones from
# NATIVE_DEBS_DIR in one dpkg database, which Multi-Arch: same allows only
# for packages whose shared files are the same on every architecture. The
# packages are removed again afterwards.
# Usage: check_debian_cross.sh SOURCE_DIR NATIVE_DEBS_DIR ARCH:ELF_MACHINE...
set -euo pipefail
source_dir=$(cd "$1" && pwd) native=$(cd "$2" && pwd)
shift 2
# shellcheck source=scratch.sh
. "$(dirname "$(readlink -f "$0")")/scratch.sh"

version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
deb() { echo "$2/$1_${version}_$3.deb"; }
host=$(dpkg --print-architecture)
side_by_side=("$(deb libzo1 "$native" "$host")" "$(deb libzo-dev "$native" "$host")")
installed+=("libzo-dev:$host" "libzo1:$host")
arches=()

for target in "$@"; do
  arch=${target%%:*} machine=${target#*:}
  built=$work/$arch
  "$source_dir/tests/copy_project.sh" "$source_dir" "$built/zo"
  if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    dpkg --add-architecture "$arch"
    apt-get update
  fi
  echo "== the cross toolchain and the build dependencies for $arch"
  # The target's C library as a package of that architecture, which
  # dpkg-shlibdeps reads the dependencies on it from. Multi-Arch: same
  # needs it at the host's own version, which an archive that lags behind
  # for that architecture (no security updates for it) cannot give: then
  # the architecture is left out, and said so.
  if ! apt-get install --simulate --no-install-recommends "libc6-dev:$arch" >/dev/null 2>&1; then
    echo "SKIPPED $arch: libc6:$arch cannot be installed beside this machine's libc6" \
      "$(dpkg-query -W -f='${Version}' "libc6:$(dpkg --print-architecture)"): the archive offers" \
      "$(apt-cache policy "libc6:$arch" | sed -n 's/^ *Candidate: //p') for $arch"
    continue
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "crossbuild-essential-$arch" \
    "libc6-dev:$arch"
  (cd "$built/zo" && DEBIAN_FRONTEND=noninteractive apt-get build-dep -y --no-install-recommends \
    -a "$arch" -Pcross,nocheck ./)

  echo "== dpkg-buildpackage -a $arch -Pcross,nocheck -b"
  (cd "$built/zo" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" \
    dpkg-buildpackage -a "$arch" -Pcross,nocheck -b -us -uc) >"$built/build.log" 2>&1 || {
    tail -n 60 "$built/build.log"
    fail "the $arch build failed"
  }
  library=$built/unpacked
  dpkg -x "$(deb libzo1 "$built" "$arch")" "$library"
  found=$(readelf -h "$library"/usr/lib/*/libzo.so.1 | sed -n 's/^ *Machine: *//p')
  [[ $found == "$machine" ]] || fail "the $arch libzo1 holds [$found] code, expected $machine"
  echo "the $arch libzo1 holds $found code"
  "$(dirname "$0")/check_package_modes.sh" "$built"/*.deb
  side_by_side+=("$(deb libzo1 "$built" "$arch")" "$(deb libzo-dev "$built" "$arch")")
  installed+=("libzo-dev:$arch" "libzo1:$arch")
  arches+=("$arch")
done
((${#arches[@]})) || fail "no architecture could be built across"


echo "== libzo1 and libzo-dev for $host and ${arches[*]} side by side"
dpkg -i "${side_by_side[@]}" || fail "the architectures do not install side by side"
dpkg-query -W -f='${Package}:${Architecture} ${Version} ${db:Status-Abbrev} Architecture: ${Architecture}, Multi-Arch: ${Multi-Arch}\n' \
  libzo1 libzo-dev
echo "libzo1 and libzo-dev of $host and ${arches[*]} are installed together"
