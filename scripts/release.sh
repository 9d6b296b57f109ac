#!/usr/bin/env bash
# release.sh VERSION [DAY]: makes release VERSION of zo, dated DAY (today, in
# UTC, by default), in the repository this script is in, or in ZO_TREE, as
# docs/releasing.md tells:
# 1. scripts/bump-version.sh VERSION DAY, committed alone as "zo VERSION";
# 2. the checks, on a fresh clone of that commit in a temporary directory
#    that is removed afterwards: .ci/run (through sudo unless this runs as
#    root), or the shell command in ZO_RELEASE_CHECK, run in the clone.
#    When they fail, the release commit is taken back, so that the
#    repository is as it was, and nothing else is done;
# 3. the tag vVERSION on the release commit;
# 4. the tarball, scripts/release-tarball.sh VERSION, into ZO_RELEASE_OUTPUT
#    (by default the directory above the tree);
# 5. the next development version, committed as "Development of zo NEXT":
#    X.(Y+1).0~dev after X.Y.0, and X.Y.(Z+1)~dev after a patch release,
#    which is made on a branch of its own.
# The tree must be clean and at VERSION~dev, and the Unreleased section of
# CHANGELOG.md must open with a paragraph on what the release means for a
# program built before. Nothing is pushed.
set -euo pipefail
scripts=$(cd "$(dirname "$0")" && pwd)
tree=${ZO_TREE:-$(cd "$scripts/.." && pwd)}
version=${1:?usage: release.sh VERSION [DAY]}
day=${2-}
[[ $version =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)$ ]] || { echo "$0: $version is not X.Y.Z" >&2; exit 2; }
major=${BASH_REMATCH[1]} minor=${BASH_REMATCH[2]} patch=${BASH_REMATCH[3]}
if ((patch == 0)); then
  next=$major.$((minor + 1)).0~dev
else
  next=$major.$minor.$((patch + 1))~dev
fi
git_tree() {
  git -C "$tree" "$@"
}

[[ -z $(git_tree status --porcelain) ]] || { echo "$0: $tree has changes that are not committed" >&2; exit 1; }
! git_tree rev-parse --verify --quiet "refs/tags/v$version" >/dev/null ||
  { echo "$0: the tag v$version exists already" >&2; exit 1; }
opening=$(sed -n '/^## Unreleased$/,/^## [0-9]/{/^## /d;/^$/d;p;q}' "$tree/CHANGELOG.md")
[[ -n $opening && $opening != \#* ]] || {
  echo "$0: CHANGELOG.md's Unreleased section does not open with a paragraph on what $version means" \
    "for a program built before" >&2
  exit 1
}

echo "== 1. zo $version"
ZO_TREE=$tree "$scripts/bump-version.sh" "$version" ${day:+"$day"}
git_tree commit --quiet -am "zo $version"
release=$(git_tree rev-parse HEAD)

echo "== 2. the checks, on a fresh clone of $release"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
git clone --quiet --no-local "$tree" "$scratch/zo"
check=${ZO_RELEASE_CHECK:-.ci/run}
((EUID == 0)) || [[ -n ${ZO_RELEASE_CHECK-} ]] || check="sudo .ci/run"
if ! (cd "$scratch/zo" && git checkout --quiet "$release" && bash -c "$check"); then
  git_tree reset --quiet --hard HEAD~1
  echo "$0: the checks failed on the release commit, which is taken back: mend the fault, commit it," \
    "and run this again" >&2
  exit 1
fi
rm -rf "$scratch"

echo "== 3. the tag v$version"
git_tree tag -a "v$version" -m "zo $version" "$release"

echo "== 4. the tarball"
output=${ZO_RELEASE_OUTPUT:-$tree/..}
ZO_TREE=$tree "$scripts/release-tarball.sh" "$version" "$output"

echo "== 5. the development of zo ${next%~dev}"
ZO_TREE=$tree "$scripts/bump-version.sh" "$next"
git_tree commit --quiet -am "Development of zo ${next%~dev}"
echo "zo $version is $release, tagged v$version; $(git_tree rev-parse --abbrev-ref HEAD) is now $next." \
  "Push them with git push --follow-tags where there is a remote."
