#!/usr/bin/env bash
# test-with-distribution-flags.sh [SET...]: the README's test command on a
# fresh copy of the tree for each set of flags that a distribution builds
# its packages with, passed as CFLAGS, CXXFLAGS and LDFLAGS, the
# preprocessor's folded into the compile flags as debhelper and %cmake do.
# Then, for each, libzo.a must hold the system-call instruction as machine
# code. Without an argument, every set; docs/packaging.md has their table.
#
# Prints each set's verdict and time, and exits 0 only when all passed.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
all_sets="ubuntu-24.04 fedora-41 arch debian-12-hardening clang-thin-lto"

# flags SET: sets cc, cxx, cflags, cxxflags and ldflags as SET publishes them.
flags() {
  cc=gcc cxx=g++
  local cppflags=
  case $1 in
    ubuntu-24.04) # dpkg-buildflags on amd64, less the build path's maps
      cflags="-g -O2 -fno-omit-frame-pointer -mno-omit-leaf-frame-pointer -flto=auto -ffat-lto-objects
        -fstack-protector-strong -fstack-clash-protection -Wformat -Werror=format-security -fcf-protection"
      cppflags="-Wdate-time -D_FORTIFY_SOURCE=3"
      cxxflags=$cflags
      ldflags="-Wl,-Bsymbolic-functions -flto=auto -ffat-lto-objects -Wl,-z,relro -Wl,-z,now" ;;
    fedora-41) # %optflags and %build_ldflags, less the driver files only Fedora has
      cflags="-O2 -flto=auto -ffat-lto-objects -fexceptions -g -grecord-gcc-switches -pipe -Wall
        -Werror=format-security -Wp,-U_FORTIFY_SOURCE,-D_FORTIFY_SOURCE=3 -Wp,-D_GLIBCXX_ASSERTIONS
        -fstack-protector-strong -m64 -march=x86-64 -mtune=generic -fasynchronous-unwind-tables
        -fstack-clash-protection -fcf-protection -mtls-dialect=gnu2 -fno-omit-frame-pointer
        -mno-omit-leaf-frame-pointer"
      cxxflags=$cflags
      ldflags="-Wl,-z,relro -Wl,--as-needed -Wl,-z,pack-relative-relocs -Wl,-z,now -Wl,--build-id=sha1
        -flto=auto -ffat-lto-objects" ;;
    arch) # makepkg.conf with options=(lto)
      cflags="-march=x86-64 -mtune=generic -O2 -pipe -fno-plt -fexceptions -Wp,-D_FORTIFY_SOURCE=3 -Wformat
        -Werror=format-security -fstack-clash-protection -fcf-protection -fno-omit-frame-pointer
        -mno-omit-leaf-frame-pointer -flto=auto"
      cxxflags="$cflags -Wp,-D_GLIBCXX_ASSERTIONS"
      ldflags="-Wl,-O1 -Wl,--sort-common -Wl,--as-needed -Wl,-z,relro -Wl,-z,now -Wl,-z,pack-relative-relocs
        -flto=auto" ;;
    debian-12-hardening) # this machine's own dpkg-buildflags
      local get="env DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get"
      cflags=$($get CFLAGS) cxxflags=$($get CXXFLAGS) cppflags=$($get CPPFLAGS) ldflags=$($get LDFLAGS) ;;
    clang-thin-lto)
      cc=clang cxx=clang++
      cflags="-O2 -flto=thin" cxxflags=$cflags ldflags="-flto=thin" ;;
    *) echo "$0: no flag set \"$1\"; the sets: $all_sets" >&2; exit 2 ;;
  esac
  cflags=$(echo $cflags $cppflags)
  cxxflags=$(echo $cxxflags $cppflags)
  ldflags=$(echo $ldflags)
}

sets=("$@")
((${#sets[@]})) || read -ra sets <<<"$all_sets"
for set in "${sets[@]}"; do flags "$set"; done

needs=test
for set in "${sets[@]}"; do [[ $set == debian-12-hardening ]] && needs="$needs packages"; done
# shellcheck disable=SC2086
scripts/install-dependencies.sh $needs

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
passed=0 failed=0
for set in "${sets[@]}"; do
  flags "$set"
  tree=$scratch/$set
  tests/copy_project.sh "$source_dir" "$tree"
  echo "== $set: CC=$cc CXX=$cxx"
  echo "   CFLAGS=$cflags"
  echo "   CXXFLAGS=$cxxflags"
  echo "   LDFLAGS=$ldflags"
  start=$SECONDS
  verdict=
  if ! (cd "$tree" && env CC="$cc" CXX="$cxx" CFLAGS="$cflags" CXXFLAGS="$cxxflags" LDFLAGS="$ldflags" \
    cmake --workflow --preset test) >"$scratch/$set.log" 2>&1; then
    grep -E 'FAILED|Failed|Error|error:' "$scratch/$set.log" | tail -n 30
    verdict="the test workflow failed"
  elif ! objdump -d "$tree/build/test/libzo.a" | grep -Eq '[[:space:]]syscall[[:space:]]*$'; then
    verdict="libzo.a holds no syscall instruction as machine code"
  fi
  elapsed=$((SECONDS - start))
  summary=$(grep -E 'tests passed|tests failed' "$scratch/$set.log" | tail -n1)
  if [[ -z $verdict ]]; then
    echo "PASS $set: $summary (${elapsed} s)"
    ((++passed))
  else
    echo "FAIL $set: $verdict; $summary (${elapsed} s)"
    ((++failed))
  fi
  rm -rf "$tree"
done
echo "$passed passed, $failed failed"
((failed == 0))
