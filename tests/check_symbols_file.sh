#!/usr/bin/env bash
# debian/libzo1.symbols names what the ABI list names: each symbol at its
# version node, with the release that first exported that node (ZO_1 in
# 1.1.0, the first release with version nodes; ZO_1.N in 1.N.0), and each
# node itself.
# Usage: check_symbols_file.sh ABILIST SYMBOLS
set -euo pipefail
. "$(dirname "$0")/script_environment.sh"
abilist=$1 symbols=$2
expected=$(while read -r node symbol _; do
  release=${node#ZO_}
  [[ $release == *.* ]] || release=$release.1
  echo " $node@$node $release.0"
  echo " $symbol@$node $release.0"
done <"$abilist" | LC_ALL=C sort -u)
found=$(grep '^ ' "$symbols" | LC_ALL=C sort)
if [[ $found != "$expected" ]]; then
  echo "FAIL: $symbols does not follow $abilist (- expected, + in the symbols file):"
  diff <(echo "$expected") <(echo "$found") | sed -n 's/^</-/p; s/^>/+/p'
  exit 1
fi
echo "$symbols names what $abilist lists, at the releases of their nodes"
