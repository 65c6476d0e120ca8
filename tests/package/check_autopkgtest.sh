#!/usr/bin/env bash
# autopkgtest runs debian/tests on this machine (its null runner) against
# the packages that dpkg-buildpackage makes of the source tarball: it
# installs them, and the test runs the installed program on a
# pseudo-terminal as a user (builder.sh's). As root only, which
# installing needs, and only where no starship-clock is installed already,
# which the test would take the place of; the package is purged again at
# the end.
#   check_autopkgtest.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
build=$2
version=$3
[ "$(id -u)" -eq 0 ] || { echo "autopkgtest's null runner installs the package, which needs root"; exit 77; }
if dpkg-query -W -f='${Status}' starship-clock 2>/dev/null | grep -q 'installed'; then
  echo "starship-clock is installed here already, and autopkgtest would replace it"
  exit 77
fi
fail() { echo "$*"; exit 1; }
. "$(dirname "$0")/builder.sh"
. "$(dirname "$0")/debian_tree.sh"
out=
trap 'dpkg --purge starship-clock >/dev/null 2>&1 || true; rm -rf ${out:+"$out"}; builder_end' EXIT
builder_start
out=$(builder_folder)

debian_tree "$build" "$version" "$out"
as_builder "$out" bash -c 'cd "$1" && dpkg-buildpackage -us -uc' - "$tree" >"$out/build.log" 2>&1 ||
  { tail -30 "$out/build.log"; fail "dpkg-buildpackage failed"; }
changes=$(ls "$out"/starship-clock_"$version"-1_*.changes) || fail "no .changes for $version-1"
status=0
autopkgtest --user="$builder" "$changes" -- null >"$out/autopkgtest.log" 2>&1 || status=$?
summary=$(awk '/@@@@ summary$/ { on = 1; next } on && /^autopkgtest \[/ { exit } on' "$out/autopkgtest.log")
echo "autopkgtest: status $status"
echo "$summary"
[ "$status" -eq 0 ] && grep -q -x 'run-on-a-terminal *PASS' <<<"$summary" ||
  { tail -40 "$out/autopkgtest.log"; fail "autopkgtest failed"; }
echo "autopkgtest passed"
