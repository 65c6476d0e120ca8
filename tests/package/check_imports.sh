#!/usr/bin/env bash
# The portable build's binary imports none of the Linux-only calls, so it
# stands for the build on a system without them.
set -euo pipefail
binary=$1
imports=$(nm -D --undefined-only "$binary" | awk '{print $2}' | sed 's/@.*//')
found=$(grep -x -E 'ppoll|poll|clock_nanosleep|prctl' <<<"$imports" || true)
if [ -n "$found" ]; then
  echo "imports Linux-only calls:"
  echo "$found"
  exit 1
fi
grep -x -q pselect <<<"$imports" || { echo "no pselect: not the fallback build"; exit 1; }
echo "imports only the portable calls"
