#!/usr/bin/env bash
# test-on-linux.sh [ARCH...]: boots each architecture's real Linux kernel
# under qemu-system, with the suite's guest init (tests/linux/guest_init.c)
# as its only process, and runs there the self-test, whose file and terminal
# reports must be the fixtures' byte for byte, and the suite's programs that
# exercise the library, from that architecture's preset build. Without an
# argument, or with "all", all fifteen and the five compat guests; ARCH is
# a preset's name, x86_64 for the native test preset, PRESET-on-ARCH for a
# 32-bit preset on a 64-bit kernel (i386-on-x86_64, armhf-on-aarch64,
# armel-on-aarch64, mipsel-on-mips64el, powerpc-on-ppc64), or a musl
# preset (musl-aarch64 ... musl-s390x; "musl" for the eight) on its
# architecture's kernel.
#
# Debian's own kernel is booted where Debian 12 ships one; for the others it
# is built from Debian's linux-source-6.1 with tinyconfig and the fragments
# in tests/linux/kernels/. Kernels, builds and initramfs images are kept
# under build/linux/, so that a second run builds no kernel again.
#
# A guest passes when every program passed and skipped nothing but what
# tests/linux/guest_init.c allows, each skip printed; its verdict counts
# only as the last on its console and with the token that this run made
# for that boot.
#
# Installs what it lacks (packages, and a foreign architecture for a Debian
# kernel), as root or through sudo; exits 3 when it cannot. Prints each
# architecture's verdict and "N passed, M failed", and exits 0 only when
# every guest passed.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
work=$source_dir/build/linux
all_architectures="x86_64 i386 aarch64 armhf armel riscv64 mips64el mipsel ppc64el ppc64 powerpc s390x sparc64 hppa m68k
i386-on-x86_64 armhf-on-aarch64 armel-on-aarch64 mipsel-on-mips64el powerpc-on-ppc64"
# The musl builds, each on its architecture's kernel, when named.
musl_architectures="musl-aarch64 musl-armhf musl-armel musl-i386 musl-mips64el musl-mipsel musl-ppc64el musl-s390x"
# The suite's programs that exercise the library, on GoogleTest and plain;
# the others check builds, packages and tools, which the host does.
guest_gtest_programs="zo_kernel_answers_test zo_wrappers_test zo_string_routines_test zo_guard_pages_test
zo_allocation_test zo_strcmp_reference_test zo_stress_test"
guest_plain_programs="zo_clobber_test"
# A musl build has no GoogleTest: its C programs over the library.
musl_gtest_programs=
musl_plain_programs="zo_clobber_test zo_c_consumer"
# A guest that has not powered off by then is stopped, as a failure.
boot_deadline=900

usage() {
  echo "usage: $0 [ARCH...]" >&2
  echo "architectures: $all_architectures $musl_architectures" >&2
  exit 2
}

# machine ARCH: sets what ARCH boots with. ARCH is an architecture;
# PRESET-on-ARCH, that 32-bit preset's programs on ARCH's 64-bit kernel,
# through its compat entry; or musl-ARCH, that musl preset on ARCH's kernel.
#   preset: the preset whose build is tested; kernel: the architecture
#   whose kernel boots; debian_arch and flavour: the Debian kernel package,
#   or kernel_arch, cross and image: the kernel built here; qemu, qemu_args,
#   console and append (more of the kernel's command line): the machine.
machine() {
  local compat=
  kernel=${1##*-on-}
  case $1 in
    i386-on-x86_64 | armhf-on-aarch64 | armel-on-aarch64 | mipsel-on-mips64el | powerpc-on-ppc64) compat=${1%%-on-*} ;;
    musl-aarch64 | musl-armhf | musl-armel | musl-i386 | musl-mips64el | musl-mipsel | musl-ppc64el | musl-s390x)
      compat=$1 kernel=${1#musl-} ;;
    *-on-* | musl-*) echo "$0: no architecture \"$1\"" >&2; usage ;;
  esac
  preset=$kernel debian_arch= flavour= kernel_arch= cross= image=vmlinux qemu_args=() console=ttyS0 append=
  case $kernel in
    x86_64) preset=test debian_arch=amd64 flavour=cloud-amd64 qemu=qemu-system-x86_64 qemu_args=(-M pc)
      append=i8042.noaux ;;
    i386) debian_arch=i386 flavour=686 qemu=qemu-system-i386 qemu_args=(-M pc) append=i8042.noaux ;;
    aarch64) debian_arch=arm64 flavour=cloud-arm64 qemu=qemu-system-aarch64 qemu_args=(-M virt -cpu cortex-a53)
      console=ttyAMA0 ;;
    # armel's own userland runs on the ARMv7 kernel, which -M virt boots.
    armhf | armel) debian_arch=armhf flavour=armmp qemu=qemu-system-arm qemu_args=(-M virt) console=ttyAMA0 ;;
    mips64el) debian_arch=mips64el flavour=5kc-malta qemu=qemu-system-mips64el
      qemu_args=(-M malta -cpu MIPS64R2-generic) ;;
    mipsel) debian_arch=mipsel flavour=4kc-malta qemu=qemu-system-mipsel qemu_args=(-M malta) ;;
    ppc64el) debian_arch=ppc64el flavour=powerpc64le qemu=qemu-system-ppc64
      qemu_args=(-M pseries,x-vof=on -cpu POWER9) console=hvc0 ;;
    s390x) debian_arch=s390x flavour=s390x qemu=qemu-system-s390x qemu_args=(-M s390-ccw-virtio) console=ttysclp0 ;;
    riscv64) kernel_arch=riscv cross=riscv64-linux-gnu- image=arch/riscv/boot/Image qemu=qemu-system-riscv64
      qemu_args=(-M virt) ;;
    ppc64) kernel_arch=powerpc cross=powerpc64-linux-gnu- qemu=qemu-system-ppc64
      qemu_args=(-M pseries,x-vof=on -cpu POWER9) console=hvc0 ;;
    powerpc) kernel_arch=powerpc cross=powerpc-linux-gnu- qemu=qemu-system-ppc qemu_args=(-M g3beige) ;;
    sparc64) kernel_arch=sparc cross=sparc64-linux-gnu- qemu=qemu-system-sparc64 qemu_args=(-M sun4u) ;;
    hppa) kernel_arch=parisc cross=hppa-linux-gnu- qemu=qemu-system-hppa qemu_args=(-M hppa) ;;
    m68k) kernel_arch=m68k cross=m68k-linux-gnu- qemu=qemu-system-m68k qemu_args=(-M virt) console=ttyGF0 ;;
    *) echo "$0: no architecture \"$1\"" >&2; usage ;;
  esac
  preset=${compat:-$preset}
}

# "all" stands for the twenty, "musl" for the eight musl builds; each list
# may run over several lines.
architectures=()
for arch in "${@:-all}"; do
  case $arch in
    all) read -r -d '' -a group <<<"$all_architectures" || true; architectures+=("${group[@]}") ;;
    musl) read -r -d '' -a group <<<"$musl_architectures" || true; architectures+=("${group[@]}") ;;
    *) architectures+=("$arch") ;;
  esac
done
for arch in "${architectures[@]}"; do machine "$arch"; done

as_root() {
  if ((EUID == 0)); then
    "$@"
  elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    sudo -n "$@"
  else
    echo "$0: this needs root to run: $*" >&2
    exit 3
  fi
}

# What the machines and the kernel builds need (the cross compilers come with
# the presets), and each preset's build.
presets=$(for arch in "${architectures[@]}"; do machine "$arch"; echo "$preset"; done | sort -u)
# shellcheck disable=SC2086
scripts/install-dependencies.sh linux $presets

mkdir -p "$work"

# The Debian kernel of ARCH in $work/kernels/ARCH, downloaded once. ARCH is
# the kernel's, from machine().
debian_kernel() {
  local arch=$1 directory=$work/kernels/$1 package
  [[ -s $directory/kernel ]] && return 0
  if ! { dpkg --print-architecture && dpkg --print-foreign-architectures; } | grep -qx "$debian_arch" ||
    ! apt-cache show "linux-image-$flavour:$debian_arch" >/dev/null 2>&1; then
    as_root dpkg --add-architecture "$debian_arch"
    as_root apt-get update >/dev/null
  fi
  package=$(apt-cache depends "linux-image-$flavour:$debian_arch" | sed -n 's/^ *Depends: \(linux-image-[^ ]*\).*/\1/p' |
    head -n1)
  [[ -n $package ]] || { echo "$arch: Debian's archive has no linux-image-$flavour:$debian_arch" >&2; return 1; }
  rm -rf "$directory"
  mkdir -p "$directory/deb"
  (cd "$directory/deb" && apt-get download "$package" >/dev/null 2>&1) ||
    (cd "$directory/deb" && as_root apt-get download "$package" >/dev/null)
  dpkg-deb --fsys-tarfile "$directory"/deb/*.deb | tar -x -C "$directory/deb" ./boot
  find "$directory/deb/boot" -name 'vmlinu[xz]-*' -exec cp {} "$directory/kernel" \;
  rm -rf "$directory/deb"
  echo "$arch: Debian's $package"
}

# The kernel of ARCH built from linux-source-6.1 in $work/kernels/ARCH, once
# for each set of its configuration fragments.
built_kernel() {
  local arch=$1 directory=$work/kernels/$1 fragments stamp jobs
  fragments=("$source_dir/tests/linux/kernels/common.config" "$source_dir/tests/linux/kernels/$arch.config")
  stamp=$(cat "${fragments[@]}" | sha256sum | cut -c1-16)
  [[ -s $directory/kernel && $(cat "$directory/stamp" 2>/dev/null) == "$stamp" ]] && return 0
  if [[ ! -d $work/linux-source-6.1 ]]; then
    tar -xf /usr/src/linux-source-6.1.tar.xz -C "$work"
  fi
  jobs=$(nproc)
  rm -rf "$directory"
  mkdir -p "$directory/build"
  local kmake=(make -C "$work/linux-source-6.1" O="$directory/build" ARCH="$kernel_arch" CROSS_COMPILE="$cross")
  "${kmake[@]}" tinyconfig >"$directory/build.log" 2>&1
  grep -h '^CONFIG_' "${fragments[@]}" >>"$directory/build/.config"
  "${kmake[@]}" olddefconfig >>"$directory/build.log" 2>&1
  local option lost=()
  while read -r option; do
    grep -qx "$option" "$directory/build/.config" || lost+=("$option")
  done < <(grep -h '^CONFIG_' "${fragments[@]}")
  if ((${#lost[@]})); then
    echo "$arch: the kernel's configuration did not take ${lost[*]}" >&2
    return 1
  fi
  echo "$arch: building Linux from linux-source-6.1 ($jobs jobs)"
  if ! "${kmake[@]}" -j"$jobs" "${image#arch/*/boot/}" >>"$directory/build.log" 2>&1; then
    tail -n 20 "$directory/build.log" >&2
    return 1
  fi
  cp "$directory/build/$image" "$directory/kernel"
  echo "$stamp" >"$directory/stamp"
  rm -rf "$directory/build"
}

# cache_value BUILD_DIR NAME: a variable of that build's CMake cache.
cache_value() {
  sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"
}
# compiler BUILD_DIR LANGUAGE: the compiler that build uses for C or CXX,
# which a toolchain file sets outside the cache.
compiler() {
  sed -n "s/^set(CMAKE_$2_COMPILER \"\(.*\)\")/\1/p" "$1"/CMakeFiles/*/CMake"$2"Compiler.cmake | head -n1
}

# The initramfs of ARCH: the guest init, the programs, the shared objects
# they need from the preset's C library, and the fixture.
initramfs() {
  local arch=$1 build=$source_dir/build/$preset root=$work/root/$1 cc cxx strip interpreter
  cc=$(compiler "$build" C)
  cxx=$(compiler "$build" CXX)
  strip=$(cache_value "$build" CMAKE_STRIP)
  rm -rf "$root"
  mkdir -p "$root/zo/bin" "$root/zo/lib"
  "$cc" -std=c11 -O2 -Wall -Wextra -Werror -static -o "$root/init" "$source_dir/tests/linux/guest_init.c"
  cp "$build/zo_selftest" "$build/tests/zo_run_on_terminal" "$root/zo/bin/"
  cp "$source_dir/tests/fixtures/report_terminal.txt" "$root/zo/"
  local programs_of=guest
  if [[ $preset == musl-* ]]; then
    # musl orders a file's report its own way (docs/report-buffering.md).
    cp "$source_dir/tests/fixtures/report_file_musl.txt" "$root/zo/report_file.txt"
    programs_of=musl
  else
    cp "$source_dir/tests/fixtures/report_file.txt" "$root/zo/"
  fi
  : >"$root/zo/programs"
  local program kind
  for kind in gtest plain; do
    local list=${programs_of}_${kind}_programs
    for program in ${!list}; do
      cp "$build/tests/$program" "$root/zo/bin/"
      echo "$kind $program" >>"$root/zo/programs"
    done
  done
  # This boot's token, which the guest's verdict must carry.
  od -An -N16 -tx1 /dev/urandom | tr -d ' \n' >"$work/root/$arch.token"
  cp "$work/root/$arch.token" "$root/zo/token"
  "$strip" "$root/init" "$root"/zo/bin/*
  # The shared objects, found as the compiler finds them, and what they need;
  # the dynamic loader, which the C library names too, goes where the
  # programs name it.
  interpreter=$(LC_ALL=C readelf -l "$build/zo_selftest" | sed -n 's/.*interpreter: \(.*\)]/\1/p')
  local queue=("$root"/zo/bin/*) seen=" ${interpreter##*/} " object needed path
  while ((${#queue[@]})); do
    object=${queue[0]}
    queue=("${queue[@]:1}")
    for needed in $(LC_ALL=C readelf -d "$object" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
      [[ $seen == *" $needed "* ]] && continue
      seen+="$needed "
      path=$("$cxx" -print-file-name="$needed")
      [[ $path == /* ]] || { echo "$arch: $cxx cannot find $needed" >&2; return 1; }
      cp -L "$path" "$root/zo/lib/$needed"
      queue+=("$root/zo/lib/$needed")
    done
  done
  if [[ -n $interpreter ]]; then
    # A cross C library lives under /usr/TRIPLE, the host's own at /.
    path=/usr/$("$cc" -dumpmachine)$interpreter
    [[ -e $path ]] || path=$interpreter
    mkdir -p "$root$(dirname "$interpreter")"
    cp -L "$path" "$root$interpreter"
  fi
  (cd "$root" && find . | LC_ALL=C sort | cpio -o -H newc --quiet | gzip -1) >"$work/root/$arch.cpio.gz"
  rm -rf "$root"
}

# verdict_line ARCH: the last verdict on ARCH's console, with no carriage
# return.
verdict_line() {
  grep -a '^zo-guest: verdict ' "$work/logs/$1.log" | tr -d '\r' | tail -n1
}

# boot ARCH: runs the guest; its console in $work/logs/ARCH.log. The guest
# powers itself off; one that has given its verdict, with this boot's token,
# and is still up 10 s later is stopped, as one still running after the
# deadline is.
boot() {
  local arch=$1 log=$work/logs/$1.log guest seconds token
  token=$(cat "$work/root/$arch.token")
  timeout --kill-after=10 "$boot_deadline" "$qemu" "${qemu_args[@]}" -m 512M -nographic -no-reboot \
    -kernel "$work/kernels/$kernel/kernel" -initrd "$work/root/$arch.cpio.gz" \
    -append "console=$console rdinit=/init panic=-1 $append" \
    </dev/null >"$log" 2>&1 &
  guest=$!
  for ((seconds = 0; seconds < boot_deadline + 20; ++seconds)); do
    kill -0 "$guest" 2>/dev/null || break
    if grep -aq "^zo-guest: verdict .*, token $token" "$log"; then
      for ((seconds = 0; seconds < 10; ++seconds)); do
        kill -0 "$guest" 2>/dev/null || break
        sleep 1
      done
      kill "$guest" 2>/dev/null || true
      break
    fi
    sleep 1
  done
  wait "$guest" || true
}

mkdir -p "$work/logs" "$work/root"
declare -A failure
for arch in "${architectures[@]}"; do
  machine "$arch"
  failure[$arch]=
  if [[ -n $kernel_arch ]]; then
    built_kernel "$kernel" || failure[$arch]="its kernel could not be built"
  else
    debian_kernel "$kernel" || failure[$arch]="Debian's kernel could not be had"
  fi
  [[ -n ${failure[$arch]} ]] && continue
  echo "$arch: building the $preset preset"
  if ! { cmake --preset "$preset" && cmake --build "build/$preset"; } >"$work/logs/$arch.build.log" 2>&1; then
    tail -n 20 "$work/logs/$arch.build.log"
    failure[$arch]="the $preset preset did not build"
    continue
  fi
  initramfs "$arch" || failure[$arch]="its initramfs could not be made"
done

# The guests run side by side, as many as there are processors.
running=0
for arch in "${architectures[@]}"; do
  [[ -n ${failure[$arch]} ]] && continue
  machine "$arch"
  boot "$arch" &
  if ((++running >= $(nproc))); then
    wait -n || true
    ((running--))
  fi
done
wait

passed=0 failed=0
for arch in "${architectures[@]}"; do
  log=$work/logs/$arch.log
  if [[ -z ${failure[$arch]} ]]; then
    # Only the last verdict counts, and only with this boot's token: a line
    # that a test program printed has none.
    verdict=$(verdict_line "$arch")
    # What was skipped there, allowed or not.
    grep -a '^zo-guest: SKIP ' "$log" | tr -d '\r' | sed "s/^zo-guest: SKIP /  $arch skipped /" || true
    if [[ $verdict == "zo-guest: verdict PASS, token $(cat "$work/root/$arch.token")"* ]]; then
      echo "PASS $arch: $(sed -n 's/^zo-guest: \([0-9]* passed, [0-9]* failed, [0-9]* skipped\).*/\1/p' "$log" |
        tr -d '\r' | tail -n1)"
      ((++passed))
      continue
    elif [[ $verdict == "zo-guest: verdict PASS"* ]]; then
      failure[$arch]="its last verdict does not carry this boot's token: $verdict"
    elif [[ -n $verdict ]]; then
      failure[$arch]="$(grep -a '^zo-guest: FAIL' "$log" | tr -d '\r' | sed 's/^zo-guest: FAIL //' | paste -sd';' -)"
      failure[$arch]=${failure[$arch]:-$verdict}
    elif grep -aq '^zo-guest: started' "$log"; then
      failure[$arch]="the guest did not finish within $boot_deadline seconds"
    else
      failure[$arch]="the guest's init never started"
    fi
    echo "--- $arch: the guest's console, from $log:"
    tail -n 40 "$log" | tr -d '\r'
  fi
  echo "FAIL $arch: ${failure[$arch]}"
  ((++failed))
done
echo "$passed passed, $failed failed"
((failed == 0))
