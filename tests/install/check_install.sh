#!/usr/bin/env bash
# One step of the install checks, each a CTest test of its own. The step
# "static_and_shared" builds zo static and shared from a copy of the
# project's files whose path holds a space, and installs both into one
# prefix; the others check what a consumer gets there: the exports and
# hardening of libzo.so, each kind through find_package and through
# pkg-config, a hidden-visibility library over libzo.a, the interposition
# program and the installed self-test. "absolute_libdir" builds and installs
# on its own.
# Usage: check_install.sh STEP SOURCE_DIR WORK_DIR "ROUTINE..."
set -euo pipefail
step=$1 source_tree=$2 work=$3 routines=$4
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*"; exit 1; }

source_dir="$work/checked out/zo"
consumer=$source_dir/tests/install/consumer
prefix="$work/the prefix"
scratch=$work/step-$step

# copy_source DIR: the project's own files, never a build tree.
copy_source() {
  "$here/../copy_project.sh" "$source_tree" "$1"
}

# The prefix is chosen at install time, not at configure time: what is
# installed must not depend on where the build thought it would go.
build_zo() {
  local source=$1 build=$2 shared=$3
  shift 3
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZO_BUILD_TESTS=OFF \
    -DBUILD_SHARED_LIBS="$shared" -DCMAKE_INSTALL_PREFIX=/nonexistent "$@" >/dev/null
  cmake --build "$build" >/dev/null
}

# The installed library directory and libzo.so's real file.
installed_libdir() {
  [[ -d $prefix ]] || fail "nothing is installed in $prefix"
  local pc
  pc=$(find "$prefix" -name 'zo.pc' | head -n 1)
  [[ -n $pc ]] || fail "no zo.pc in $prefix"
  (cd "$(dirname "$pc")/.." && pwd)
}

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

# find_package_consumers CHOICE EXPECTED_KIND CMAKE_ARGUMENT...: the C and
# C++ consumers, built through find_package(zo) and run.
find_package_consumers() {
  local choice=$1 expected=$2 language build
  shift 2
  for language in c cpp; do
    build="$scratch/consumer_${language}_$choice"
    cmake -S "$consumer/$language" -B "$build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" "$@" >/dev/null
    cmake --build "$build" >/dev/null
    "$build/consumer_$language"
    links_to "$expected" "$build/consumer_$language"
  done
}

# pkg_config_consumers MODULE KIND: the C and C++ consumers, built with the
# flags of MODULE.pc and run.
pkg_config_consumers() {
  local module=$1 kind=$2 libdir includedir libs
  libdir=$(installed_libdir)
  export PKG_CONFIG_PATH=$libdir/pkgconfig
  [[ $(pkg-config --variable=prefix "$module") == "$prefix" ]] ||
    fail "$module.pc prefix [$(pkg-config --variable=prefix "$module")]"
  [[ $(pkg-config --variable=libdir "$module") == "$libdir" ]] ||
    fail "$module.pc libdir [$(pkg-config --variable=libdir "$module")]"
  # The prefix holds a space, which pkg-config's output cannot quote, so
  # its words are taken one by one from each variable.
  includedir=$(pkg-config --variable=includedir "$module")
  local -a link
  if [[ $module == zo ]]; then link=(-L"$libdir" -lzo); else link=("$libdir/libzo.a"); fi
  libs=$(pkg-config --libs "$module" | sed 's/ *$//')
  [[ $libs == "${link[*]}" ]] || fail "$module.pc gives [$libs], expected [${link[*]}]"
  cc -std=c11 -Wall -Wextra -Werror -o "$scratch/pkg_c" "$consumer/c/consumer.c" -I"$includedir" \
    "${link[@]}" -Wl,-rpath,"$libdir"
  c++ -std=c++20 -Wall -Wextra -Werror -o "$scratch/pkg_cpp" "$consumer/cpp/consumer.cpp" -I"$includedir" \
    "${link[@]}" -Wl,-rpath,"$libdir"
  "$scratch/pkg_c"
  "$scratch/pkg_cpp"
  links_to "$kind" "$scratch/pkg_c"
}

rm -rf "$scratch"
mkdir -p "$scratch"
case $step in
  static_and_shared)
    rm -rf "$work/checked out" "$prefix" "$work/zo_static" "$work/zo_shared"
    copy_source "$source_dir"
    build_zo "$source_dir" "$work/zo_static" OFF
    cmake --install "$work/zo_static" --prefix "$prefix" >/dev/null
    build_zo "$source_dir" "$work/zo_shared" ON
    cmake --install "$work/zo_shared" --prefix "$prefix" >/dev/null
    libdir=$(installed_libdir)
    for installed in include/zo.h bin/zo_selftest share/man/man3/zo.3 share/man/man3/zo_strdup.3; do
      [[ -e $prefix/$installed ]] || fail "missing: $installed"
    done
    for routine in $routines; do
      [[ -e $prefix/share/man/man3/$routine.3 ]] || fail "no manual page for $routine"
    done
    grep -q '^\.TH ZO 3 [0-9-]* "zo [0-9.]*"' "$prefix/share/man/man3/zo.3" || fail "zo(3) has no version and date"
    ls "$libdir"/cmake/zo/{zoConfig.cmake,zoConfigVersion.cmake,zo-static-targets.cmake,zo-shared-targets.cmake} \
      >/dev/null
    [[ -e $libdir/libzo.a && -e $libdir/libzo.so ]] || fail "expected libzo.a and libzo.so side by side"
    echo "zo installs static and shared side by side in one prefix"
    ;;

  exports)
    library=$(readlink -f "$(installed_libdir)/libzo.so")
    expected=$(tr ' ' '\n' <<<"$routines" | sed '/^$/d; s/$/@@ZO_1/' | sort | tr '\n' ' ')
    exported=$(readelf --wide --dyn-syms "$library" | awk '$7 != "UND" && $4 == "FUNC" { print $8 }' | sort |
      tr '\n' ' ')
    [[ $exported == "$expected" ]] || fail "exports [$exported], expected [$expected]"
    objects=$(readelf --wide --dyn-syms "$library" | awk '$7 != "UND" && $4 == "OBJECT" { print $8 }' |
      grep -v '^ZO_1$' || true)
    [[ -z $objects ]] || fail "exports data [$objects]"
    soname=$(readelf --dynamic "$library" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
    [[ $soname == libzo.so.1 ]] || fail "soname [$soname], expected libzo.so.1"
    echo "libzo.so exports the six routines under ZO_1, and nothing else"
    ;;

  hardening)
    library=$(readlink -f "$(installed_libdir)/libzo.so")
    readelf --dynamic "$library" | grep -qE 'BIND_NOW|FLAGS.*NOW' || fail "not linked with -z now"
    readelf --wide --program-headers "$library" | grep -q GNU_RELRO || fail "no RELRO segment"
    stack=$(readelf --wide --program-headers "$library" | awk '$1 == "GNU_STACK" { print $7 }')
    [[ $stack == RW ]] || fail "GNU_STACK is [$stack], expected RW"
    if [[ $(uname -m) == x86_64 ]] && cc -fcf-protection=full -E -x c /dev/null >/dev/null 2>&1; then
      properties=$(readelf --notes "$library" | grep 'x86 feature' || true)
      [[ $properties == *IBT* && $properties == *SHSTK* ]] || fail "no IBT/SHSTK property: [$properties]"
    fi
    echo "libzo.so is hardened: full RELRO, no executable stack, IBT and SHSTK"
    ;;

  interpose)
    libdir=$(installed_libdir)
    cc -std=c11 -Wall -Wextra -Werror -o "$scratch/interpose" "$source_dir/tests/install/interpose/interpose.c" \
      -I"$prefix/include" "$(readlink -f "$libdir/libzo.so")" -Wl,-rpath,"$libdir"
    "$scratch/interpose"
    ;;

  selftest)
    readelf --dynamic "$prefix/bin/zo_selftest" | grep -q 'NEEDED.*libzo.so.1' ||
      fail "zo_selftest is not the shared build's"
    # Into a file: on /dev/null its null-buffer write would succeed and fail it.
    (cd "$scratch" && "$prefix/bin/zo_selftest" >report.txt) || fail "the installed self-test failed"
    cmake --install "$work/zo_static" --prefix "$scratch/static_only" >/dev/null
    ! readelf --dynamic "$scratch/static_only/bin/zo_selftest" | grep -qE 'RPATH|RUNPATH' ||
      fail "static zo_selftest has an RPATH"
    echo "the installed self-test runs against libzo.so, and a static one has no RPATH"
    ;;

  find_package_static | find_package_shared)
    kind=${step#find_package_}
    find_package_consumers "$kind" "$kind" -DZO_COMPONENTS="$kind"
    echo "find_package(zo COMPONENTS $kind) gives the $kind library"
    ;;

  find_package_default)
    # Where both kinds are installed, the default is the shared library,
    # and BUILD_SHARED_LIBS=OFF in the consumer picks the static one.
    find_package_consumers default shared
    find_package_consumers convention static -DBUILD_SHARED_LIBS=OFF
    echo "find_package(zo) gives the shared library, or the static one with BUILD_SHARED_LIBS=OFF"
    ;;

  pkg_config_zo)
    pkg_config_consumers zo shared
    echo "zo.pc gives the shared library"
    ;;

  pkg_config_zo_static)
    pkg_config_consumers zo-static static
    echo "zo-static.pc gives the static archive"
    ;;

  hidden_visibility)
    libdir=$(installed_libdir)
    cc -std=c11 -Wall -Wextra -Werror -fPIC -fvisibility=hidden -shared -o "$scratch/libplugin.so" \
      "$source_dir/tests/install/hidden/plugin.c" -I"$prefix/include" "$libdir/libzo.a"
    leaked=$(nm --dynamic --defined-only --format=just-symbols "$scratch/libplugin.so" | grep '^zo_' || true)
    [[ -z $leaked ]] || fail "libplugin.so exports [$leaked]"
    echo "a hidden-visibility shared library over libzo.a re-exports nothing of zo's"
    ;;

  absolute_libdir)
    copy_source "$scratch/zo"
    absolute_prefix=$scratch/absolute
    build_zo "$scratch/zo" "$scratch/build" ON -DCMAKE_INSTALL_PREFIX="$absolute_prefix" \
      -DCMAKE_INSTALL_LIBDIR="$absolute_prefix/lib-elsewhere"
    cmake --install "$scratch/build" >/dev/null
    [[ -e $absolute_prefix/lib-elsewhere/libzo.so.1 ]] || fail "libzo.so.1 is not in the absolute library directory"
    mkdir "$scratch/run"
    (cd "$scratch/run" && "$absolute_prefix/bin/zo_selftest" >report.txt) || fail "the installed self-test failed"
    echo "with an absolute CMAKE_INSTALL_LIBDIR, the installed self-test finds libzo.so"
    ;;

  *)
    fail "no step $step"
    ;;
esac
