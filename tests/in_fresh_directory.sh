#!/usr/bin/env bash
# Runs COMMAND in a new, empty directory of its own, removed afterwards, and
# exits with COMMAND's status: nothing that an earlier run, or another user,
# left in a working directory can change what the command finds there.
# Usage: in_fresh_directory.sh COMMAND [ARGUMENT...]
set -uo pipefail
. "$(dirname "$0")/script_environment.sh"
directory=$(mktemp -d "${TMPDIR:-/tmp}/zo-test.XXXXXX") || exit 1
trap 'rm -rf "$directory"' EXIT
cd "$directory" || exit 1
"$@"
