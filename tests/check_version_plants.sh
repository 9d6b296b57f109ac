#!/usr/bin/env bash
# The version check (check_package_versions.cmake) tells a release from work
# in progress: on copies of the five places, it passes the tree's own
# version and the release made from it, and fails each plant alone: an
# undated release section, an UNRELEASED release, a development marker in
# one place and not in the others, a dated section on top of a development
# version.
# The plants are made from a release and from a development version, either
# the tree's own or made from it by scripts/bump-version.sh, which is tested
# so.
# Usage: check_version_plants.sh SOURCE_DIR VERSION
set -uo pipefail
. "$(dirname "$0")/script_environment.sh"
source_dir=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
number=${version%~dev}

# check DIRECTORY VERSION: the version check on that copy.
check() {
  cmake -DVERSION="$2" -DHEADER="$1/include/zo.h" -DDEBIAN_CHANGELOG="$1/debian/changelog" \
    -DRPM_RECIPE="$1/zo.spec" -DCHANGELOG="$1/CHANGELOG.md" -P "$source_dir/tests/check_package_versions.cmake" \
    >"$work/output" 2>&1
}
# copy NAME: the five places as the tree has them, in $work/NAME.
copy() {
  mkdir -p "$work/$1/include" "$work/$1/debian"
  cp "$source_dir/CMakeLists.txt" "$source_dir/CHANGELOG.md" "$source_dir/zo.spec" "$work/$1/"
  cp "$source_dir/include/zo.h" "$work/$1/include/"
  cp "$source_dir/debian/changelog" "$work/$1/debian/"
}
# bump NAME VERSION: scripts/bump-version.sh on that copy.
bump() {
  ZO_TREE=$work/$1 "$source_dir/scripts/bump-version.sh" "$2" 2027-01-02 >/dev/null ||
    { echo "FAIL: bump-version.sh $2 failed"; status=1; }
}
next=${number%.*}.$((${number##*.} + 1))~dev
# release NAME: the tree itself where it is a release, or else the release
# that its development version leads to, made by scripts/bump-version.sh.
# development NAME: the tree itself where it is a development version, or
# else the one that follows its release.
if [[ $version == *~dev ]]; then
  development_version=$version
  release() { copy "$1" && bump "$1" "$number"; }
  development() { copy "$1"; }
else
  development_version=$next
  release() { copy "$1"; }
  development() { copy "$1" && bump "$1" "$next"; }
fi
expect() {
  local outcome=$1 what=$2 directory=$3 checked_version=$4
  if check "$work/$directory" "$checked_version"; then
    [[ $outcome == pass ]] || { echo "FAIL: the version check passed $what"; status=1; }
  else
    [[ $outcome == fail ]] || { echo "FAIL: the version check refused $what:"; cat "$work/output"; status=1; }
  fi
}

copy tree
expect pass "the tree's own version $version" tree "$version"
release release
expect pass "the release $number" release "$number"
bump release "$next"
expect pass "the development version $next that follows it" release "$next"
development dated
sed -i "0,/^## Unreleased\$/s//## ${development_version%~dev} - 2027-01-02/" "$work/dated/CHANGELOG.md"
expect fail "a development version whose top section is dated" dated "$development_version"

release undated
sed -i "s/^## $number - [0-9-]*\$/## $number/" "$work/undated/CHANGELOG.md"
expect fail "a release whose section is undated" undated "$number"
release unreleased
sed -i '1s/ unstable;/ UNRELEASED;/' "$work/unreleased/debian/changelog"
expect fail "an UNRELEASED release" unreleased "$number"
for place in include/zo.h debian/changelog zo.spec; do
  name=marker-${place//\//-}
  release "$name"
  sed -i "0,/zo $number\|($number)\|Version: *$number/s/$number/$number~dev/" "$work/$name/$place"
  expect fail "a release with a development marker in $place alone" "$name" "$number"
done
release marker-cmake
expect fail "a development marker in CMakeLists.txt alone" marker-cmake "$number~dev"
((status == 0)) && echo "the version check tells a release from a development version"
exit $status
