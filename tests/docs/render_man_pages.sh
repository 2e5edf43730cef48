#!/bin/sh
# Every built page renders at 80 columns with groff's warnings on and none given.
set -u
pages=$(ls "$1"/*.gz 2>/dev/null)
[ -n "$pages" ] || { echo "no pages in $1"; exit 1; }
status=0
for page in $pages; do
  warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "$(basename "$page"): $warnings"
    status=1
  fi
done
exit $status
