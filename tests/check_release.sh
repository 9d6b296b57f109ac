#!/usr/bin/env bash
# The release, as docs/releasing.md makes it with scripts/release.sh, in a
# scratch repository of the tree's files, with .ci/run replaced by a quick
# stand-in that checks it runs on a clean clone of the release commit:
# - a failing check takes the release commit back and leaves no tag;
# - run again, it leaves the release commit, its tag and the next
#   development commit in that repository, the tarball beside it, and no
#   scratch clone behind;
# - the tarball of a release, from a clone without tags, is the release
#   commit's; a tag on another commit and a missing output directory are
#   refused, with a message;
# - a patch release, from a branch at a release commit with this tree's
#   scripts: X.Y.(Z+1)~dev, then X.Y.(Z+1), with the versions in step at
#   each stage; from the 1.3.0 commit where the history holds it;
# - bump-version.sh refuses a release dated before the newest one, leaving
#   the tree as it was.
# Skips (77) without git.
# Usage: check_release.sh SOURCE_DIR
set -uo pipefail
. "$(dirname "$0")/script_environment.sh"
source_dir=$1
command -v git >/dev/null || skip "git is not installed: the release is made from a repository"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}
scripts=$source_dir/scripts
git_in() {
  git -C "$@"
}
export GIT_AUTHOR_NAME=zo GIT_AUTHOR_EMAIL=zo@example.org GIT_COMMITTER_NAME=zo GIT_COMMITTER_EMAIL=zo@example.org
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1
# The stand-in for .ci/run: on a clone of the release commit, with nothing
# changed.
stand_in='[[ $(git log -1 --format=%s) == "zo "* && -z $(git status --porcelain) && -x .ci/run ]]'

# version_of TREE: the version that its CMakeLists.txt gives.
version_of() {
  sed -n -e 's/^project(zo VERSION \([0-9.]*\) .*/\1/p' -e 's/^set(ZO_VERSION_SUFFIX "\(.*\)")$/\1/p' \
    "$1/CMakeLists.txt" | tr -d '\n'
}
# agrees TREE VERSION: the five places of TREE say VERSION, as the suite's
# version check reads them.
agrees() {
  [[ $(version_of "$1") == "$2" ]] || { fail "$1 is $(version_of "$1"), expected $2"; return; }
  local meson=()
  [[ ! -f $1/meson.build ]] || meson=(-DMESON_BUILD="$1/meson.build")
  cmake -DVERSION="$2" -DHEADER="$1/include/zo.h" -DDEBIAN_CHANGELOG="$1/debian/changelog" \
    -DRPM_RECIPE="$1/zo.spec" -DCHANGELOG="$1/CHANGELOG.md" ${meson[@]+"${meson[@]}"} \
    -P "$source_dir/tests/check_package_versions.cmake" \
    >"$work/agrees.txt" 2>&1 || { fail "the version check refuses $2 in $1:"; cat "$work/agrees.txt"; }
}
newest_day() {
  sed -n 's/^## [0-9.]* - \([0-9-]*\)$/\1/p' "$1/CHANGELOG.md" | sort | tail -n1
}
# open_section TREE: the paragraph that a release's section opens with.
open_section() {
  sed -i '0,/^## Unreleased$/s//## Unreleased\n\nA test release: programs built before run unchanged./' "$1/CHANGELOG.md"
}
# release TREE VERSION CHECK: release.sh in TREE; its status.
release() {
  TMPDIR=$work/tmp ZO_TREE=$1 ZO_RELEASE_CHECK=$3 ZO_RELEASE_OUTPUT=$work/out "$scripts/release.sh" "$2" \
    "$(newest_day "$1")" >"$work/release.txt" 2>&1
}
mkdir -p "$work/tmp" "$work/out"

# The scratch repository: the tree's files at a development version.
repo=$work/repo
"$source_dir/tests/copy_project.sh" "$source_dir" "$repo"
current=$(version_of "$repo")
if [[ $current != *~dev ]]; then
  number=${current%.*}.$((${current##*.} + 1))
  ZO_TREE=$repo "$scripts/bump-version.sh" "$number~dev" >/dev/null || fail "bump-version.sh $number~dev failed"
  current=$number~dev
fi
number=${current%~dev}
open_section "$repo"
git_in "$repo" init --quiet
git_in "$repo" add -A
git_in "$repo" commit --quiet -m "zo at $current"
start=$(git_in "$repo" rev-parse HEAD)

echo "== a release whose checks fail"
if release "$repo" "$number" false; then
  fail "release.sh passed though its checks failed"
fi
[[ $(git_in "$repo" rev-parse HEAD) == "$start" && -z $(git_in "$repo" status --porcelain) ]] ||
  fail "a failed release left the repository changed: $(git_in "$repo" log -1 --format=%s)"
! git_in "$repo" rev-parse --verify --quiet "refs/tags/v$number" >/dev/null || fail "a failed release left its tag"

echo "== the release of $number"
if ! release "$repo" "$number" "$stand_in"; then
  fail "release.sh $number failed:"
  cat "$work/release.txt"
fi
next=${number%.*.*}.$(($(cut -d. -f2 <<<"$number") + 1)).0~dev
[[ $(git_in "$repo" log -1 --format=%s) == "Development of zo ${next%~dev}" ]] ||
  fail "the last commit is \"$(git_in "$repo" log -1 --format=%s)\", not the development of ${next%~dev}"
[[ $(git_in "$repo" log -1 --format=%s HEAD~1) == "zo $number" ]] || fail "the commit before is not the release"
[[ $(git_in "$repo" rev-parse "v$number^{commit}") == $(git_in "$repo" rev-parse HEAD~1) ]] ||
  fail "the tag v$number does not name the release commit"
[[ $(git_in "$repo" rev-parse HEAD~2) == "$start" ]] || fail "the release holds more than two commits"
agrees "$repo" "$next"
git_in "$repo" show "v$number:CMakeLists.txt" | grep -q "^project(zo VERSION $number " || fail "the tag is not $number"
tar -tzf "$work/out/zo-$number.tar.gz" "zo-$number/CMakeLists.txt" >/dev/null 2>&1 ||
  fail "no tarball zo-$number.tar.gz"
[[ -z $(ls -A "$work/tmp") ]] || fail "the release left its scratch clone: $(ls -A "$work/tmp")"

echo "== the tarball of $number from the history alone"
git clone --quiet --no-local "$repo" "$work/untagged"
git_in "$work/untagged" tag -d "v$number" >/dev/null
mkdir -p "$work/by-version" "$work/by-hash"
ZO_TREE=$work/untagged "$scripts/release-tarball.sh" "$number" "$work/by-version" >/dev/null ||
  fail "release-tarball.sh $number found no release commit in a clone without tags"
ZO_TREE=$work/untagged "$scripts/release-tarball.sh" "$(git_in "$repo" rev-parse HEAD~1)" "$work/by-hash" >/dev/null
cmp -s "$work/by-version/zo-$number.tar.gz" "$work/by-hash/zo-$number.tar.gz" ||
  fail "the tarball of $number from the history is not the release commit's"
cmp -s "$work/by-version/zo-$number.tar.gz" "$work/out/zo-$number.tar.gz" ||
  fail "the tarball of $number from the history is not the one from the tag"
git_in "$work/untagged" tag "v$number" HEAD
if ZO_TREE=$work/untagged "$scripts/release-tarball.sh" "$number" "$work/by-version" >"$work/mistagged.txt" 2>&1 ||
  ! grep -q "the tag v$number names" "$work/mistagged.txt"; then
  fail "a tag v$number on another commit was not refused: $(cat "$work/mistagged.txt")"
fi
ZO_TREE=$repo "$scripts/release-tarball.sh" HEAD "$work/missing/directory" >"$work/missing.txt" 2>&1
[[ $? != 0 && $(cat "$work/missing.txt") == *"no directory $work/missing/directory"* &&
  $(cat "$work/missing.txt") != *"line "* ]] || fail "a missing output directory gave: $(cat "$work/missing.txt")"

echo "== bump-version.sh refuses a release dated before the newest"
sums=$(cd "$repo" && git status --porcelain && sha256sum CMakeLists.txt CHANGELOG.md zo.spec debian/changelog)
if ZO_TREE=$repo "$scripts/bump-version.sh" "${next%~dev}" 2000-01-01 >"$work/early.txt" 2>&1; then
  fail "a release dated 2000-01-01 was made"
fi
[[ $(cd "$repo" && git status --porcelain && sha256sum CMakeLists.txt CHANGELOG.md zo.spec debian/changelog) == \
  "$sums" ]] || fail "the refused release changed the tree"

# patch_release REPOSITORY COMMIT VERSION: VERSION's patch release on a
# branch at COMMIT.
patch_release() {
  local tree=$1 base=$2 released=$3 patch
  patch=${released%.*}.$((${released##*.} + 1))
  echo "== the patch release $patch, from $released"
  git_in "$tree" switch --quiet -c "patch-$patch" "$base"
  ZO_TREE=$tree "$scripts/bump-version.sh" "$patch~dev" >/dev/null || { fail "bump-version.sh $patch~dev failed"; return; }
  agrees "$tree" "$patch~dev"
  open_section "$tree"
  git_in "$tree" commit --quiet -am "Development of zo $patch"
  if ! release "$tree" "$patch" "$stand_in"; then
    fail "release.sh $patch failed:"
    cat "$work/release.txt"
    return
  fi
  agrees "$tree" "${patch%.*}.$((${patch##*.} + 1))~dev"
  git_in "$tree" show "v$patch:CHANGELOG.md" >"$work/changelog.md"
  [[ $(sed -n 's/^## \([0-9.]*\) - .*/\1/p' "$work/changelog.md" | head -n2 | tr '\n' ' ') == "$patch $released " ]] ||
    fail "the patch release's CHANGELOG.md does not go $patch, then $released"
  git_in "$tree" show "v$patch:debian/changelog" | head -n1 | grep -q "^zo ($patch) unstable;" ||
    fail "debian/changelog of $patch is not the release's"
}
patch_release "$repo" "v$number" "$number"

# The same from the project's own 1.3.0, where this tree's history holds it.
# Its release commit, found as docs/releasing.md finds it.
base=
if git_in "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
  git clone --quiet --no-local "$source_dir" "$work/history"
  base=$(git_in "$work/history" log --all --format=%H -1 --grep='^zo 1\.3\.0$')
fi
if [[ -n $base ]]; then
  patch_release "$work/history" "$base" 1.3.0
else
  echo "(this tree's history does not hold 1.3.0: the patch release is made from the scratch release alone)"
fi

((failed == 0)) && echo "releases, patch releases and the day checks are as docs/releasing.md says"
exit $failed
