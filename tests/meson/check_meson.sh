#!/usr/bin/env bash
# zo's own Meson build, against the CMake build that runs this:
# - meson setup, compile and test pass, static and shared, with the
#   compilers of this build (the GoogleTest programs against the shared
#   library);
# - its libzo.so.1 has that soname, exports what the architecture's ABI
#   list says, and abidiff finds it the same as CMake's libzo.so.1 of the
#   same sources, built with debug information (ABIDIFF, CMAKE_LIBRARY);
# - meson install gives zo.h, the library, and a zo.pc whose version is
#   CMake's (VERSION), relocatable;
# - configured for x32, which has no system-call layer, it stops and names
#   the architectures it supports;
# - a consumer with subprojects/zo.wrap, a [wrap-file] of the tarball that
#   scripts/release-tarball.sh makes from this checkout's HEAD, finds zo by
#   dependency('zo') alone and builds and runs, static and shared.
# Skips (77) the wrap where this tree is not a git checkout.
# Usage: check_meson.sh SOURCE_DIR WORK_DIR C_COMPILER CXX_COMPILER ABIDIFF CMAKE_LIBRARY ABILIST VERSION
set -uo pipefail
. "$(dirname "$0")/../script_environment.sh"
source_dir=$1 work=$2 cc=$3 cxx=$4 abidiff=$5 cmake_library=$6 abilist=$7 version=$8
rm -rf "$work"
mkdir -p "$work"
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}
export CC=$cc CXX=$cxx

for kind in shared static; do
  build=$work/$kind
  echo "== meson, $kind"
  if ! meson setup "$build" "$source_dir" -Ddefault_library=$kind --prefix="$work/prefix-$kind" \
    >"$build.log" 2>&1; then
    cat "$build.log"
    fail "meson setup ($kind) failed"
    continue
  fi
  # The GoogleTest programs once, against the shared library.
  if [[ $kind == shared ]]; then
    built=(meson compile -C "$build") tested=(meson test -C "$build" --print-errorlogs)
  else
    built=(meson compile -C "$build" zo_selftest zo_run_on_terminal zo_c_consumer zo_clobber_test)
    tested=(meson test -C "$build" --print-errorlogs --no-rebuild --no-suite gtest)
  fi
  if ! { "${built[@]}" && "${tested[@]}"; } >>"$build.log" 2>&1; then
    tail -n 40 "$build.log"
    fail "meson compile or test ($kind) failed"
    continue
  fi
  grep -E '^(Ok|Fail|Skipped): ' "$build.log" | tr '\n' ' '
  echo
  meson install -C "$build" --quiet --no-rebuild >>"$build.log" 2>&1 || fail "meson install ($kind) failed"
  prefix=$work/prefix-$kind
  [[ -f $prefix/include/zo.h ]] || fail "meson install ($kind) gave no include/zo.h"
  pc=$(find "$prefix" -name zo.pc)
  [[ -n $pc ]] || { fail "meson install ($kind) gave no zo.pc"; continue; }
  [[ $(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --modversion zo) == "${version%~*}" ]] ||
    fail "zo.pc is version $(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --modversion zo), CMake's ${version%~*}"
  grep -q '^prefix=${pcfiledir}/' "$pc" || fail "zo.pc does not find its prefix from where it lies"
  if [[ $kind == shared ]]; then
    library=$(find "$prefix" -name 'libzo.so.1.*' -type f)
    [[ -n $library ]] || { fail "meson install gave no libzo.so.1"; continue; }
    soname=$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
    [[ $soname == libzo.so.1 ]] || fail "the soname is [$soname]"
    "$source_dir/tests/check_abi_list.sh" "$abilist" readelf "$library" || fail "the exports differ"
    if "$abidiff" --no-show-locs "$cmake_library" "$library" >"$work/abidiff.txt"; then
      echo "abidiff finds Meson's libzo.so.1 the same as CMake's"
    else
      cat "$work/abidiff.txt"
      fail "abidiff finds Meson's libzo.so.1 other than CMake's"
    fi
  else
    [[ -n $(find "$prefix" -name libzo.a) ]] || fail "meson install gave no libzo.a"
  fi
done

echo "== a target with no system-call layer"
# x32, from the x86-64 compiler, compiled only: configure stops, naming what
# is supported. The user's CFLAGS and the like are the host's (an -m64,
# say), not flags for another target, so they are left out.
if [[ $(uname -m) == x86_64 ]] && echo 'int main(void) { return 0; }' | "$cc" -mx32 -x c -c -o /dev/null - 2>/dev/null
then
  printf '%s\n' "[binaries]" "c = ['$cc', '-mx32']" "cpp = ['$cxx', '-mx32']" "[properties]" \
    "skip_sanity_check = true" "[host_machine]" "system = 'linux'" "cpu_family = 'x86_64'" "cpu = 'x86_64'" \
    "endian = 'little'" >"$work/x32.ini"
  if env -u CFLAGS -u CXXFLAGS -u CPPFLAGS -u LDFLAGS meson setup --cross-file "$work/x32.ini" "$work/x32" \
    "$source_dir" >"$work/x32.log" 2>&1; then
    fail "meson configured for x32"
  elif ! grep -Eq 'supports Linux on x86_64, ([a-z0-9_]+, )+m68k only' "$work/x32.log"; then
    cat "$work/x32.log"
    fail "x32 stopped without naming what is supported"
  else
    echo "x32 is refused, with the supported architectures named"
  fi
else
  echo "($cc cannot compile for -mx32: not tried)"
fi

echo "== a consumer through a wrap of the release tarball"
if ! git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
  ((failed)) && exit 1
  skip "this tree is not a git checkout, from which the tarball is made"
fi
mkdir -p "$work/dist"
tarball=$("$source_dir/scripts/release-tarball.sh" HEAD "$work/dist") || { fail "no tarball"; exit 1; }
name=$(basename "$tarball" .tar.gz)
consumer=$work/consumer
mkdir -p "$consumer/subprojects/packagecache"
cp "$tarball" "$consumer/subprojects/packagecache/"
cat >"$consumer/subprojects/zo.wrap" <<EOF
[wrap-file]
directory = $name
source_url = https://zo.example.org/releases/$name.tar.gz
source_filename = $name.tar.gz
source_hash = $(sha256sum "$tarball" | cut -d' ' -f1)

[provide]
dependency_names = zo
EOF
cp "$source_dir/tests/install/consumer/c/consumer.c" "$consumer/"
cat >"$consumer/meson.build" <<'EOF'
project('consumer', 'c')
executable('consumer', 'consumer.c', dependencies: dependency('zo'))
EOF
for kind in static shared; do
  build=$work/consumer-$kind
  # zo is found through the wrap alone: no pkg-config file, no CMake package.
  if PKG_CONFIG_PATH= PKG_CONFIG_LIBDIR=/nonexistent CMAKE_PREFIX_PATH= meson setup "$build" "$consumer" \
    --wrap-mode=nodownload -Dzo:default_library=$kind >"$build.log" 2>&1 &&
    meson compile -C "$build" >>"$build.log" 2>&1; then
    grep -q 'Subproject zo finished' "$build.log" || fail "the $kind consumer did not build zo as a subproject"
    bounded 30 "$build/consumer" >/dev/null || fail "the $kind consumer does not run"
    echo "the $kind consumer builds zo through the wrap, and runs"
  else
    tail -n 30 "$build.log"
    fail "the $kind consumer does not build through the wrap"
  fi
done
exit $failed
