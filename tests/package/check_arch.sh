#!/usr/bin/env bash
# makepkg builds the Arch package of packaging/arch/PKGBUILD from the source
# tarball: the program, its manual page and the licence in
# /usr/share/licenses/starship-clock/, for the project's version, with its
# build date and every entry's time the tarball's SOURCE_DATE_EPOCH, as the
# packaging notes run it. makepkg refuses root, so as root the check builds
# as a user of its own (builder.sh).
#   check_arch.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
source_dir=$1
build=$2
version=$3
fail() { echo "$*"; exit 1; }
grep -q -x "pkgver=$version" "$source_dir/packaging/arch/PKGBUILD" || fail "PKGBUILD is not for version $version"
. "$(dirname "$0")/builder.sh"
out=
trap 'rm -rf ${out:+"$out"}; builder_end' EXIT
builder_start
out=$(builder_folder)

cmake --build "$build" --target source_tarball >/dev/null
epoch=$(cat "$build/source-date-epoch")
cp "$build/starship-clock-$version.tar.gz" "$source_dir/packaging/arch/PKGBUILD" "$out/"
# (--nodeps: the build machine need not be Arch, with no pacman database.)
as_builder "$out" env SOURCE_DATE_EPOCH="$epoch" makepkg --nodeps --noconfirm --nocolor >"$out/makepkg.log" 2>&1 ||
  { tail -30 "$out/makepkg.log"; fail "makepkg failed"; }
package=$(ls "$out"/starship-clock-"$version"-1-*.pkg.tar.*) || fail "no package for $version-1"
echo "== $(basename "$package")"
files=$(bsdtar -tf "$package" | sort)
echo "$files"
expected=$(printf '%s\n' .BUILDINFO .MTREE .PKGINFO usr/ usr/bin/ usr/bin/starship-clock usr/share/ \
                         usr/share/licenses/ usr/share/licenses/starship-clock/ \
                         usr/share/licenses/starship-clock/LICENSE usr/share/man/ usr/share/man/man1/ \
                         usr/share/man/man1/starship-clock.1.gz | sort)
[ "$files" = "$expected" ] || { echo "expected:"; echo "$expected"; fail "not the package's files"; }
info=$(bsdtar -xOf "$package" .PKGINFO)
grep -q -x "pkgver = $version-1" <<<"$info" || fail "not version $version-1"
grep -q -x "license = MIT" <<<"$info" || fail "no licence"
bsdtar -xOf "$package" usr/share/licenses/starship-clock/LICENSE | cmp - "$source_dir/LICENSE" || fail "not the licence"

# The tarball's time, not the build's.
grep -q -x "builddate = $epoch" <<<"$info" || fail "built on $(sed -n 's/^builddate = //p' <<<"$info"), not at $epoch"
times=$(bsdtar -cf - --format=mtree --options='!all,time' "@$package" | sed -n 's/.* time=\([0-9]*\).*/\1/p' | sort -u)
[ "$times" = "$epoch" ] || fail "the entries' times are" $times "not $epoch alone"
echo "built at $epoch, every entry stamped with it"
echo "arch package clean"
