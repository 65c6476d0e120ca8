#!/usr/bin/env bash
# rpmbuild -ta builds the source and binary RPMs from the source tarball,
# whose one spec file, packaging/rpm/starship-clock.spec as the build
# writes it out, is for the project's version and carries CHANGELOG.md's
# entry for it, as a user (as root, a user of its own: builder.sh): the
# program, its manual page and the licence as a %license file, at the
# changelog's day, and where rpm makes a debuginfo package, the sources in
# it. rpmlint, judging as Fedora does, finds nothing in the spec file, the
# source RPM or the binary RPM but what the packaging notes explain.
#   check_rpmbuild.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
source_dir=$1
build=$2
version=$3
fail() { echo "$*"; exit 1; }
. "$(dirname "$0")/builder.sh"
. "$(dirname "$0")/release.sh"
out=
trap 'rm -rf ${out:+"$out"}; builder_end' EXIT
builder_start
out=$(builder_folder)

cmake --build "$build" --target source_tarball >/dev/null
tarball=starship-clock-$version.tar.gz
specs=$(tar -tzf "$build/$tarball" | grep '\.spec$' || true)
[ "$specs" = "starship-clock-$version/packaging/rpm/starship-clock.spec" ] || fail "the tarball's spec files: ${specs:-none}"
spec=$out/starship-clock.spec
tar -xzOf "$build/$tarball" "$specs" >"$spec"
changelog=$out/CHANGELOG.md
tar -xzOf "$build/$tarball" "starship-clock-$version/CHANGELOG.md" >"$changelog"

grep -q -x "Version: *$version" "$spec" || fail "the spec file is not for version $version"
# Its first changelog entry is the tarball's CHANGELOG.md's, at release 1
# on the entry's day, and the CPack RPM's, but for the name each is signed
# with.
first_entry() {
  awk '/^\*/ { if (found) exit; found = 1 } found { if ($0 == "") exit; print }' |
    sed '1s/^\(\* [A-Za-z]* [A-Za-z]* [0-9]* [0-9]*\) .* - /\1 - /'
}
entry=$(sed -n '/^%changelog$/,$p' "$spec" | tail -n +2 | first_entry)
day=$(release_day "$changelog" "$version")
[ -n "$day" ] || fail "CHANGELOG.md has no dated entry for $version"
expected=$(echo "* $(LC_ALL=C date -u -d "$day" '+%a %b %d %Y') - $version-1"; release_items "$changelog" "$version")
[ "$entry" = "$expected" ] || { diff <(echo "$expected") <(echo "$entry") || true; fail "the spec file's changelog is not CHANGELOG.md's entry for $version"; }
released=$(first_entry <"$build/rpm-changelog")
[ "$entry" = "$released" ] || { diff <(echo "$released") <(echo "$entry") || true; fail "the spec file's changelog is not the CPack RPM's"; }
echo "the spec file is for $version, its changelog CHANGELOG.md's entry for it"

cp "$build/$tarball" "$out/"
# (--nodeps: rpm knows no packages on Debian, where the build tools come
# from apt-get.)
as_builder "$out" rpmbuild -ta --nodeps "$tarball" >"$out/rpmbuild.log" 2>&1 ||
  { tail -30 "$out/rpmbuild.log"; fail "rpmbuild failed"; }
grep -q "^setting SOURCE_DATE_EPOCH=$(cat "$build/source-date-epoch")\$" "$out/rpmbuild.log" ||
  fail "not stamped with the changelog's day: $(grep SOURCE_DATE_EPOCH "$out/rpmbuild.log" || echo no SOURCE_DATE_EPOCH)"
source_rpm=$(ls "$out"/rpmbuild/SRPMS/starship-clock-"$version"-1*.src.rpm) || fail "no source RPM for $version-1"
rpm=$(ls "$out"/rpmbuild/RPMS/*/starship-clock-"$version"-1*.rpm) || fail "no RPM for $version-1"
query() { rpm -qp --nosignature "$@" 2>/dev/null; }

echo "== $(basename "$source_rpm")"
sources=$(query --list "$source_rpm")
echo "$sources"
[ "$sources" = "$(printf '%s\n' "$tarball" starship-clock.spec)" ] || fail "not the source RPM's files"

echo "== $(basename "$rpm")"
files=$(query --list "$rpm" | grep -v '^/usr/lib/\.build-id')
echo "$files"
licence=$(query --licensefiles "$rpm")
# (The licences' folder is named as the distribution's rpm names it:
# starship-clock on Fedora, starship-clock-VERSION on Debian.)
expected=$(printf '%s\n' /usr/bin/starship-clock "$(dirname "$licence")" "$licence" \
                         /usr/share/man/man1/starship-clock.1.gz | sort)
[[ $licence == /usr/share/licenses/starship-clock*/LICENSE ]] || fail "the licence is not a %license file: ${licence:-none}"
[ "$files" = "$expected" ] || { echo "expected:"; echo "$expected"; fail "not the RPM's files"; }
rpm2cpio "$rpm" | bsdtar -xOf - ".$licence" | cmp - "$source_dir/LICENSE" || fail "not the licence"
[ "$(query --queryformat '%{LICENSE} %{VERSION} %{BUILDTIME}' "$rpm")" = "MIT $version $(cat "$build/source-date-epoch")" ] ||
  fail "licence, version or build time wrong: $(query --queryformat '%{LICENSE} %{VERSION} %{BUILDTIME}' "$rpm")"

# Where rpm makes a debuginfo package, it holds the sources in the folder
# that the debug information names, which the compiler was told.
debuginfo=$(ls "$out"/rpmbuild/RPMS/*/starship-clock-debuginfo-"$version"-1*.rpm 2>/dev/null || true)
if [ -n "$debuginfo" ]; then
  echo "== $(basename "$debuginfo")"
  sources=$(query --list "$debuginfo" | grep '^/usr/src/debug/' || true)
  echo "$sources" | head -3
  for source in clock/main.cpp console/console.cpp; do
    grep -q -x "/usr/src/debug/starship-clock-$version-1[^/]*/$source" <<<"$sources" ||
      fail "the debuginfo package has no $source under /usr/src/debug/starship-clock-$version-1.<arch>/"
  done
  rpm2cpio "$debuginfo" | bsdtar -xOf - "./$(grep "/clock/main.cpp\$" <<<"$sources")" | cmp - "$source_dir/clock/main.cpp" ||
    fail "not the sources"
fi

report=$(rpmlint -c "$source_dir/packaging/rpm/rpmlint.toml" "$spec" "$source_rpm" "$rpm" 2>&1 || true)
echo "$report"
tags=$(grep -E '^starship-clock[^ ]*: [EW]: ' <<<"$report" | sed 's/^[^ ]* //' | sort -u)
# rpmlint 2.4 misses a manual page in section 1 that is there.
if grep -q -x '/usr/share/man/man1/starship-clock.1.gz' <<<"$files"; then
  tags=$(grep -v -x 'W: no-manual-page-for-binary starship-clock' <<<"$tags" || true)
fi
# No home address yet, for the URL tag or Source0; and Debian 12's rpmbuild
# strips only the debug information, keeping the symbols, where a debuginfo
# package (Debian 13's, Fedora's, openSUSE's) takes both.
bad=$(grep -v -x -E "W: no-url-tag|W: invalid-url Source0: $tarball|W: unstripped-binary-or-object /usr/bin/starship-clock" \
        <<<"$tags" || true)
[ -z "$bad" ] || { echo "rpmlint is not clean:"; echo "$bad"; exit 1; }
echo "rpmbuild's RPMs clean"
