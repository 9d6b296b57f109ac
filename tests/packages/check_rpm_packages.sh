#!/usr/bin/env bash
# The RPMs, built as an RPM distribution builds them: rpmbuild -ta on the
# tarball that git archive makes of the tree (--nodeps, since the RPM
# database of a Debian machine is empty), twice, with two _topdirs and two
# TZs. Then:
# - both builds give the same RPMs: every header tag and the payload, but
#   for the source RPM's Spec tag, zo.spec as rpmbuild expanded it, whose
#   own lines name the _topdir; the source RPM's digest, SOURCEPKGID, which
#   every binary RPM records; and the signature header's digests of a
#   header that holds either;
# - rpmlint, with zo.rpmlintrc beside it, shows no error but
#   no-signature;
# - every directory 0755, every file 0644 or 0755;
# - the C and C++ consumers build against the unpacked RPMs, through
#   find_package and pkg-config, and the self-test runs.
# Usage: check_rpm_packages.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
here=$(dirname "$(readlink -f "$0")")
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

version=$(sed -n 's/^Version: *//p' "$source_dir/zo.spec")
# The release tarball of the tree as committed, with the work tree's
# changes to tracked files.
revision=$(git -C "$source_dir" stash create)
tarball=$("$source_dir/scripts/release-tarball.sh" "${revision:-HEAD}" "$work")
[[ $tarball == */zo-$version.tar.gz ]] || fail "the release tarball is $tarball, not zo.spec's zo-$version.tar.gz"

# What a distribution's build system sets itself, and zo.spec therefore
# does not: every time from the changelog, one build host, a debugsource
# package, which Debian's rpm does not make unasked, and debug information
# that names the sources where that package puts them, whatever the
# _topdir (a distribution builds in one fixed place).
debug_map='-ffile-prefix-map=%{_builddir}/%{name}-%{version}=%{_usrsrc}/debug/%{name}-%{version}-%{release}.%{_arch}'
policy=(--define "source_date_epoch_from_changelog 1" --define "use_source_date_epoch_as_buildtime 1"
  --define "clamp_mtime_to_source_date_epoch 1" --define "_buildhost reproducible"
  --define "_debugsource_packages 1" --define "packager zo maintainers <maintainers@zo.example.org>"
  --define "build_cflags %{optflags} $debug_map" --define "build_cxxflags %{optflags} $debug_map")

# build TOPDIR TZ OPTION...
build() {
  local topdir=$1 tz=$2
  shift 2
  echo "== rpmbuild -ta $* in $topdir"
  mkdir -p "$topdir"
  TZ=$tz rpmbuild -ta --nodeps --define "_topdir $topdir" "${policy[@]}" "$@" "$tarball" >"$topdir.log" 2>&1 || {
    tail -n 60 "$topdir.log"
    fail "rpmbuild failed"
  }
}
first=$work/first
second=$work/another/path/second
build "$first" UTC
grep -E '^[0-9]+% tests passed' "$first.log" || fail "the suite did not run in %check"
# Without the suite, which the first build ran: what ships is the same.
build "$second" Pacific/Kiritimati --nocheck

mapfile -t rpms < <(cd "$first" && find RPMS SRPMS -name '*.rpm' | LC_ALL=C sort)
names=$(for rpm in "${rpms[@]}"; do rpm -qp --queryformat '%{NAME}\n' "$first/$rpm"; done | LC_ALL=C sort | tr '\n' ' ')
[[ $names == "zo zo zo-debuginfo zo-debugsource zo-devel zo-selftest zo-static " ]] || fail "RPMs [$names]"

echo "== the second build against the first"
# header RPM: every tag as rpm --xml writes it, less the ones named above.
header() {
  rpm -qp --xml "$1" | awk '
    /<rpmTag name="/ { match($0, /name="[^"]*"/); tag = substr($0, RSTART + 6, RLENGTH - 7) }
    tag !~ /^(Spec|Sourcepkgid|Sigmd5|Sha1header|Sha256header|Sigsize|Longsigsize)$/ { print }
    /<\/rpmTag>/ { tag = "" }'
}
for rpm in "${rpms[@]}"; do
  [[ -f $second/$rpm ]] || fail "the second build made no $rpm"
  diff <(header "$first/$rpm") <(header "$second/$rpm") || fail "$rpm: the headers differ"
  cmp <(rpm2cpio "$first/$rpm") <(rpm2cpio "$second/$rpm") || fail "$rpm: the payloads differ"
  echo "$rpm: the same header tags and payload ($(rpm -qp --queryformat '%{PAYLOADDIGEST}' "$first/$rpm" | cut -c1-16)...)"
done
sources=$(rpm -qp --queryformat '%{SOURCERPM} %{SOURCEPKGID}\n' "$first"/RPMS/*/*.rpm | sort -u)
[[ $sources == "zo-$version-1.src.rpm "* && $sources != *$'\n'* ]] || fail "the RPMs name other source RPMs: [$sources]"
echo "every binary RPM names one source RPM: $sources"

echo "== rpmlint"
lint=$work/lint
mkdir "$lint"
cp "${rpms[@]/#/$first/}" "$source_dir/zo.rpmlintrc" "$lint/"
rpmlint "$lint" 2>&1 | tee "$work/rpmlint.txt" || true
errors=$(grep ': E: ' "$work/rpmlint.txt" | grep -v ': E: no-signature$' || true)
[[ -z $errors ]] || fail "rpmlint reports errors: $errors"
echo "rpmlint: no error but no-signature"

echo "== the fields"
for rpm in "${rpms[@]}"; do
  rpm -qpi "$first/$rpm"
  echo "Requires: $(rpm -qp --requires "$first/$rpm" | grep -v '^rpmlib(' | tr '\n' ',' | sed 's/,$//; s/,/, /g')"
  echo
done
relocations=$(rpm -qp --queryformat '%{PREFIXES}\n' "$first/RPMS"/*/*.rpm | sort -u)
[[ $relocations == "(none)" ]] || fail "the RPMs are relocatable: [$relocations]"
for rpm in "$first"/RPMS/*/zo-"$version"-*.rpm "$first"/RPMS/*/zo-selftest-*.rpm; do
  rpm -qp --queryformat '[%{FILEFLAGS:fflags} %{FILENAMES}\n]' "$rpm" | grep -q '^l .*/LICENSE$' ||
    fail "${rpm##*/} has no %license"
done
rpm -qpl "$first"/RPMS/*/zo-debuginfo-*.rpm | grep -q '/usr/lib/debug/.*libzo\.so.*\.debug$' ||
  fail "zo-debuginfo holds no libzo.so debug file"
rpm -qpl "$first"/RPMS/*/zo-debugsource-*.rpm | grep -q '/usr/src/debug/.*/srcs/zo_strlen\.cpp$' ||
  fail "zo-debugsource holds no sources"
"$here/check_package_modes.sh" "$first"/RPMS/*/*.rpm

echo "== the consumers against the unpacked RPMs"
root=$work/root
mkdir "$root"
for rpm in "$first"/RPMS/*/*.rpm; do
  (cd "$root" && rpm2cpio "$rpm" | cpio -idm --quiet)
done
libdir=$root/usr/lib64
consumer=$source_dir/tests/install/consumer
for kind in static shared; do
  for language in c cpp; do
    build=$work/cmake-$language-$kind
    cmake -S "$consumer/$language" -B "$build" -G Ninja -Dzo_DIR="$libdir/cmake/zo" -DZO_COMPONENTS=$kind >/dev/null
    cmake --build "$build" >/dev/null
    LD_LIBRARY_PATH=$libdir "$build/consumer_$language"
  done
done
for module in zo zo-static; do
  # The packaged files name /usr; --define-prefix finds it where they lie.
  flags=$(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --define-prefix --cflags --libs "$module")
  # shellcheck disable=SC2086 # the flags are words
  cc -std=c11 -Wall -Wextra -Werror -o "$work/pkg-$module" "$consumer/c/consumer.c" $flags
  LD_LIBRARY_PATH=$libdir "$work/pkg-$module"
done
echo "== zo-static"
rpm -qpl "$first"/RPMS/*/zo-static-*.rpm
echo "libzo.a: $(stat -c %s "$libdir/libzo.a") bytes"
# Stripped of its debug information by the build system, as Debian's
# libzo-dev has it: that is in zo-debuginfo.
debug_sections=$(readelf --wide --sections "$libdir/libzo.a" | grep -c '\.debug_info' || true)
((debug_sections == 0)) || fail "libzo.a holds $debug_sections .debug_info sections"
mkdir "$work/run"
(cd "$work/run" && LD_LIBRARY_PATH=$libdir "$root/usr/bin/zo_selftest" >report.txt) || fail "the packaged self-test failed"
echo "the RPMs serve both kinds, and the self-test passes"
