#!/usr/bin/env bash
# The manual page formats with no warning at all, in section 1, for the
# project's version.
#   check_manual.sh PAGE VERSION
set -euo pipefail
page=$1
version=$2
warnings=$(groff -man -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "$warnings"
  exit 1
fi
head -1 "$page" | grep -q "^\.TH STARSHIP-CLOCK 1 [0-9-]* \"starship-clock $version\"" ||
  { echo "header is not for section 1 and version $version: $(head -1 "$page")"; exit 1; }
# And it renders: the sections a reader looks for are there.
text=$(MANWIDTH=80 man -l "$page" 2>&1)
for section in NAME SYNOPSIS DESCRIPTION KEYS "EXIT STATUS" ENVIRONMENT EXAMPLES; do
  grep -q "^$section\$" <<<"$text" || { echo "missing section: $section"; exit 1; }
done
echo "manual page clean"
