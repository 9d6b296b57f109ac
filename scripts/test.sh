#!/usr/bin/env bash
# test.sh: installs what the test suite needs and this machine lacks (see
# install-dependencies.sh), then builds zo and runs every test with the test
# workflow preset. Exits 3, before building, when packages are missing and
# cannot be installed from here.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-dependencies.sh test
exec cmake --workflow --preset test
