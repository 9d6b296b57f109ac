#!/usr/bin/env bash
# bump-version.sh VERSION [DAY]: moves the five places that name zo's
# version (CMakeLists.txt, include/zo.h, CHANGELOG.md, debian/changelog and
# zo.spec) to VERSION, in the tree this script is in, or in ZO_TREE, and
# meson.build's project version, the number alone, where there is one.
# - X.Y.Z~dev, from a release: the development version of the next release.
#   CHANGELOG.md gets an "## Unreleased" section on top; the Debian entry
#   is UNRELEASED.
# - X.Y.Z, from X.Y.Z~dev: that release, dated DAY (today, in UTC, by
#   default). "## Unreleased" becomes "## X.Y.Z - DAY"; the development
#   entries of debian/changelog and zo.spec become the release's, the
#   Debian one for unstable.
# The maintainer is the one of debian/changelog's top entry. The version
# must be above every release in CHANGELOG.md; a release's DAY may not come
# before the newest release's, nor may a development entry's, which is that
# day where today is earlier, so that the packages' changelogs stay in
# order. Nothing is changed when a check fails, and nothing is committed:
# docs/releasing.md says what comes next.
set -euo pipefail
tree=${ZO_TREE:-$(cd "$(dirname "$0")/.." && pwd)}
version=${1:?usage: bump-version.sh VERSION [DAY]}
day=${2-}
[[ $version =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)(~dev)?$ ]] ||
  { echo "$0: $version is neither X.Y.Z nor X.Y.Z~dev" >&2; exit 2; }
major=${BASH_REMATCH[1]} minor=${BASH_REMATCH[2]} patch=${BASH_REMATCH[3]} number=${version%~dev}
[[ -z $day || $day =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] || { echo "$0: $day is not YYYY-MM-DD" >&2; exit 2; }

cmake_lists=$tree/CMakeLists.txt header=$tree/include/zo.h changelog=$tree/CHANGELOG.md
debian=$tree/debian/changelog spec=$tree/zo.spec

# The newest release that CHANGELOG.md records, by version, and its day.
newest=$(sed -n 's/^## \([0-9][0-9.]*\) - \([0-9-]*\)$/\1 \2/p' "$changelog" | sort -V | tail -n1)
newest_version=${newest% *} newest_day=${newest#* }
if [[ -n $newest ]]; then
  [[ $(printf '%s\n' "$newest_version" "$number" | sort -V | tail -n1) == "$number" && $number != "$newest_version" ]] ||
    { echo "$0: $version is not above $newest_version, the newest release" >&2; exit 1; }
  if [[ -z $day && $version == *~dev && $(date -u +%Y-%m-%d) < $newest_day ]]; then
    day=$newest_day
  fi
  [[ -z $day || ! $day < $newest_day ]] ||
    { echo "$0: $version cannot be dated $day, before $newest_version ($newest_day)" >&2; exit 1; }
fi
day=${day:-$(date -u +%Y-%m-%d)}
current=$(sed -n -e 's/^project(zo VERSION \([0-9.]*\) .*/\1/p' -e 's/^set(ZO_VERSION_SUFFIX "\(.*\)")$/\1/p' \
  "$cmake_lists" | tr -d '\n')
maintainer=$(sed -n 's/^ -- \(.*>\)  .*/\1/p' "$debian" | head -n1)
debian_date=$(LC_ALL=C date -u -d "$day" '+%a, %d %b %Y 00:00:00 +0000')
rpm_date=$(LC_ALL=C date -u -d "$day" '+%a %b %d %Y')

if [[ $version == *~dev ]]; then
  [[ $current != *~dev ]] || { echo "$0: the tree is already a development version ($current)" >&2; exit 1; }
  suffix="~dev"
  header_line="/* zo $version: between releases, the numbers are those of the next. */"
  entry="Development version of zo $number; CHANGELOG.md lists its changes."
  distribution=UNRELEASED
  sed -i "0,/^## /s//## Unreleased\n\n## /" "$changelog"
else
  [[ $current == "$number~dev" ]] ||
    { echo "$0: a release is made from its development version, and the tree is $current" >&2; exit 1; }
  suffix=""
  header_line="/* zo $version: the numbers of this release. */"
  entry="zo $version; CHANGELOG.md lists its changes."
  distribution=unstable
  grep -qx '## Unreleased' "$changelog" || { echo "$0: CHANGELOG.md has no Unreleased section" >&2; exit 1; }
  sed -i "0,/^## Unreleased\$/s//## $version - $day/" "$changelog"
  sed -i "s/^set(ZO_RELEASE_DATE .*)\$/set(ZO_RELEASE_DATE $day)/" "$cmake_lists"
  # The development entries give way to the release's.
  if head -n1 "$debian" | grep -q ' UNRELEASED;'; then
    sed -i '1,/^ -- /d' "$debian"
    sed -i '1{/^$/d}' "$debian"
  fi
  awk -v dev="- $number~dev-" '
    /^%changelog$/ { print; in_log = 1; next }
    in_log == 1 && index($0, dev) { skipping = 1; next }
    skipping && /^\* / { skipping = 0 }
    skipping { next }
    { in_log = in_log == 1 ? 2 : in_log; print }' "$spec" >"$spec.new"
  mv "$spec.new" "$spec"
fi

sed -i -e "s/^project(zo VERSION [0-9.]* /project(zo VERSION $number /" \
  -e "s/^set(ZO_VERSION_SUFFIX \".*\")\$/set(ZO_VERSION_SUFFIX \"$suffix\")/" "$cmake_lists"
sed -i -e "s|^/\\* zo [^ :]*: .*\\*/\$|$header_line|" -e "s/^#define ZO_VERSION_MAJOR .*/#define ZO_VERSION_MAJOR $major/" \
  -e "s/^#define ZO_VERSION_MINOR .*/#define ZO_VERSION_MINOR $minor/" \
  -e "s/^#define ZO_VERSION_PATCH .*/#define ZO_VERSION_PATCH $patch/" "$header"
{
  printf 'zo (%s) %s; urgency=medium\n\n  * %s\n\n -- %s  %s\n\n' "$version" "$distribution" "$entry" "$maintainer" \
    "$debian_date"
  cat "$debian"
} >"$debian.new"
mv "$debian.new" "$debian"
sed -i "s/^Version:\\( *\\).*/Version:\\1$version/" "$spec"
[[ ! -f $tree/meson.build ]] || sed -i "s/^  version: '[^']*',\$/  version: '$number',/" "$tree/meson.build"
sed -i "/^%changelog\$/a * $rpm_date $maintainer - $version-1\\n- $entry\\n" "$spec"

echo "zo is $version in CMakeLists.txt, include/zo.h, CHANGELOG.md, debian/changelog and zo.spec"
