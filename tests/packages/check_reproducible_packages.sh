#!/usr/bin/env bash
# The package workflow run again, later and from a checkout at another path,
# makes byte-identical Debian packages.
# Usage: check_reproducible_packages.sh SOURCE_DIR PACKAGE_BUILD_DIR
set -euo pipefail
source_dir=$1 packages=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Member times come from the release date, not from the clock: a second
# later is as good as a day later.
sleep 1
# rpmbuild cannot work under a path with blanks.
checkout=$work/another-checkout/zo
"$here/../copy_project.sh" "$source_dir" "$checkout"
(cd "$checkout" && cmake --workflow --preset package >"$work/package.log" 2>&1) ||
  { cat "$work/package.log"; fail "the second package build failed"; }
count=0
for package in "$packages"/*.deb "$packages"/*.ddeb; do
  again=$checkout/build/package/$(basename "$package")
  [[ -e $again ]] || fail "the second build made no $(basename "$package")"
  cmp "$package" "$again" || fail "$(basename "$package") differs between the two builds"
  count=$((count + 1))
done
((count > 0)) || fail "no Debian packages in $packages"
echo "$count Debian packages, built twice at different times and places, are identical"
