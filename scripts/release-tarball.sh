#!/usr/bin/env bash
# release-tarball.sh [VERSION | REVISION [OUTPUT_DIR]]: the release tarball
# that zo.spec's Source0 names, zo-<version>.tar.gz, from git archive of a
# commit, every file under zo-<version>/, where the version is the one that
# the commit's own CMakeLists.txt gives.
# - VERSION, X.Y.Z: the release commit of X.Y.Z, found in the history of
#   every branch, with no tag needed: the first commit whose CMakeLists.txt
#   gives X.Y.Z with no development marker. Where the tag vX.Y.Z exists, it
#   must name that commit.
# - REVISION: any commit, tag or branch.
# - Neither: the work tree's version, as VERSION where it is a release, and
#   HEAD for a development version.
# Writes it into OUTPUT_DIR, by default the directory above the source tree
# (as dpkg-buildpackage writes its files), never into the tree itself
# unless asked; prints its path. The same commit gives the same bytes,
# however it is named. The repository is the one this script is in, or
# ZO_TREE.
set -euo pipefail
source_dir=${ZO_TREE:-$(cd "$(dirname "$0")/.." && pwd)}
# version_of < CMakeLists.txt: the number, and "~dev" or the like between
# releases.
version_of() {
  sed -n -e 's/^project(zo VERSION \([0-9.]*\) .*/\1/p' -e 's/^set(ZO_VERSION_SUFFIX "\(.*\)")$/\1/p' | tr -d '\n'
}
git_here() {
  git -C "$source_dir" "$@"
}

# release_commit VERSION: the commit where CMakeLists.txt first gives
# VERSION as a release.
release_commit() {
  local commit
  for commit in $(git_here rev-list --reverse --all -- CMakeLists.txt); do
    if [[ $(git_here show "$commit:CMakeLists.txt" | version_of) == "$1" ]]; then
      echo "$commit"
      return 0
    fi
  done
  return 1
}

if (($# >= 1)); then
  wanted=$1
else
  wanted=$(version_of <"$source_dir/CMakeLists.txt")
  [[ -n $wanted ]] || { echo "$0: no version in $source_dir/CMakeLists.txt" >&2; exit 1; }
  [[ $wanted != *~* ]] || wanted=HEAD
fi
output=${2:-$source_dir/..}
[[ -d $output ]] || { echo "$0: there is no directory $output to write the tarball into" >&2; exit 1; }
git_here rev-parse --git-dir >/dev/null 2>&1 ||
  { echo "$0: $source_dir is not a git repository: a release tarball is made from its history" >&2; exit 1; }

if [[ $wanted =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
  revision=$(release_commit "$wanted") ||
    { echo "$0: no commit of this history makes zo $wanted a release" >&2; exit 1; }
  if tagged=$(git_here rev-parse --verify --quiet "refs/tags/v$wanted^{commit}"); then
    [[ $tagged == "$revision" ]] || {
      echo "$0: the tag v$wanted names $tagged, but the release commit of $wanted is $revision" >&2
      exit 1
    }
  fi
else
  revision=$(git_here rev-parse --verify --quiet "$wanted^{commit}") ||
    { echo "$0: no revision $wanted: name a release (X.Y.Z) or a revision" >&2; exit 1; }
fi
version=$(git_here show "$revision:CMakeLists.txt" | version_of)
[[ -n $version ]] || { echo "$0: no version in $revision's CMakeLists.txt" >&2; exit 1; }
output=$(cd "$output" && pwd)
git_here archive --format=tar.gz --prefix="zo-$version/" -o "$output/zo-$version.tar.gz" "$revision"
echo "$output/zo-$version.tar.gz"
