#!/usr/bin/env bash
# release-tarball.sh [REVISION [OUTPUT_DIR]]: the release tarball that
# zo.spec's Source0 names, zo-<version>.tar.gz, from git archive of
# REVISION, every file under zo-<version>/, where the version is the one
# that REVISION's own CMakeLists.txt gives. REVISION is by default the tag
# v<version> of the work tree's version, or HEAD for a development version. Writes it into OUTPUT_DIR, by
# default the directory above the source tree (as dpkg-buildpackage writes
# its files), never into the tree itself unless asked; prints its path.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
# version_of < CMakeLists.txt: the number, and "~dev" or the like between
# releases.
version_of() {
  sed -n -e 's/^project(zo VERSION \([0-9.]*\) .*/\1/p' -e 's/^set(ZO_VERSION_SUFFIX "\(.*\)")$/\1/p' | tr -d '\n'
}
if (($# >= 1)); then
  revision=$1
else
  version=$(version_of <"$source_dir/CMakeLists.txt")
  [[ -n $version ]] || { echo "$0: no version in $source_dir/CMakeLists.txt" >&2; exit 1; }
  revision=v$version
  [[ $version != *~* ]] || revision=HEAD
fi
output=${2:-$source_dir/..}
if ! git -C "$source_dir" rev-parse --verify --quiet "$revision^{commit}" >/dev/null; then
  echo "$0: no revision $revision: tag the release first (docs/releasing.md), or name a revision" >&2
  exit 1
fi
version=$(git -C "$source_dir" show "$revision:CMakeLists.txt" | version_of)
[[ -n $version ]] || { echo "$0: no version in $revision's CMakeLists.txt" >&2; exit 1; }
output=$(cd "$output" && pwd)
git -C "$source_dir" archive --format=tar.gz --prefix="zo-$version/" -o "$output/zo-$version.tar.gz" "$revision"
echo "$output/zo-$version.tar.gz"
