#!/usr/bin/env bash
# Every file, script and preset that the README and docs/ name exists:
# - a path in backquotes under one of the tree's folders, in the source
#   tree or, for what a build writes (man/zo.3, tests/abi/), in the build
#   tree; a <placeholder> in it stands for any name;
# - every preset after --preset, and every one in the first column of
#   docs/testing.md's table of presets and in the preset column of
#   docs/architectures.md's table of architectures.
# Usage: check_docs_references.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
. "$(dirname "$0")/script_environment.sh"
source_dir=$1 build_dir=$2
status=0
cd "$source_dir" || exit 1
documents=(README.md docs/*.md)

while IFS=: read -r document path; do
  pattern=$(sed 's/<[^>]*>/*/g' <<<"$path")
  found=
  for root in "$source_dir" "$build_dir"; do
    # shellcheck disable=SC2086
    compgen -G "$root/$pattern" >/dev/null && found=yes
  done
  [[ -n $found ]] || { echo "FAIL: $document names $path, which is not there"; status=1; }
done < <(grep -oE '`(scripts|tests|srcs|cmake|debian|man|docs|abi|bench|fuzz|include)/[^` ]*`' "${documents[@]}" |
  tr -d '`' | sort -u)

presets=$(cmake --list-presets=all 2>/dev/null | sed -n 's/^  "\([^"]*\)".*/\1/p' | sort -u)
[[ -n $presets ]] || { echo "FAIL: cmake --list-presets=all lists no preset"; exit 1; }
named=$(
  grep -ohE -- '--preset[= ]+[a-z0-9][a-z0-9_-]*' "${documents[@]}" | sed -E 's/--preset[= ]+//'
  awk '/^## More checks, each its own preset/ { on = 1; next } on && /^## / { exit }
    on && /^\| `/ { split($0, cells, "|"); print cells[2] }' docs/testing.md | grep -oE '`[^`]+`' | tr -d '`'
  awk '/^\| name \| Debian \| preset/ { on = 1; next } on && !/^\|/ { exit }
    on && /^\| [a-z]/ { split($0, cells, "|"); print cells[4] }' docs/architectures.md | grep -oE '`[^`]+`' | tr -d '`'
)
for preset in $(sort -u <<<"$named"); do
  grep -qx "$preset" <<<"$presets" || { echo "FAIL: the docs name the preset $preset, which does not exist"; status=1; }
done
((status == 0)) && echo "every file, script and preset that the docs name exists"
exit $status
