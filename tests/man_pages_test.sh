#!/usr/bin/env bash
# Each manual page given must format without a single diagnostic: groff with every warning
# on (as typeset and as man(1) shows it on a terminal), mandoc's lint, and man -l itself.
#     man_pages_test.sh PAGE...
set -uo pipefail
status=0
for page in "$@"; do
  report=$(
    groff -ww -z -man "$page" 2>&1
    groff -ww -z -man -Tutf8 "$page" 2>&1
    mandoc -T lint "$page" 2>&1
    MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null
  )
  if [[ -n $report ]]; then
    printf '%s:\n%s\n' "$page" "$report"
    status=1
  fi
done
exit $status
