#!/usr/bin/env bash
# The version check (check_package_versions.cmake) tells a release from work
# in progress: on copies of the five places, it passes the tree's own
# version and the release made from it, and fails each plant alone: an
# undated release section, an UNRELEASED release, a development marker in
# one place and not in the others, a dated section on top of a development
# version.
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
  cmake -DVERSION="$2" -DHEADER="$1/zo.h" -DDEBIAN_CHANGELOG="$1/changelog" -DRPM_RECIPE="$1/zo.spec" \
    -DCHANGELOG="$1/CHANGELOG.md" -P "$source_dir/tests/check_package_versions.cmake" >"$work/output" 2>&1
}
# copy NAME: the five places as the tree has them, in $work/NAME.
copy() {
  mkdir -p "$work/$1"
  cp "$source_dir/include/zo.h" "$source_dir/debian/changelog" "$source_dir/zo.spec" "$source_dir/CHANGELOG.md" "$work/$1/"
}
# release NAME: the release that the development version leads to.
release() {
  copy "$1"
  sed -i "s/$number~dev/$number/g" "$work/$1"/*
  sed -i '1s/ UNRELEASED;/ unstable;/' "$work/$1/changelog"
  sed -i "0,/^## Unreleased\$/s//## $number - 2027-01-02/" "$work/$1/CHANGELOG.md"
}
expect() {
  local outcome=$1 what=$2 directory=$3 checked_version=$4
  if check "$work/$directory" "$checked_version"; then
    [[ $outcome == pass ]] || { echo "FAIL: the version check passed $what"; status=1; }
  else
    [[ $outcome == fail ]] || { echo "FAIL: the version check refused $what:"; cat "$work/output"; status=1; }
  fi
}

if [[ $version != *~dev ]]; then
  skip "the tree is a release ($version): the plants are made from a development version"
fi
copy tree
expect pass "the tree's own version $version" tree "$version"
copy dated
sed -i "0,/^## Unreleased\$/s//## $number - 2027-01-02/" "$work/dated/CHANGELOG.md"
expect fail "a development version whose top section is dated" dated "$version"

release release
expect pass "the release $number made from it" release "$number"
release undated
sed -i "s/^## $number - 2027-01-02\$/## $number/" "$work/undated/CHANGELOG.md"
expect fail "a release whose section is undated" undated "$number"
release unreleased
sed -i '1s/ unstable;/ UNRELEASED;/' "$work/unreleased/changelog"
expect fail "an UNRELEASED release" unreleased "$number"
for place in zo.h changelog zo.spec; do
  release "marker-$place"
  sed -i "0,/$number/s//$number~dev/" "$work/marker-$place/$place"
  expect fail "a release with a development marker in $place alone" "marker-$place" "$number"
done
release marker-cmake
expect fail "a development marker in CMakeLists.txt alone" marker-cmake "$version"
((status == 0)) && echo "the version check tells a release from a development version"
exit $status
