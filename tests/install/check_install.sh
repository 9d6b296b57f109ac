#!/usr/bin/env bash
# One step of the install checks, each a CTest test of its own. The step
# "static_and_shared" builds zo static and shared from a copy of the
# project's files whose path holds a space, and installs both into one
# prefix; the others check what a consumer gets there: the exports and
# hardening of libzo.so, each kind through find_package and through
# pkg-config, a hidden-visibility library over libzo.a, the interposition
# program and the installed self-test. "static_and_shared" also installs
# each kind alone into a prefix of its own. The steps from
# "absolute_libdir" on build and install on their own.
# Usage: check_install.sh STEP SOURCE_DIR WORK_DIR "ROUTINE..."
set -euo pipefail
. "$(dirname "$0")/../script_environment.sh"
step=$1 source_tree=$2 work=$3 routines=$4
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*"; exit 1; }
# Outputs are read whole into a string before grep sees them: under
# pipefail, a grep -q that stops at its first match could otherwise fail the
# writer with SIGPIPE, and the check with it.

source_dir="$work/checked out/zo"
consumer=$source_dir/tests/install/consumer
prefix="$work/the prefix"
static_prefix="$work/static only"
shared_prefix="$work/shared only"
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
    grep -q ' [Tt] zo_strlen$' <<<"$(nm "$program")" || fail "$program does not hold zo_strlen"
  fi
}

# find_package_consumers CHOICE EXPECTED_KIND CMAKE_ARGUMENT...: the C and
# C++ consumers, built through find_package(zo) and run; what CMake said of
# each is in $scratch/consumer_LANGUAGE_CHOICE.log. The prefix is $prefix
# unless a -DCMAKE_PREFIX_PATH among the arguments says otherwise.
find_package_consumers() {
  local choice=$1 expected=$2 language build
  shift 2
  for language in c cpp; do
    build="$scratch/consumer_${language}_$choice"
    cmake -S "$consumer/$language" -B "$build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" "$@" >"$build.log" 2>&1 ||
      { cat "$build.log"; fail "configuring the $language consumer ($choice) failed"; }
    cmake --build "$build" >/dev/null
    bounded 30 "$build/consumer_$language"
    links_to "$expected" "$build/consumer_$language"
  done
}

# files_under DIR: every file and link under DIR, with its size and time,
# but CMake's install manifest, which `cmake --install` always writes into
# the build.
files_under() {
  (cd "$1" && find . ! -type d ! -name 'install_manifest*.txt' -printf '%p %s %T@\n' | sort)
}

# pkg_config_consumers MODULE KIND: the C and C++ consumers, built with the
# flags of MODULE.pc and run.
# pkg_config_words ARRAY ARGUMENT...: pkg-config's answer as words, in the
# array ARRAY. pkg-config writes a blank in a path as "\ ", which only the
# shell's own parsing undoes, as it does in a makefile's or a script's
# command line: eval parses the answer, which holds paths and flags alone.
pkg_config_words() {
  local array=$1 answer
  shift
  answer=$(pkg-config "$@")
  eval "$array=($answer)"
}

pkg_config_consumers() {
  local module=$1 kind=$2 libdir includedir libs
  libdir=$(installed_libdir)
  export PKG_CONFIG_PATH=$libdir/pkgconfig
  # The files find the prefix from where they lie: the paths they give are
  # the prefix's, once resolved. pkg-config writes the blank in the
  # prefix's path as "\ ", which no shell undoes in a command's output.
  local variable directory expected
  for variable in prefix libdir includedir; do
    directory=$(pkg-config --variable=$variable "$module")
    directory=${directory//\\ / }
    case $variable in
      prefix) expected=$prefix ;;
      libdir) expected=$libdir ;;
      includedir) expected=$prefix/include ;;
    esac
    [[ $(cd "$directory" && pwd -P) == $(cd "$expected" && pwd -P) ]] ||
      fail "$module.pc $variable [$directory], expected [$expected]"
  done
  # So its words are taken one by one from each variable.
  includedir=$(pkg-config --variable=includedir "$module")
  libdir=$(pkg-config --variable=libdir "$module")
  libs=$(pkg-config --libs "$module" | sed 's/ *$//')
  if [[ $module == zo ]]; then expected="-L$libdir -lzo"; else expected="$libdir/libzo.a"; fi
  [[ $libs == "$expected" ]] || fail "$module.pc gives [$libs], expected [$expected]"
  includedir=${includedir//\\ / }
  libdir=${libdir//\\ / }
  local -a link
  if [[ $module == zo ]]; then link=(-L"$libdir" -lzo); else link=("$libdir/libzo.a"); fi
  cc -std=c11 -Wall -Wextra -Werror -o "$scratch/pkg_c" "$consumer/c/consumer.c" -I"$includedir" \
    "${link[@]}" -Wl,-rpath,"$libdir"
  c++ -std=c++20 -Wall -Wextra -Werror -o "$scratch/pkg_cpp" "$consumer/cpp/consumer.cpp" -I"$includedir" \
    "${link[@]}" -Wl,-rpath,"$libdir"
  bounded 30 "$scratch/pkg_c"
  bounded 30 "$scratch/pkg_cpp"
  links_to "$kind" "$scratch/pkg_c"
}

rm -rf "$scratch"
mkdir -p "$scratch"
case $step in
  static_and_shared)
    rm -rf "$work/checked out" "$prefix" "$static_prefix" "$shared_prefix" "$work/zo_static" "$work/zo_shared"
    copy_source "$source_dir"
    build_zo "$source_dir" "$work/zo_static" OFF
    cmake --install "$work/zo_static" --prefix "$prefix" >/dev/null
    cmake --install "$work/zo_static" --prefix "$static_prefix" >/dev/null
    build_zo "$source_dir" "$work/zo_shared" ON
    cmake --install "$work/zo_shared" --prefix "$prefix" >/dev/null
    cmake --install "$work/zo_shared" --prefix "$shared_prefix" >/dev/null
    libdir=$(installed_libdir)
    for installed in include/zo.h bin/zo_selftest share/man/man3/zo.3 share/man/man3/zo_strdup.3 \
      share/doc/zo/README.md share/doc/zo/LICENSE share/doc/zo/CHANGELOG.md; do
      [[ -e $prefix/$installed ]] || fail "missing: $installed"
    done
    for routine in $routines; do
      [[ -e $prefix/share/man/man3/$routine.3 ]] || fail "no manual page for $routine"
    done
    grep -q '^\.TH ZO 3 [0-9-]* "zo [0-9.]*\(~dev\)\{0,1\}"' "$prefix/share/man/man3/zo.3" || fail "zo(3) has no version and date"
    ls "$libdir"/cmake/zo/{zoConfig.cmake,zoConfigVersion.cmake,zo-static-targets.cmake,zo-shared-targets.cmake} \
      >/dev/null
    [[ -e $libdir/libzo.a && -e $libdir/libzo.so ]] || fail "expected libzo.a and libzo.so side by side"
    echo "zo installs static and shared side by side in one prefix"
    ;;

  exports)
    library=$(readlink -f "$(installed_libdir)/libzo.so")
    "$here/../check_abi_list.sh" "$source_tree/abi/$(uname -m)/libzo.abilist" readelf "$library" ||
      fail "the installed libzo.so does not export what the ABI list says"
    soname=$(readelf --dynamic "$library" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
    [[ $soname == libzo.so.1 ]] || fail "soname [$soname], expected libzo.so.1"
    echo "libzo.so exports what its ABI list says, and nothing else"
    ;;

  hardening)
    library=$(readlink -f "$(installed_libdir)/libzo.so")
    grep -qE 'BIND_NOW|FLAGS.*NOW' <<<"$(readelf --dynamic "$library")" || fail "not linked with -z now"
    grep -q GNU_RELRO <<<"$(readelf --wide --program-headers "$library")" || fail "no RELRO segment"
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
    bounded 30 "$scratch/interpose"
    ;;

  selftest)
    grep -q 'NEEDED.*libzo.so.1' <<<"$(readelf --dynamic "$prefix/bin/zo_selftest")" ||
      fail "zo_selftest is not the shared build's"
    # Into a file: on /dev/null its null-buffer write would succeed and fail it.
    (cd "$scratch" && bounded 30 "$prefix/bin/zo_selftest" >report.txt) || fail "the installed self-test failed"
    ! grep -qE 'RPATH|RUNPATH' <<<"$(readelf --dynamic "$static_prefix/bin/zo_selftest")" ||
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

  find_package_one_kind_installed)
    # A preference between kinds gives way where only the other is installed.
    find_package_consumers static_alone static -DCMAKE_PREFIX_PATH="$static_prefix" -DBUILD_SHARED_LIBS=ON
    grep -q "the shared library is not installed in .*zo::zo is the static one" "$scratch/consumer_c_static_alone.log" ||
      fail "no status line says that the static library stands in for the shared one"
    find_package_consumers shared_alone shared -DCMAKE_PREFIX_PATH="$shared_prefix" -DBUILD_SHARED_LIBS=OFF
    grep -q "the static library is not installed in .*zo::zo is the shared one" "$scratch/consumer_c_shared_alone.log" ||
      fail "no status line says that the shared library stands in for the static one"
    echo "where one kind is installed, find_package(zo) uses it whatever the preference"
    ;;

  find_package_components)
    find_package_consumers optional static -DCMAKE_PREFIX_PATH="$static_prefix" -DZO_COMPONENTS=static \
      -DZO_OPTIONAL_COMPONENTS=shared
    grep -q "found: zo_static_FOUND=TRUE zo_shared_FOUND=FALSE" "$scratch/consumer_c_optional.log" ||
      fail "an optional shared component that is not installed: $(grep found: "$scratch/consumer_c_optional.log")"
    if cmake -S "$consumer/c" -B "$scratch/required" -G Ninja -DCMAKE_PREFIX_PATH="$static_prefix" \
      -DZO_COMPONENTS=shared >"$scratch/required.log" 2>&1; then
      fail "a required shared component that is not installed was found"
    fi
    grep -q "the shared zo library is not installed in .*(installed: static)" <<<"$(tr -s ' \n' '  ' <"$scratch/required.log")" ||
      { cat "$scratch/required.log"; fail "a missing required component does not say which kinds are installed"; }
    # A component that zo does not have: optional, it is only not found;
    # required, it fails the package and the message names the real ones.
    find_package_consumers unknown_optional static -DCMAKE_PREFIX_PATH="$static_prefix" -DZO_COMPONENTS=static \
      -DZO_OPTIONAL_COMPONENTS=dynamic
    grep -q "found: zo_static_FOUND=TRUE" "$scratch/consumer_c_unknown_optional.log" ||
      fail "an unknown optional component fails the package"
    grep -q "zo_dynamic_FOUND=FALSE" "$scratch/consumer_c_unknown_optional.log" ||
      fail "an unknown optional component is not said to be missing: $(grep found: "$scratch/consumer_c_unknown_optional.log")"
    if cmake -S "$consumer/c" -B "$scratch/unknown_required" -G Ninja -DCMAKE_PREFIX_PATH="$static_prefix" \
      -DZO_COMPONENTS=dynamic >"$scratch/unknown_required.log" 2>&1; then
      fail "an unknown required component was found"
    fi
    grep -q "zo has no component dynamic: its components are static and shared" \
      <<<"$(tr -s ' \n' '  ' <"$scratch/unknown_required.log")" ||
      { cat "$scratch/unknown_required.log"; fail "an unknown required component does not name the real ones"; }
    echo "COMPONENTS are required and OPTIONAL_COMPONENTS only set zo_<component>_FOUND"
    ;;

  c_program_in_a_cpp_project)
    # Linked with every library it is given (--no-as-needed), a C program
    # needs the C library alone, and libzo.so.1 for the shared kind: the
    # CMake targets do not ask for the C++ compiler's driver.
    for kind in static shared; do
      build=$scratch/$kind
      cmake -S "$consumer/mixed" -B "$build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DZO_COMPONENTS=$kind \
        -DCMAKE_EXE_LINKER_FLAGS=-Wl,--no-as-needed >/dev/null
      cmake --build "$build" >/dev/null
      bounded 30 "$build/consumer_mixed"
      needed=$(readelf --dynamic "$build/consumer_mixed" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | tr '\n' ' ')
      expected="libc.so.6 "
      [[ $kind == shared ]] && expected="libc.so.6 libzo.so.1 "
      [[ $needed == "$expected" ]] || fail "the C program linked with the $kind zo needs [$needed], expected [$expected]"
    done
    echo "a C program in a C and C++ project is linked as C, against the C library and zo alone"
    ;;

  meson_consumers)
    # dependency('zo') in Meson, through pkg-config and through zo's CMake
    # package, for the shared library. Meson gives the program a RUNPATH to
    # the library from pkg-config's -L, but none through CMake: that one
    # runs with LD_LIBRARY_PATH, as the README says.
    libdir=$(installed_libdir)
    project=$scratch/project
    mkdir -p "$project"
    cp "$consumer/meson/meson.build" "$consumer/meson/meson_options.txt" "$consumer/c/consumer.c" "$project/"
    for method in pkg-config cmake; do
      build=$scratch/$method
      meson setup "$build" "$project" -Dzo_method=$method -Dpkg_config_path="$libdir/pkgconfig" \
        -Dcmake_prefix_path="$prefix" >"$build.log" 2>&1 || { cat "$build.log"; fail "meson setup ($method) failed"; }
      ninja -C "$build" >/dev/null || fail "the Meson consumer ($method) does not build"
      links_to shared "$build/consumer_meson"
      if [[ $method == cmake ]]; then
        LD_LIBRARY_PATH=$libdir "$build/consumer_meson"
      else
        bounded 30 "$build/consumer_meson"
      fi
    done
    echo "dependency('zo') in Meson finds zo through pkg-config and through CMake"
    ;;

  pkg_config_zo)
    pkg_config_consumers zo shared
    echo "zo.pc gives the shared library"
    ;;

  pkg_config_zo_static)
    pkg_config_consumers zo-static static
    echo "zo-static.pc gives the static archive"
    ;;

  readme_example)
    # The README's C example, built as the README builds it, against what
    # was installed and against the first command's build in a copy of the
    # checkout, prints what the README says it prints.
    readme=$source_tree/README.md
    sed -n '/^```c$/,/^```$/{/^```/d;p}' "$readme" >"$scratch/example.c"
    expected=$(awk '/^```c$/ { seen_c = 1 } seen_c && /^```text$/ { on = 1; next } on && /^```$/ { exit } on' "$readme")
    [[ -s $scratch/example.c && -n $expected ]] || fail "the README has no C example with its output"
    # The commands, from the paragraph between the example and its output.
    build_lines=$(awk '/^```c$/ { seen_c = 1 } seen_c && /^```$/ { after = 1; next } after && /^```text$/ { exit }
      after' "$readme" | tr '\n' ' ')
    in_checkout=$(grep -o '`cc [^`]*libzo\.a`' <<<"$build_lines" | tr -d '`')
    [[ -n $in_checkout ]] || fail "the README does not say how to build its example after the first command"
    checkout=$scratch/checkout
    "$source_tree/tests/copy_project.sh" "$source_tree" "$checkout"
    cp "$scratch/example.c" "$checkout/"
    (cd "$checkout" && cmake --workflow --preset selftest >"$scratch/selftest.log" 2>&1) ||
      { cat "$scratch/selftest.log"; fail "the first command failed in a copy of the checkout"; }
    # shellcheck disable=SC2086
    (cd "$checkout" && $in_checkout -o example) || fail "the README's example does not build as: $in_checkout"
    output=$(bounded 10 "$checkout/example") || fail "the README's example, built in the checkout, exits with status $?"
    [[ $output == "$expected" ]] || { echo "$output"; fail "the README's example, built in the checkout, does not print what the README says"; }
    echo "the README's example builds after the first command: $in_checkout"
    libdir=$(installed_libdir)
    export PKG_CONFIG_PATH=$libdir/pkgconfig
    pkg_config_words flags --cflags --libs zo
    cc -std=c11 -Wall -Wextra -Werror -o "$scratch/example" "$scratch/example.c" "${flags[@]}" \
      -Wl,-rpath,"$libdir" || fail "the README's example does not build"
    output=$(bounded 10 "$scratch/example") || fail "the README's example exits with status $?"
    if [[ $output != "$expected" ]]; then
      echo "expected:"
      echo "$expected"
      echo "printed:"
      echo "$output"
      fail "the README's example does not print what the README says"
    fi
    echo "the README's example prints what the README says"
    ;;

  manual_pages)
    # Every installed page renders without a warning, its tables too.
    (cd "$prefix/share/man" && for page in man*/*; do
      warnings=$(groff -t -man -ww -z "$page" 2>&1)
      [[ -z $warnings ]] || fail "groff warns on $page: $warnings"
    done)
    # Each routine's page is a symbolic link to zo(3), which man reads from
    # anywhere, not only from inside a manual tree.
    for routine in $routines; do
      alias_page=$prefix/share/man/man3/$routine.3
      [[ -L $alias_page && $(readlink "$alias_page") == zo.3 ]] ||
        fail "man3/$routine.3 is not a symbolic link to zo.3"
      if command -v man >/dev/null; then
        # man's system-call filter refuses what a preloaded library may need
        # (libfaketime's semaphores); the pages are zo's own.
        page=$(cd / && MANWIDTH=80 MAN_DISABLE_SECCOMP=1 man -l "$alias_page" 2>&1) ||
          fail "man -l $alias_page: $page"
        [[ $page == *"$routine"* && $page == *NAME* ]] || fail "man -l $alias_page does not show zo(3)"
      fi
    done
    # zo(3)'s example, taken out of the page as installed, built against the
    # static library and run: the same bytes on a terminal and in a pipe,
    # ending its last line. (The page builds it through pkg-config, whose
    # output cannot hold this prefix's blank.)
    sed -n '/^\.EX$/,/^\.EE$/p' "$prefix/share/man/man3/zo.3" | awk '/^\.EX$/ { n++; next } /^\.EE$/ { next } n == 1' |
      sed 's/\\e/\\/g; s/\\-/-/g' >"$scratch/app.c"
    grep -q 'int main' "$scratch/app.c" || fail "no example program in zo(3)"
    cc -std=c11 -Wall -Wextra -Werror -o "$scratch/app" "$scratch/app.c" -I"$prefix/include" \
      "$(installed_libdir)/libzo.a"
    cc -std=c11 -Wall -Wextra -o "$scratch/run_on_terminal" "$source_dir/tests/run_on_terminal.c"
    (cd "$scratch" && ./run_on_terminal terminal.txt ./app) || fail "the example failed on a terminal"
    (cd "$scratch" && ./app | cat >pipe.txt) || fail "the example failed in a pipe"
    cmp "$scratch/terminal.txt" "$scratch/pipe.txt" ||
      fail "the example prints [$(cat -A "$scratch/terminal.txt")] on a terminal, [$(cat -A "$scratch/pipe.txt")] in a pipe"
    [[ $(tail -c 1 "$scratch/pipe.txt" | od -An -c | tr -d ' ') == '\n' ]] || fail "the example's last line has no end"
    echo "every installed page renders cleanly, and zo(3)'s example prints the same bytes anywhere"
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
    (cd "$scratch/run" && bounded 30 "$absolute_prefix/bin/zo_selftest" >report.txt) || fail "the installed self-test failed"
    if command -v pkg-config >/dev/null; then
      # An absolute library directory tells nothing of the prefix, so zo.pc
      # names both as they were configured.
      export PKG_CONFIG_PATH=$absolute_prefix/lib-elsewhere/pkgconfig
      pkg_config_words libdir --variable=libdir zo
      [[ ${libdir[*]} == "$absolute_prefix/lib-elsewhere" ]] || fail "zo.pc libdir [${libdir[*]}]"
      pkg_config_words includedir --variable=includedir zo
      [[ ${includedir[*]} == "$absolute_prefix/include" ]] || fail "zo.pc includedir [${includedir[*]}]"
      pkg_config_words flags --cflags --libs zo
      cc -std=c11 -o "$scratch/consumer" "$scratch/zo/tests/install/consumer/c/consumer.c" "${flags[@]}" \
        -Wl,-rpath,"$absolute_prefix/lib-elsewhere"
      bounded 30 "$scratch/consumer"
    fi
    echo "with an absolute CMAKE_INSTALL_LIBDIR, the installed self-test finds libzo.so, and zo.pc holds"
    ;;

  uninstall_with_the_readme_line)
    # The README's uninstall line, run on an install whose prefix has a
    # blank, removes every file of the manifest and nothing else: not a
    # file named after the prefix's first word.
    copy_source "$scratch/zo"
    build_zo "$scratch/zo" "$scratch/build" ON
    cmake --install "$scratch/build" --prefix "$scratch/pre fix" >/dev/null
    echo "not zo's" >"$scratch/pre"
    manifest=$scratch/build/install_manifest.txt
    line=$(sed -n 's/ *#.*//; /^xargs .*install_manifest\.txt$/p' "$source_tree/README.md")
    [[ -n $line ]] || fail "the README has no uninstall line"
    (cd "$scratch" && bash -c "${line/build\/shared\/install_manifest.txt/\"\$1\"}" uninstall "$manifest") ||
      fail "the README's uninstall line failed: $line"
    [[ -f $scratch/pre && $(<"$scratch/pre") == "not zo's" ]] || fail "the uninstall line removed $scratch/pre"
    left=$(find "$scratch/pre fix" -type f -o -type l)
    [[ -z $left ]] || fail "the uninstall line left: $left"
    echo "the README's uninstall line removes the installed files, blanks in the prefix included, and nothing else"
    ;;

  install_only_copies)
    # An install by another user (root, into a system prefix) must leave the
    # build as it was, or the build's owner could not install it again.
    copy_source "$scratch/zo"
    build_zo "$scratch/zo" "$scratch/build" ON
    before=$(files_under "$scratch/build")
    DESTDIR="$scratch/staged" cmake --install "$scratch/build" --prefix /usr/local >/dev/null
    cmake --install "$scratch/build" --prefix "$scratch/prefix" >/dev/null
    after=$(files_under "$scratch/build")
    [[ $before == "$after" ]] || fail "cmake --install changed the build tree: $(diff <(echo "$before") <(echo "$after"))"
    [[ -e $scratch/staged/usr/local/include/zo.h ]] || fail "DESTDIR was not honoured"
    echo "cmake --install only copies"
    ;;

  install_after_another_user)
    # Root installs a user's build, then the user installs it again: the
    # second install must succeed. Exit 77 (skipped) where that cannot be
    # tried: where this process cannot become another user, as a process
    # that is not root, or a root without CAP_SETUID or CAP_SETGID (many
    # containers), cannot. That is tried, not guessed from the user id.
    if ! command -v setpriv >/dev/null; then
      skip "setpriv is not installed, so the install cannot be tried as two users"
    fi
    if ! refusal=$(setpriv --reuid=65534 --regid=65534 --clear-groups true 2>&1); then
      skip "this process cannot become another user to install as two users: $refusal"
    fi
    # A place the unprivileged user can reach, whatever lies above the build.
    shared=$(mktemp -d)
    trap 'rm -rf "$shared"' EXIT
    chmod 0755 "$shared"
    copy_source "$shared/zo"
    chown -R 65534:65534 "$shared"
    as_user() { setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$shared" "$@"; }
    as_user cmake -S "$shared/zo" -B "$shared/build" -G Ninja -DZO_BUILD_TESTS=OFF >/dev/null ||
      fail "the unprivileged user cannot configure zo"
    as_user cmake --build "$shared/build" >/dev/null
    cmake --install "$shared/build" --prefix "$scratch/root prefix" >/dev/null
    as_user cmake --install "$shared/build" --prefix "$shared/user prefix" >"$scratch/user.log" 2>&1 ||
      { cat "$scratch/user.log"; fail "the user's install after root's failed"; }
    [[ -e $shared/user\ prefix/include/zo.h ]] || fail "the user's install is incomplete"
    echo "a user installs their build again after root has installed it"
    ;;

  selftest_not_installed)
    # The tests build the self-test for themselves; ZO_BUILD_SELFTEST=OFF
    # keeps it out of the install all the same.
    copy_source "$scratch/zo"
    cmake -S "$scratch/zo" -B "$scratch/build" -G Ninja -DZO_BUILD_TESTS=ON -DZO_BUILD_SELFTEST=OFF >/dev/null
    cmake --build "$scratch/build" --target zo zo_selftest >/dev/null
    cmake --install "$scratch/build" --prefix "$scratch/prefix" >/dev/null
    [[ -s $scratch/build/install_manifest.txt ]] || fail "no install manifest"
    ! grep zo_selftest "$scratch/build/install_manifest.txt" || fail "zo_selftest is installed"
    echo "ZO_BUILD_SELFTEST=OFF installs no zo_selftest"
    ;;

  pkg_config_moved_prefix)
    # Both kinds installed, then the prefix moved elsewhere: the pkg-config
    # files follow it.
    copy_source "$scratch/zo"
    build_zo "$scratch/zo" "$scratch/static" OFF
    build_zo "$scratch/zo" "$scratch/shared" ON
    cmake --install "$scratch/static" --prefix "$scratch/first" >/dev/null
    cmake --install "$scratch/shared" --prefix "$scratch/first" >/dev/null
    mv "$scratch/first" "$scratch/moved"
    export PKG_CONFIG_PATH=$(dirname "$(find "$scratch/moved" -name zo.pc)")
    for module in zo zo-static; do
      pkg_config_words cflags --cflags "$module"
      [[ ${cflags[0]} == -I$scratch/moved/* ]] || fail "$module.pc gives [${cflags[*]}] for the moved prefix"
      pkg_config_words flags --cflags --libs "$module"
      pkg_config_words libdir --variable=libdir "$module"
      cc -std=c11 -Wall -Wextra -Werror -o "$scratch/moved_$module" "$scratch/zo/tests/install/consumer/c/consumer.c" \
        "${flags[@]}" -Wl,-rpath,"${libdir[0]}"
      "$scratch/moved_$module"
    done
    echo "a moved prefix: pkg-config still gives the right flags"
    ;;

  *)
    fail "no step $step"
    ;;
esac
