#!/usr/bin/env bash
# Copies zo's own files, and nothing else, from SOURCE_DIR into DEST_DIR: the
# files git tracks where SOURCE_DIR is a git checkout, otherwise everything
# but .git and build trees (directories that hold a CMakeCache.txt). A build
# directory inside the tree, whatever its name, is neither copied nor able
# to copy itself.
# Usage: copy_project.sh SOURCE_DIR DEST_DIR
set -euo pipefail
source_dir=$1 dest=$2
mkdir -p "$dest"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1 &&
  [[ $(git -C "$source_dir" rev-parse --show-toplevel) -ef $source_dir ]]; then
  # Tracked files as they are in the work tree, changes included; a tracked
  # file deleted from the work tree is not there to copy.
  (cd "$source_dir" && git ls-files -z --cached | while IFS= read -r -d '' file; do
    [[ -e $file ]] && printf '%s\0' "$file"
  done | tar --null -T - -cf -) | tar -xf - -C "$dest"
else
  (cd "$source_dir" && find . \( -name .git -o -type d -exec test -e '{}/CMakeCache.txt' \; \) -prune \
    -o \( -type f -o -type l \) -print0 | tar --null --no-recursion -T - -cf -) | tar -xf - -C "$dest"
fi
