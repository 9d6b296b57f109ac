#!/usr/bin/env bash
# Every manual page of the build renders clean at 80 columns: man -l shows
# each, the routines' alias pages included, with no warning from groff; no
# alternating-font request (.BR, .RB, .IR, .RI, .BI, .IB) joins two words,
# as those requests set their arguments with no space between them; and no
# long word of the rendered text is missing from the sources, as two words
# run together would be.
# Usage: check_manual_pages.sh SOURCE_MAN_DIR BUILD_MAN_DIR
set -uo pipefail
. "$(dirname "$0")/script_environment.sh"
sources=$1 built=$2
failed=0

# The run-together words, in the sources.
awk '
  /^\.(BR|RB|IR|RI|BI|IB)[ \t]/ {
    line = substr($0, 4); n = 0; arg = ""; quoted = 0; have = 0
    for (i = 1; i <= length(line); i++) {
      c = substr(line, i, 1)
      if (c == "\"") { quoted = !quoted; have = 1; continue }
      if ((c == " " || c == "\t") && !quoted) { if (have) { args[++n] = arg; arg = ""; have = 0 }; continue }
      arg = arg c; have = 1
    }
    if (have) args[++n] = arg
    for (k = 1; k < n; k++)
      if (args[k] ~ /[A-Za-z0-9]$/ && args[k + 1] ~ /^[A-Za-z0-9]/) {
        printf "FAIL %s:%d: \"%s\" and \"%s\" run together\n", FILENAME, FNR, args[k], args[k + 1]
        bad = 1
      }
  }
  END { exit bad }' "$sources"/*.in || failed=1

# Each page as man shows it, and what groff says of it. man-db runs its
# pipeline under a seccomp filter, which refuses the shared memory that a
# preloaded libfaketime needs: the suite runs under a shifted clock too.
pages=("$built"/*.[0-9] "$built"/aliases/*.[0-9])
((${#pages[@]} > 2)) || { echo "FAIL: no manual pages in $built"; exit 1; }
for page in "${pages[@]}"; do
  [[ $(basename "$page") == zo.3 && $page == */aliases/* ]] && continue
  text=$(MANWIDTH=80 MAN_KEEP_FORMATTING= MAN_DISABLE_SECCOMP=1 man --warnings=w -l "$page" 2>"$built/warnings.txt" </dev/null)
  status=$?
  if ((status != 0)) || [[ -s $built/warnings.txt ]] || [[ -z $text ]]; then
    echo "FAIL $page: man exited with $status, and said:"
    cat "$built/warnings.txt"
    failed=1
  else
    joined=$(awk -v sources="$sources" '
      BEGIN {
        while ((getline line < (sources "/zo.3.in")) > 0) text = text " " line
        while ((getline line < (sources "/zo_selftest.1.in")) > 0) text = text " " line
        gsub(/\\f[BIRP]|\\&|"/, "", text)
      }
      { n = split($0, words, /[^A-Za-z0-9_]+/)
        for (i = 1; i <= n; i++)
          if (length(words[i]) >= 10 && !index(text, words[i])) print words[i] }' <<<"$text")
    if [[ -n $joined ]]; then
      echo "FAIL $page: words that the sources do not hold: $(tr '\n' ' ' <<<"$joined")"
      failed=1
    else
      echo "ok $page: $(wc -l <<<"$text") lines"
    fi
  fi
done
rm -f "$built/warnings.txt"
exit $failed
