#!/usr/bin/env bash
# dpkg-buildpackage -us -uc builds the Debian source and binary packages
# as a packager does, from the source tarball taken as the .orig.tar.gz
# with packaging/debian copied in as debian/, as a user (as root, a user
# of its own: builder.sh). Its changelog, which the build writes out into
# the tarball, has CHANGELOG.md's entry for the project's version as its
# first, at Debian revision 1 on the entry's day and signed by the
# maintainer of debian/control; the .deb holds the program, hardened with
# Debian's flags, the build's manual page, the copyright file and both
# changelogs, as Debian lays them out; and lintian --pedantic -I on the
# .changes finds no error, no warning, and nothing else but the tags that
# docs/packaging.md explains.
#   check_debian_source.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
source_dir=$1
build=$2
version=$3
fail() { echo "$*"; exit 1; }
. "$(dirname "$0")/builder.sh"
. "$(dirname "$0")/debian_tree.sh"
. "$(dirname "$0")/release.sh"
out=
trap 'rm -rf ${out:+"$out"}; builder_end' EXIT
builder_start
out=$(builder_folder)

debian_tree "$build" "$version" "$out"
debian=$tree/debian

# The changelog's first entry is CHANGELOG.md's, and the one the build's
# own .deb carries, but for the revision and the name it is signed with.
first_entry() {
  awk '{ print } /^ -- / { exit }' "$1" | sed 's/^ -- .*>  / -- SIGNER  /'
}
[ "$(dpkg-parsechangelog -l "$debian/changelog" -S Version)" = "$version-1" ] ||
  fail "packaging/debian/changelog is not for $version-1: $(dpkg-parsechangelog -l "$debian/changelog" -S Version)"
entry=$(first_entry "$debian/changelog")
day=$(release_day "$tree/CHANGELOG.md" "$version")
[ -n "$day" ] || fail "CHANGELOG.md has no dated entry for $version"
expected=$(echo "starship-clock ($version-1) unstable; urgency=medium"; echo
           release_items "$tree/CHANGELOG.md" "$version" | sed 's/^  /    /; s/^- /  * /'; echo
           echo " -- SIGNER  $(LC_ALL=C date -u -R -d "$day")")
[ "$entry" = "$expected" ] ||
  { diff <(echo "$expected") <(echo "$entry") || true; fail "packaging/debian/changelog is not CHANGELOG.md's entry for $version"; }
released=$(first_entry "$build/changelog")
[ "$(sed "1s/ ($version-1) / ($version) /" <<<"$entry")" = "$released" ] ||
  { diff <(echo "$released") <(echo "$entry") || true; fail "packaging/debian/changelog is not the entry of the build's own .deb"; }
maintainer=$(sed -n 's/^Maintainer: //p' "$debian/control")
[ "$(dpkg-parsechangelog -l "$debian/changelog" -S Maintainer)" = "$maintainer" ] ||
  fail "the changelog is not signed by debian/control's maintainer, $maintainer"
echo "the changelog is CHANGELOG.md's entry for $version, revision 1, signed by $maintainer"

as_builder "$out" bash -c 'cd "$1" && dpkg-buildpackage -us -uc' - "$tree" >"$out/build.log" 2>&1 ||
  { tail -30 "$out/build.log"; fail "dpkg-buildpackage failed"; }
deb=$(ls "$out"/starship-clock_"$version"-1_*.deb) || fail "no .deb for $version-1"
changes=$(ls "$out"/starship-clock_"$version"-1_*.changes) || fail "no .changes for $version-1"
[ -f "$out/starship-clock_$version-1.dsc" ] || fail "no source package"

echo "== $(basename "$deb")"
contents=$(dpkg-deb -c "$deb")
echo "$contents"
files=$(awk '$1 !~ /^d/ { print $6 }' <<<"$contents" | sort)
expected=$(printf '%s\n' ./usr/bin/starship-clock ./usr/share/doc/starship-clock/changelog.Debian.gz \
                         ./usr/share/doc/starship-clock/changelog.gz ./usr/share/doc/starship-clock/copyright \
                         ./usr/share/lintian/overrides/starship-clock ./usr/share/man/man1/starship-clock.1.gz)
[ "$files" = "$expected" ] || { echo "expected:"; echo "$expected"; fail "not the package's files"; }
! grep -v '^drwxr-xr-x ' <<<"$contents" | grep -q '^d' || fail "a folder not rwxr-xr-x"
mkdir "$out/unpacked"
dpkg-deb -x "$deb" "$out/unpacked"
doc=$out/unpacked/usr/share/doc/starship-clock
cmp "$doc/copyright" "$tree/debian/copyright" || fail "not debian/copyright"
gzip -dc "$doc/changelog.Debian.gz" | cmp - "$tree/debian/changelog" || fail "changelog.Debian.gz is not debian/changelog"
gzip -dc "$doc/changelog.gz" | cmp - "$tree/CHANGELOG.md" || fail "changelog.gz is not CHANGELOG.md"
gzip -dc "$out/unpacked/usr/share/man/man1/starship-clock.1.gz" | cmp - "$build/starship-clock.1" ||
  fail "not the build's manual page"
fields=$(dpkg-deb -f "$deb" Version Section Maintainer Depends)
echo "$fields"
grep -q -x "Version: $version-1" <<<"$fields" || fail "not version $version-1"
grep -q -x 'Section: utils' <<<"$fields" || fail "not in section utils"
grep -q -x -F "Maintainer: $maintainer" <<<"$fields" || fail "not debian/control's maintainer"
grep -q '^Depends: .*libc6' <<<"$fields" || fail "no dependency on the C library"
# Hardened by Debian's flags, as debhelper hands them to CMake.
"$(dirname "$0")/check_hardening.sh" "$out/unpacked/usr/bin/starship-clock" \
  "$tree/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)/compile_commands.json"

# lintian leaves files of its own in TMPDIR.
report=$(TMPDIR="$out" lintian --pedantic -I "$changes" 2>&1 | grep -v '^running with root privileges' || true)
echo "lintian: ${report:-nothing}"
# No home address yet, for a Homepage field or debian/watch to give; and
# Debian 12's lintian knows the policy up to 4.6.2 alone, and says so of
# 4.7.2, Debian 13's, which the package follows (and Debian 13's lintian
# finds current).
bad=$(grep -v -x -E 'I: starship-clock source: debian-watch-file-is-missing|P: starship-clock source: no-homepage-field' \
        <<<"$report" |
      grep -v -x -F 'W: starship-clock source: newer-standards-version 4.7.2 (current is 4.6.2)' | grep -v '^$' || true)
[ -z "$bad" ] || { echo "lintian is not clean:"; echo "$bad"; exit 1; }
echo "the source package clean"
