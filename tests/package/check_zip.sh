#!/usr/bin/env bash
# cpack makes the Windows zip: the .exe, the README and the licence, nothing else.
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G ZIP -B "$out" >/dev/null)
zip=$(ls "$out"/starship-clock-*-win64.zip)
echo "$zip"
contents=$(python3 -c 'import sys, zipfile; print("\n".join(sorted(n for n in zipfile.ZipFile(sys.argv[1]).namelist() if not n.endswith("/"))))' "$zip")
echo "$contents"
top=$(basename "$zip" .zip)
expected=$(printf '%s\n' "$top/LICENSE" "$top/README.md" "$top/starship-clock.exe" | sort)
[ "$contents" = "$expected" ] || { echo "expected:"; echo "$expected"; exit 1; }
echo "zip clean"
