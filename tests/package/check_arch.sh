#!/usr/bin/env bash
# makepkg builds the Arch package of packaging/arch/PKGBUILD from the source
# tarball: the program, its manual page and the licence in
# /usr/share/licenses/starship-clock/, for the project's version. makepkg
# refuses root, so as root the check builds as a user of its own, made for
# the run and removed after it, in a folder of /tmp that user can enter
# whatever TMPDIR is (root's own ~/tmp or a private CI folder is not).
#   check_arch.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
source_dir=$1
build=$2
version=$3
fail() { echo "$*"; exit 1; }
grep -q -x "pkgver=$version" "$source_dir/packaging/arch/PKGBUILD" || fail "PKGBUILD is not for version $version"
run=()
builder=
if [ "$(id -u)" -eq 0 ]; then
  out=$(mktemp -d /tmp/starship-clock-arch.XXXXXX)
else
  out=$(mktemp -d)
fi
cleanup() {
  rm -rf "$out"
  [ -z "$builder" ] || userdel "$builder" 2>/dev/null || true
}
trap cleanup EXIT

cmake --build "$build" --target source_tarball >/dev/null
cp "$build/starship-clock-$version.tar.gz" "$source_dir/packaging/arch/PKGBUILD" "$out/"
if [ "$(id -u)" -eq 0 ]; then
  builder=sc-makepkg-$$
  useradd --system --no-create-home --home-dir "$out" --shell /usr/sbin/nologin "$builder"
  chown -R "$builder:" "$out"
  run=(runuser -u "$builder" --)
fi
# (--nodeps: the build machine need not be Arch, with no pacman database.)
(cd "$out" && "${run[@]}" env HOME="$out" TMPDIR="$out" makepkg --nodeps --noconfirm --nocolor >makepkg.log 2>&1) ||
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
echo "arch package clean"
