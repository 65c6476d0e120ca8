#!/usr/bin/env bash
# cpack builds an RPM that rpmlint, judging as Fedora does, finds clean but
# for what no release can have yet: no signature and no home address. The
# licence is a %license file and no folder of the system's is the
# package's own, also for a builder whose umask is 002 (Debian 13's for
# its users).
#   check_rpm.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
source_dir=$1
build=$2
version=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "$*"; exit 1; }
(umask 002 && cd "$build" && cpack -G RPM -B "$out" >/dev/null)
rpm=$(ls "$out"/starship-clock-"$version"-1.*.rpm) || fail "no starship-clock-$version-1 RPM"
echo "== $(basename "$rpm")"
files=$(rpm -qp --list "$rpm" 2>/dev/null | grep -v '^/usr/lib/\.build-id')
echo "$files"
expected=$(printf '%s\n' /usr/bin/starship-clock /usr/share/licenses/starship-clock \
                         /usr/share/licenses/starship-clock/LICENSE /usr/share/man/man1/starship-clock.1.gz)
[ "$files" = "$expected" ] || { echo "expected:"; echo "$expected"; fail "not the RPM's files"; }
[ "$(rpm -qp --licensefiles "$rpm" 2>/dev/null)" = /usr/share/licenses/starship-clock/LICENSE ] ||
  fail "the licence is not a %license file"
[ "$(rpm -qp --queryformat '%{LICENSE} %{VERSION}' "$rpm" 2>/dev/null)" = "MIT $version" ] || fail "licence or version tag wrong"
rpm -qp --changelog "$rpm" 2>/dev/null | head -1 | grep -q -- "- $version-1\$" || fail "the changelog is not for $version"

report=$(rpmlint -c "$source_dir/packaging/rpm/rpmlint.toml" "$rpm" 2>&1 || true)
echo "$report"
tags=$(grep -E '^starship-clock[^ ]*: [EW]: ' <<<"$report" | sed 's/^[^ ]* //')
# rpmlint 2.4 misses a manual page in section 1 that is there.
if grep -q -x '/usr/share/man/man1/starship-clock.1.gz' <<<"$files"; then
  tags=$(grep -v -x 'W: no-manual-page-for-binary starship-clock' <<<"$tags" || true)
fi
bad=$(grep -v -x -E 'E: no-signature|W: no-url-tag' <<<"$tags" || true)
[ -z "$bad" ] || { echo "rpmlint is not clean:"; echo "$bad"; exit 1; }
echo "rpm clean"
