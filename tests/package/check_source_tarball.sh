#!/usr/bin/env bash
# The source tarball holds the sources alone and builds on its own with the
# README's command.
#   check_source_tarball.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
source_dir=$1
build=$2
version=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack --config CPackSourceConfig.cmake -G TGZ -B "$out" >/dev/null)
tarball=$out/starship-clock-$version.tar.gz
[ -f "$tarball" ] || { echo "no starship-clock-$version.tar.gz"; ls "$out"; exit 1; }
listing=$(tar -tzf "$tarball")
echo "$(wc -l <<<"$listing") entries in $(basename "$tarball")"
stray=$(grep -E '(^|/)(\.git|build[^/]*|__pycache__)(/|$)|~$|\.sw[op]$|\.pyc$|(^|/)#[^/]*#$' <<<"$listing" || true)
[ -z "$stray" ] || { echo "not sources:"; echo "$stray"; exit 1; }
# Everything git keeps is there.
if git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
  missing=$(git -C "$source_dir" ls-files | sed "s|^|starship-clock-$version/|" | grep -v -x -F -f <(echo "$listing") || true)
  [ -z "$missing" ] || { echo "left out:"; echo "$missing"; exit 1; }
fi
tar -xzf "$tarball" -C "$out"
cd "$out/starship-clock-$version"
cmake -S . -B build >/dev/null && cmake --build build -j"$(nproc)" >/dev/null
build/starship-clock </dev/null >/dev/null
echo "the tarball builds on its own"
