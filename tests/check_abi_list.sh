#!/usr/bin/env bash
# What a libzo.so.1 exports is what its architecture's ABI list says: each
# line a version node, a symbol and its kind (F for a function, D and the
# size for data), sorted. The list is written by hand, so that a change to
# the exports shows as a change to it; the nodes' own names are left out, as
# they follow from the lines.
# Usage: check_abi_list.sh ABILIST READELF LIBRARY...
set -euo pipefail
. "$(dirname "$0")/script_environment.sh"
abilist=$1 readelf=$2
shift 2
status=0
for library in "$@"; do
  # readelf prints "Num: Value Size Type Bind Vis Ndx Name@@NODE", and on
  # ppc64el a function's local entry point after its visibility.
  exported=$("$readelf" --wide --dyn-syms "$library" | sed 's/ \[<localentry>: [0-9]*\]//' | awk '
    $1 ~ /^[0-9]+:$/ && $7 != "UND" && $8 ~ /@/ {
      split($8, name, "@+")
      kind = $4 == "FUNC" || $4 == "IFUNC" ? "F" : $4 == "OBJECT" ? "D " $3 : $4
      print name[2], name[1], kind
    }
    # A version node defines an absolute symbol of its own name.
    $1 ~ /^[0-9]+:$/ && $7 == "ABS" && $4 == "OBJECT" && $3 == 0 && $8 !~ /@/ { next }
    $1 ~ /^[0-9]+:$/ && $7 != "UND" && $8 !~ /@/ && $5 != "LOCAL" && $8 != "" { print "(no node)", $8, $4 }' |
    LC_ALL=C sort)
  expected=$(LC_ALL=C sort "$abilist")
  if [[ $exported != "$expected" ]]; then
    echo "FAIL: $library does not export what $abilist lists (- listed, + exported):"
    diff <(echo "$expected") <(echo "$exported") | sed -n 's/^</-/p; s/^>/+/p'
    status=1
  else
    echo "$library exports exactly what $abilist lists"
  fi
done
exit $status
