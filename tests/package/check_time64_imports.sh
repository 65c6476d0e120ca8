#!/usr/bin/env bash
# A 32-bit glibc build reads the clock and converts it with 64-bit time:
# glibc's __clock_gettime64 and __localtime64_r, not the calls whose 32-bit
# time_t ends on 2038-01-19; and it waits with the 64-bit calls too, whose
# timeouts it lays out (glibc's fortified ppoll before 2.37 calls the 32-bit one).
set -euo pipefail
binary=$1
imports=$("$(dirname "$0")/imports.sh" "$binary")
for wanted in __clock_gettime64 __localtime64_r; do
  grep -x -q "$wanted" <<<"$imports" || { echo "does not import $wanted"; exit 1; }
done
found=$(grep -x -E 'clock_gettime|localtime_r|time|ppoll|pselect|select|nanosleep|clock_nanosleep' <<<"$imports" || true)
[ -z "$found" ] || { echo "imports 32-bit time calls:"; echo "$found"; exit 1; }
echo "imports the 64-bit time calls"
