#!/usr/bin/env bash
# Builds zo static and shared from a copy of the source whose path holds a
# space, installs both into one prefix, and checks what a consumer gets:
# the files, the exports and hardening of libzo.so, both kinds through
# find_package and through pkg-config, a hidden-visibility library over
# libzo.a, and an install with an absolute library directory.
# Usage: check_install.sh SOURCE_DIR WORK_DIR "ROUTINE..." [no-pkg-config]
set -euo pipefail
source_tree=$1 work=$2 routines=$3 pkg_config=${4:-pkg-config}
rm -rf "$work"
mkdir -p "$work/checked out"
step() { echo "== $*"; }
fail() { echo "FAIL: $*"; exit 1; }

source_dir="$work/checked out/zo"
mkdir "$source_dir"
(cd "$source_tree" && tar --exclude=./build --exclude=./.git -cf - .) | tar -xf - -C "$source_dir"
consumer=$source_dir/tests/install/consumer
prefix="$work/the prefix"

# The prefix is chosen at install time, not at configure time: what is
# installed must not depend on where the build thought it would go.
build_zo() {
  local kind=$1 shared=$2; shift 2
  step "build zo ($kind)"
  cmake -S "$source_dir" -B "$work/zo_$kind" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZO_BUILD_TESTS=OFF \
    -DBUILD_SHARED_LIBS="$shared" -DCMAKE_INSTALL_PREFIX=/nonexistent "$@" >/dev/null
  cmake --build "$work/zo_$kind" >/dev/null
}
build_zo static OFF
cmake --install "$work/zo_static" --prefix "$prefix" >/dev/null
build_zo shared ON
cmake --install "$work/zo_shared" --prefix "$prefix" >/dev/null

libdir=$(dirname "$(find "$prefix" -name 'zo.pc')")/..
libdir=$(cd "$libdir" && pwd)
for installed in include/zo.h bin/zo_selftest share/man/man3/zo.3 share/man/man3/zo_strdup.3; do
  [[ -e $prefix/$installed ]] || fail "missing: $installed"
done
for routine in $routines; do
  [[ -e $prefix/share/man/man3/$routine.3 ]] || fail "no manual page for $routine"
done
grep -q '^\.TH ZO 3 [0-9-]* "zo [0-9.]*"' "$prefix/share/man/man3/zo.3" || fail "zo(3) has no version and date"
ls "$libdir"/cmake/zo/{zoConfig.cmake,zoConfigVersion.cmake,zo-static-targets.cmake,zo-shared-targets.cmake} >/dev/null
[[ -e $libdir/libzo.a && -e $libdir/libzo.so ]] || fail "expected libzo.a and libzo.so side by side"

step "libzo.so exports the six routines under ZO_1, and nothing else"
library=$(readlink -f "$libdir/libzo.so")
expected=$(tr ' ' '\n' <<<"$routines" | sed '/^$/d; s/$/@@ZO_1/' | sort | tr '\n' ' ')
exported=$(readelf --wide --dyn-syms "$library" | awk '$7 != "UND" && $4 == "FUNC" { print $8 }' | sort | tr '\n' ' ')
[[ $exported == "$expected" ]] || fail "exports [$exported], expected [$expected]"
objects=$(readelf --wide --dyn-syms "$library" | awk '$7 != "UND" && $4 == "OBJECT" { print $8 }' | grep -v '^ZO_1$' || true)
[[ -z $objects ]] || fail "exports data [$objects]"
soname=$(readelf --dynamic "$library" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
[[ $soname == libzo.so.1 ]] || fail "soname [$soname], expected libzo.so.1"

step "libzo.so is hardened: full RELRO, no executable stack, IBT and SHSTK"
readelf --dynamic "$library" | grep -qE 'BIND_NOW|FLAGS.*NOW' || fail "not linked with -z now"
readelf --wide --program-headers "$library" | grep -q GNU_RELRO || fail "no RELRO segment"
stack=$(readelf --wide --program-headers "$library" | awk '$1 == "GNU_STACK" { print $7 }')
[[ $stack == RW ]] || fail "GNU_STACK is [$stack], expected RW"
if [[ $(uname -m) == x86_64 ]] && cc -fcf-protection=full -E -x c /dev/null >/dev/null 2>&1; then
  properties=$(readelf --notes "$library" | grep 'x86 feature' || true)
  [[ $properties == *IBT* && $properties == *SHSTK* ]] || fail "no IBT/SHSTK property: [$properties]"
fi

step "zo_strdup uses zo's own zo_strlen, even where the program defines one"
cc -std=c11 -Wall -Wextra -Werror -o "$work/interpose" "$source_dir/tests/install/interpose/interpose.c" \
  -I"$prefix/include" "$library" -Wl,-rpath,"$libdir"
"$work/interpose"

step "the installed self-test runs against libzo.so"
mkdir "$work/run"
readelf --dynamic "$prefix/bin/zo_selftest" | grep -q 'NEEDED.*libzo.so.1' || fail "zo_selftest is not the shared build's"
# Into a file: on /dev/null its null-buffer write would succeed and fail it.
(cd "$work/run" && "$prefix/bin/zo_selftest" >report.txt)

# links_to KIND PROGRAM: the program got the kind of zo it asked for.
links_to() {
  local kind=$1 program=$2 needed
  needed=$(readelf --dynamic "$program" | grep -c 'NEEDED.*libzo\.so' || true)
  if [[ $kind == shared ]]; then
    ((needed == 1)) || fail "$program is not linked to libzo.so"
  else
    ((needed == 0)) || fail "$program is linked to libzo.so, not libzo.a"
    nm "$program" | grep -q ' [Tt] zo_strlen$' || fail "$program does not hold zo_strlen"
  fi
}

step "consumers through find_package(zo), each kind in turn"
for choice in static shared default; do
  for language in c cpp; do
    build="$work/consumer_${language}_$choice"
    components=$([[ $choice == default ]] && echo "" || echo "$choice")
    cmake -S "$consumer/$language" -B "$build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
      -DZO_COMPONENTS="$components" >/dev/null
    cmake --build "$build" >/dev/null
    "$build/consumer_$language"
    # Where both kinds are installed, the default is the shared library.
    links_to "$([[ $choice == default ]] && echo shared || echo "$choice")" "$build/consumer_$language"
  done
done
step "BUILD_SHARED_LIBS=OFF in the consumer picks the static library"
cmake -S "$consumer/c" -B "$work/consumer_c_convention" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DBUILD_SHARED_LIBS=OFF >/dev/null
cmake --build "$work/consumer_c_convention" >/dev/null
links_to static "$work/consumer_c_convention/consumer_c"

step "a hidden-visibility shared library over libzo.a re-exports nothing of zo's"
cc -std=c11 -Wall -Wextra -Werror -fPIC -fvisibility=hidden -shared -o "$work/libplugin.so" \
  "$source_dir/tests/install/hidden/plugin.c" -I"$prefix/include" "$libdir/libzo.a"
leaked=$(nm --dynamic --defined-only --format=just-symbols "$work/libplugin.so" | grep '^zo_' || true)
[[ -z $leaked ]] || fail "libplugin.so exports [$leaked]"

if [[ $pkg_config == pkg-config ]]; then
  step "consumers through pkg-config: zo (shared here) and zo-static"
  export PKG_CONFIG_PATH=$libdir/pkgconfig
  [[ $(pkg-config --variable=prefix zo) == "$prefix" ]] || fail "zo.pc prefix [$(pkg-config --variable=prefix zo)]"
  [[ $(pkg-config --variable=libdir zo) == "$libdir" ]] || fail "zo.pc libdir [$(pkg-config --variable=libdir zo)]"
  for module in zo zo-static; do
    kind=$([[ $module == zo ]] && echo shared || echo static)
    # The prefix holds a space, which pkg-config's output cannot quote, so
    # its words are taken one by one from each variable.
    includedir=$(pkg-config --variable=includedir "$module")
    if [[ $module == zo ]]; then link=(-L"$libdir" -lzo); else link=("$libdir/libzo.a"); fi
    libs=$(pkg-config --libs "$module" | sed 's/ *$//')
    [[ $libs == "${link[*]}" ]] || fail "$module.pc gives [$libs], expected [${link[*]}]"
    cc -std=c11 -Wall -Wextra -Werror -o "$work/pkg_c_$kind" "$consumer/c/consumer.c" -I"$includedir" \
      "${link[@]}" -Wl,-rpath,"$libdir"
    c++ -std=c++20 -Wall -Wextra -Werror -o "$work/pkg_cpp_$kind" "$consumer/cpp/consumer.cpp" -I"$includedir" \
      "${link[@]}" -Wl,-rpath,"$libdir"
    "$work/pkg_c_$kind"
    "$work/pkg_cpp_$kind"
    links_to "$kind" "$work/pkg_c_$kind"
  done
else
  echo "(pkg-config is not installed: the pkg-config consumers are left to their own, skipped, test)"
fi

step "an absolute CMAKE_INSTALL_LIBDIR: the installed self-test finds libzo.so"
absolute_prefix=$work/absolute
build_zo shared_absolute ON -DCMAKE_INSTALL_PREFIX="$absolute_prefix" \
  -DCMAKE_INSTALL_LIBDIR="$absolute_prefix/lib-elsewhere"
cmake --install "$work/zo_shared_absolute" >/dev/null
[[ -e $absolute_prefix/lib-elsewhere/libzo.so.1 ]] || fail "libzo.so.1 is not in the absolute library directory"
mkdir "$work/run_absolute"
(cd "$work/run_absolute" && "$absolute_prefix/bin/zo_selftest" >report.txt)

step "a static build's self-test has no RPATH"
installed_static=$work/static_only
cmake --install "$work/zo_static" --prefix "$installed_static" >/dev/null
! readelf --dynamic "$installed_static/bin/zo_selftest" | grep -qE 'RPATH|RUNPATH' || fail "static zo_selftest has an RPATH"

echo "zo installs static and shared side by side, and consumers get the kind they ask for"
