#!/usr/bin/env bash
# What the package preset made. The Debian packages: lintian finds no error;
# libzo1, libzo-dev and libzo1-dbgsym are Multi-Arch: same; libzo1's symbols
# and shlibs files give a dependant libzo1 (>= the oldest release with what
# it uses), as dpkg-shlibdeps computes it; the -dbgsym packages hold the
# debug information of the stripped library and program, by build ID. The
# RPMs, where there are any: rpmlint finds no error once they are signed,
# as a publisher signs them, and the libraries are in lib64. Both sets,
# unpacked, serve the C and C++ consumers through find_package and
# pkg-config, static and shared, and run the self-test.
# Usage: check_packages.sh PACKAGE_BUILD_DIR SOURCE_DIR
set -euo pipefail
packages=$(cd "$1" && pwd) source_dir=$2
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Outputs are read whole into a string before grep sees them: under
# pipefail, a grep -q that stops at its first match could otherwise fail the
# writer with SIGPIPE.

arch=$(uname -m)
abilist=$source_dir/abi/$arch/libzo.abilist
consumer=$source_dir/tests/install/consumer

# consumers ROOT LIBDIR [CMAKE_ARGUMENT...]: the consumers and the self-test
# on a tree unpacked from the packages.
consumers() {
  local root=$1 libdir=$2 kind language module build
  shift 2
  echo "== the consumers through find_package"
  for kind in static shared; do
    for language in c cpp; do
      build=$(mktemp -d "$work/cmake_${language}_$kind.XXXX")
      cmake -S "$consumer/$language" -B "$build" -G Ninja -DCMAKE_PREFIX_PATH="$root/usr" -DZO_COMPONENTS=$kind \
        "$@" >/dev/null
      cmake --build "$build" >/dev/null
      LD_LIBRARY_PATH=$libdir "$build/consumer_$language"
    done
  done
  echo "== the consumers through pkg-config"
  for module in zo zo-static; do
    # shellcheck disable=SC2046 # the flags are words
    cc -std=c11 -Wall -Wextra -Werror -o "$work/pkg_c_$module" "$consumer/c/consumer.c" \
      $(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --cflags --libs "$module")
    # shellcheck disable=SC2046
    c++ -std=c++20 -Wall -Wextra -Werror -o "$work/pkg_cpp_$module" "$consumer/cpp/consumer.cpp" \
      $(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --cflags --libs "$module")
    LD_LIBRARY_PATH=$libdir "$work/pkg_c_$module"
    LD_LIBRARY_PATH=$libdir "$work/pkg_cpp_$module"
  done
  echo "== the packaged self-test"
  local run
  run=$(mktemp -d "$work/run.XXXX")
  (cd "$run" && LD_LIBRARY_PATH=$libdir "$root/usr/bin/zo_selftest" >report.txt) || fail "the packaged self-test failed"
}

# build_id FILE: the GNU build ID of an ELF file.
build_id() {
  local notes
  notes=$(readelf --notes "$1")
  sed -n 's/.*Build ID: \([0-9a-f]*\).*/\1/p' <<<"$notes"
}

echo "===== the Debian packages"
debs=("$packages"/*.deb "$packages"/*.ddeb)
names=$(for deb in "${debs[@]}"; do dpkg-deb -f "$deb" Package; done | sort | tr '\n' ' ')
[[ $names == "libzo-dev libzo1 libzo1-dbgsym zo-selftest zo-selftest-dbgsym " ]] || fail "packages [$names]"
deb() { echo "$packages/$1_"*."${2:-deb}"; }
version=$(dpkg-deb -f "$(deb libzo1)" Version)

echo "== lintian"
lintian --tag-display-limit 0 "${debs[@]}" 2>&1 | tee "$work/lintian.txt"
! grep -q '^E:' "$work/lintian.txt" || fail "lintian reports errors"

echo "== Multi-Arch"
for package in libzo1 libzo-dev libzo1-dbgsym; do
  file=$(deb $package)
  [[ $package == *-dbgsym ]] && file=$(deb $package ddeb)
  multiarch=$(dpkg-deb -f "$file" Multi-Arch)
  [[ $multiarch == same ]] || fail "$package has Multi-Arch [$multiarch], expected same"
done

root=$work/root
for deb in "$packages"/*.deb; do
  dpkg -x "$deb" "$root"
  package=$(dpkg-deb -f "$deb" Package)
  [[ -e $root/usr/share/doc/$package/copyright && -e $root/usr/share/doc/$package/changelog.gz ]] ||
    fail "$package has no copyright or changelog"
done
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
libdir=$root/usr/lib/$multiarch
[[ -e $libdir/libzo.so.1 && -e $libdir/libzo.a ]] || fail "the libraries are not in /usr/lib/$multiarch"
for page in "$root"/usr/share/man/man3/zo_*.3.gz; do
  [[ -L $page && $(readlink "$page") == zo.3.gz ]] || fail "$(basename "$page") is not a symbolic link to zo.3.gz"
done
[[ $(dpkg-deb -f "$(deb libzo-dev)" Depends) == *"libzo1 (= $version)"* ]] || fail "libzo-dev does not depend on libzo1"
[[ $(dpkg-deb -f "$(deb libzo1)" Depends) == *libc6* ]] || fail "libzo1 does not depend on libc6"

echo "== the symbols and shlibs files"
control=$work/control
mkdir "$control"
dpkg-deb --control "$(deb libzo1)" "$control"
[[ -e $control/symbols ]] || fail "libzo1 has no symbols file"
# Each symbol of the ABI list, with the release that first had its node:
# ZO_1 in 1.0.0, ZO_1.N in 1.N.0.
expected="libzo.so.1 libzo1 #MINVER#"$'\n'"* Build-Depends-Package: libzo-dev"
symbol_lines=$(while read -r node symbol _; do
  numbers=${node#ZO_}
  [[ $numbers == *.* ]] || numbers=$numbers.0
  echo " $node@$node $numbers.0"
  echo " $symbol@$node $numbers.0"
done <"$abilist" | LC_ALL=C sort -u)
expected+=$'\n'$symbol_lines
[[ $(<"$control/symbols") == "$expected" ]] ||
  fail "libzo1's symbols file is [$(<"$control/symbols")], expected [$expected]"
# shlibs: the release of the newest node.
newest=$(sed 's/^ *[^@]*@[^ ]* //' <<<"$symbol_lines" | sort -V | tail -n 1)
[[ $(<"$control/shlibs") == "libzo 1 libzo1 (>= $newest)" ]] ||
  fail "libzo1's shlibs file is [$(<"$control/shlibs")], expected [libzo 1 libzo1 (>= $newest)]"

# A dependant as a package build of it sees libzo1: through the symbols file,
# and through the shlibs file alone, as older tools read it.
dependant=$work/dependant
mkdir -p "$dependant/debian/libzo1/DEBIAN"
printf 'Source: dependant\n\nPackage: dependant\nArchitecture: any\n' >"$dependant/debian/control"
dpkg -x "$(deb libzo1)" "$dependant/debian/libzo1"
cc -o "$dependant/dependant" "$consumer/c/consumer.c" -I"$root/usr/include" -L"$libdir" -lzo
for file in symbols shlibs; do
  rm -f "$dependant/debian/libzo1/DEBIAN/"*
  cp "$control/$file" "$dependant/debian/libzo1/DEBIAN/$file"
  depends=$(cd "$dependant" && dpkg-shlibdeps -O -l"$dependant/debian/libzo1/usr/lib/$multiarch" dependant 2>/dev/null)
  [[ $depends == *"libzo1 (>= 1.0.0)"* ]] || fail "through libzo1's $file file, a dependant gets [$depends]"
  echo "through the $file file: $depends"
done

echo "== the debug-symbols packages"
for pair in libzo1:usr/lib/$multiarch/libzo.so.1 zo-selftest:usr/bin/zo_selftest; do
  package=${pair%%:*} file=$root/${pair#*:}
  sections=$(readelf --wide --sections "$file")
  [[ $sections != *.debug_info* ]] || fail "$package holds ${pair#*:} unstripped"
  id=$(build_id "$file")
  [[ -n $id ]] || fail "${pair#*:} has no build ID"
  debug=$work/dbgsym/$package
  mkdir -p "$debug"
  dpkg -x "$(deb "$package-dbgsym" ddeb)" "$debug"
  debug_file=$debug/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
  [[ -f $debug_file ]] || fail "$package-dbgsym has no /usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"
  [[ $(readelf --wide --sections "$debug_file" 2>/dev/null) == *.debug_info* ]] || fail "$debug_file has no debug information"
  [[ $(dpkg-deb -f "$(deb "$package-dbgsym" ddeb)" Depends) == "$package (= $version)" ]] ||
    fail "$package-dbgsym does not depend on $package (= $version)"
done
echo "libzo1-dbgsym and zo-selftest-dbgsym hold the debug information, by build ID"

consumers "$root" "$libdir"
echo "the Debian packages install cleanly and serve both kinds"

rpms=("$packages"/*.rpm)
if [[ ! -e ${rpms[0]} ]]; then
  echo "no RPMs were made (rpmbuild is not installed): nothing more to check"
  exit 0
fi

echo "===== the RPMs"
names=$(for rpm in "${rpms[@]}"; do rpm -qp --queryformat '%{NAME}\n' "$rpm"; done | sort | tr '\n' ' ')
[[ $names == "libzo1 zo-devel zo-selftest " ]] || fail "RPMs [$names]"

echo "== rpmlint, on copies signed with a key made for the check"
signing=$work/signing
mkdir -p "$signing/gnupg" "$signing/rpmdb"
chmod 0700 "$signing/gnupg"
(
  export HOME=$signing GNUPGHOME=$signing/gnupg
  gpg --batch --quiet --passphrase '' --quick-gen-key "zo check <check@zo.example.org>" rsa3072 sign never
  printf '%%_dbpath %s\n%%_gpg_name check@zo.example.org\n%%__gpg %s\n' "$signing/rpmdb" "$(command -v gpg)" \
    >"$HOME/.rpmmacros"
  gpg --batch --armor --export check@zo.example.org >"$signing/key.asc"
  rpm --initdb
  rpm --import "$signing/key.asc"
  cp "${rpms[@]}" "$signing/"
  rpmsign --addsign "$signing"/*.rpm </dev/null >/dev/null 2>&1 || fail "rpmsign could not sign the RPMs"
  rpmlint "$signing"/*.rpm 2>&1 | tee "$work/rpmlint.txt"
)
! grep -q ': E: ' "$work/rpmlint.txt" || fail "rpmlint reports errors"

rpm_root=$work/rpm_root
mkdir "$rpm_root"
for rpm in "${rpms[@]}"; do
  (cd "$rpm_root" && rpm2cpio "$rpm" | cpio -idm --quiet)
done
[[ -e $rpm_root/usr/lib64/libzo.so.1 && -e $rpm_root/usr/lib64/libzo.a ]] || fail "the libraries are not in /usr/lib64"
for page in "$rpm_root"/usr/share/man/man3/zo_*.3.gz; do
  [[ -L $page && $(readlink "$page") == zo.3.gz ]] || fail "$(basename "$page") in the RPM is not a link to zo.3.gz"
done
[[ $(stat -c %a "$(readlink -f "$rpm_root/usr/lib64/libzo.so.1")") == 755 ]] || fail "libzo.so.1 is not 0755 in the RPM"
# CMake on Debian looks for packages in lib/<multiarch> and lib, not in
# lib64 as it does on the RPM distributions: it is shown the directory.
consumers "$rpm_root" "$rpm_root/usr/lib64" -Dzo_DIR="$rpm_root/usr/lib64/cmake/zo"
echo "the RPMs unpack cleanly and serve both kinds"
