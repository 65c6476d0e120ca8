#!/usr/bin/env bash
# The manual page formats with no warning at all.
set -euo pipefail
page=$1
warnings=$(groff -man -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "$warnings"
  exit 1
fi
# And it renders: the sections a reader looks for are there.
text=$(MANWIDTH=80 man -l "$page" 2>&1)
for section in NAME SYNOPSIS DESCRIPTION KEYS "EXIT STATUS" ENVIRONMENT EXAMPLES; do
  grep -q "^$section\$" <<<"$text" || { echo "missing section: $section"; exit 1; }
done
echo "manual page clean"
