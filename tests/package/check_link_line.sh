#!/usr/bin/env bash
# The program's link line carries no option that only ELF linkers take:
# Apple's ld64 refuses -z (relro, now and the rest).
#   check_link_line.sh BUILD_FOLDER
set -euo pipefail
link=$1/CMakeFiles/starship-clock.dir/link.txt
[ -f "$link" ] || { echo "no link line in $link"; exit 1; }
cat "$link"
if grep -E -q -- '(^|[ ,])-z([ ,]|$)|-Wl,-z' "$link"; then
  echo "the link line has an ELF-only -z option"
  exit 1
fi
echo "no ELF-only options on the link line"
