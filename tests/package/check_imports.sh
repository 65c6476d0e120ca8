#!/usr/bin/env bash
# A binary built with every POSIX fallback imports none of the Linux-only
# calls: the portable build, which stands for the build on a system without
# them, and the macOS builds, whose checks found none of them.
set -euo pipefail
binary=$1
imports=$("$(dirname "$0")/imports.sh" "$binary")
found=$(grep -x -E 'ppoll|poll|clock_nanosleep|prctl' <<<"$imports" || true)
if [ -n "$found" ]; then
  echo "imports Linux-only calls:"
  echo "$found"
  exit 1
fi
grep -x -q pselect <<<"$imports" || { echo "no pselect: not the fallback build"; exit 1; }
echo "imports only the portable calls"
