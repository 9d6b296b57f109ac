#!/usr/bin/env bash
# release-tarball.sh [REVISION [OUTPUT_DIR]]: the release tarball that
# zo.spec's Source0 names, zo-<version>.tar.gz, from git archive of
# REVISION (the tag v<version> by default, where the version is
# CMakeLists.txt's), every file under zo-<version>/. Writes it into
# OUTPUT_DIR (the current directory by default) and prints its path.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^project(zo VERSION \([0-9.]*\) .*/\1/p' "$source_dir/CMakeLists.txt")
[[ -n $version ]] || { echo "$0: no version in $source_dir/CMakeLists.txt" >&2; exit 1; }
revision=${1:-v$version}
output=${2:-.}
if ! git -C "$source_dir" rev-parse --verify --quiet "$revision^{commit}" >/dev/null; then
  echo "$0: no revision $revision: tag the release first (docs/releasing.md), or name a revision" >&2
  exit 1
fi
tarball=$output/zo-$version.tar.gz
git -C "$source_dir" archive --format=tar.gz --prefix="zo-$version/" -o "$(cd "$output" && pwd)/zo-$version.tar.gz" \
  "$revision"
echo "$tarball"
