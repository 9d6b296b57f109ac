#!/usr/bin/env bash
# What the package preset made: lintian finds no error in any package, and
# the packages, unpacked with dpkg -x, serve the C and C++ consumers through
# find_package and pkg-config, static and shared, and run the self-test.
# Usage: check_packages.sh PACKAGE_BUILD_DIR SOURCE_DIR
set -euo pipefail
packages=$1 source_dir=$2
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

debs=("$packages"/*.deb)
names=$(for deb in "${debs[@]}"; do dpkg-deb -f "$deb" Package; done | sort | tr '\n' ' ')
[[ $names == "libzo-dev libzo1 zo-selftest " ]] || fail "packages [$names]"

echo "== lintian"
lintian --tag-display-limit 0 "${debs[@]}" 2>&1 | tee "$work/lintian.txt"
! grep -q '^E:' "$work/lintian.txt" || fail "lintian reports errors"

root=$work/root
for deb in "${debs[@]}"; do
  dpkg -x "$deb" "$root"
  package=$(dpkg-deb -f "$deb" Package)
  [[ -e $root/usr/share/doc/$package/copyright && -e $root/usr/share/doc/$package/changelog.gz ]] ||
    fail "$package has no copyright or changelog"
done
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
libdir=$root/usr/lib/$multiarch
[[ -e $libdir/libzo.so.1 && -e $libdir/libzo.a ]] || fail "the libraries are not in /usr/lib/$multiarch"
[[ $(dpkg-deb -f "$packages"/libzo-dev_*.deb Depends) == *"libzo1 (= "* ]] || fail "libzo-dev does not depend on libzo1"
if command -v dpkg-shlibdeps >/dev/null; then
  [[ $(dpkg-deb -f "$packages"/libzo1_*.deb Depends) == *libc6* ]] || fail "libzo1 does not depend on libc6"
fi
export LD_LIBRARY_PATH=$libdir

consumer=$source_dir/tests/install/consumer
echo "== the consumers through find_package"
for kind in static shared; do
  for language in c cpp; do
    build=$work/cmake_${language}_$kind
    cmake -S "$consumer/$language" -B "$build" -G Ninja -DCMAKE_PREFIX_PATH="$root/usr" -DZO_COMPONENTS=$kind \
      >/dev/null
    cmake --build "$build" >/dev/null
    "$build/consumer_$language"
  done
done

echo "== the consumers through pkg-config"
export PKG_CONFIG_PATH=$libdir/pkgconfig
for module in zo zo-static; do
  # shellcheck disable=SC2046 # the flags are words
  cc -std=c11 -Wall -Wextra -Werror -o "$work/pkg_c_$module" "$consumer/c/consumer.c" $(pkg-config --cflags --libs "$module")
  # shellcheck disable=SC2046
  c++ -std=c++20 -Wall -Wextra -Werror -o "$work/pkg_cpp_$module" "$consumer/cpp/consumer.cpp" \
    $(pkg-config --cflags --libs "$module")
  "$work/pkg_c_$module"
  "$work/pkg_cpp_$module"
done

echo "== the packaged self-test"
mkdir "$work/run"
(cd "$work/run" && "$root/usr/bin/zo_selftest" >report.txt) || fail "the packaged self-test failed"
echo "the packages install cleanly and serve both kinds"
