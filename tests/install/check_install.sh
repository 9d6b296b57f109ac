#!/usr/bin/env bash
# Builds zo (static or shared), installs it into a fresh prefix and builds and
# runs the C and C++ consumers against it, through find_package(zo) and
# through pkg-config; for a shared build, also checks what the library
# exports. Usage: check_install.sh SOURCE_DIR WORK_DIR static|shared
set -euo pipefail
source_dir=$1 work=$2 kind=$3
consumer=$source_dir/tests/install/consumer
shared=$([[ $kind == shared ]] && echo ON || echo OFF)
prefix=$work/prefix

rm -rf "$work"
mkdir -p "$work"
step() { echo "== $*"; }

step "build and install zo ($kind)"
# The prefix is chosen at install time, not at configure time: what is
# installed must not depend on where the build thought it would go.
cmake -S "$source_dir" -B "$work/zo" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUILD_TESTING=OFF -DBUILD_SHARED_LIBS=$shared -DCMAKE_INSTALL_PREFIX=/nonexistent >/dev/null
cmake --build "$work/zo" >/dev/null
cmake --install "$work/zo" --prefix "$prefix" >/dev/null

libdir=$(dirname "$(find "$prefix" -name 'zo.pc')")/..
for installed in include/zo.h bin/zo_selftest share/man/man3/zo.3 share/man/man3/zo_strdup.3; do
  [[ -e $prefix/$installed ]] || { echo "missing: $installed"; exit 1; }
done
ls "$libdir"/cmake/zo/{zoConfig.cmake,zoConfigVersion.cmake,zoTargets.cmake} >/dev/null

if [[ $kind == shared ]]; then
  step "the shared library exports the six routines and nothing else"
  library=$(readlink -f "$libdir/libzo.so")
  exported=$(nm --dynamic --defined-only --format=just-symbols "$library" | sort | tr '\n' ' ')
  expected="zo_read zo_strcmp zo_strcpy zo_strdup zo_strlen zo_write "
  [[ $exported == "$expected" ]] || { echo "exports [$exported], expected [$expected]"; exit 1; }
  step "zo_strdup uses zo's own zo_strlen, even where the program defines one"
  cc -std=c11 -Wall -Wextra -Werror -o "$work/interpose" "$source_dir/tests/install/interpose/interpose.c" \
    -I"$prefix/include" -L"$libdir" -lzo -Wl,-rpath,"$libdir"
  "$work/interpose"
  soname=$(readelf --dynamic "$library" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
  [[ $soname == libzo.so.1 ]] || { echo "soname [$soname], expected libzo.so.1"; exit 1; }
else
  [[ -e $libdir/libzo.a && ! -e $libdir/libzo.so ]] || { echo "expected libzo.a alone"; exit 1; }
fi

step "the installed self-test"
mkdir "$work/run"
# Into a file: on /dev/null its null-buffer write would succeed and fail it.
(cd "$work/run" && "$prefix/bin/zo_selftest" >report.txt)

step "consumers through find_package(zo)"
for language in c cpp; do
  cmake -S "$consumer/$language" -B "$work/consumer_$language" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$work/consumer_$language" >/dev/null
  "$work/consumer_$language/consumer_$language"
done

step "consumers through pkg-config"
export PKG_CONFIG_PATH=$libdir/pkgconfig
read -r -a flags <<<"$(pkg-config --cflags --libs zo)"
rpath=-Wl,-rpath,$(pkg-config --variable=libdir zo)
cc -std=c11 -Wall -Wextra -Werror -o "$work/pkg_c" "$consumer/c/consumer.c" "${flags[@]}" "$rpath"
c++ -std=c++20 -Wall -Wextra -Werror -o "$work/pkg_cpp" "$consumer/cpp/consumer.cpp" "${flags[@]}" "$rpath"
"$work/pkg_c"
"$work/pkg_cpp"
if [[ $kind == shared ]]; then
  readelf --dynamic "$work/pkg_c" | grep -q 'NEEDED.*libzo.so.1' || { echo "pkg_c is not linked to libzo.so.1"; exit 1; }
fi
echo "installed zo ($kind) works from C and C++ through CMake and pkg-config"
