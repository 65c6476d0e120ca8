#!/usr/bin/env bash
# cpack builds a .deb with the binary, the manual page and proper fields.
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/starship-clock_*.deb)
echo "$deb"
dpkg-deb -c "$deb"
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/starship-clock ./usr/share/man/man6/starship-clock.6; do
  grep -q " $file\$" <<<"$contents" || { echo "missing $file"; exit 1; }
done
fields=$(dpkg-deb -f "$deb" Package Section Maintainer Depends Version)
echo "$fields"
grep -q '^Package: starship-clock$' <<<"$fields"
grep -q '^Section: games$' <<<"$fields"
grep -q '^Maintainer: .\+' <<<"$fields"
grep -q '^Depends: .*libc6' <<<"$fields"
echo "package clean"
