#!/usr/bin/env bash
# Two clones of the same sources, in folders of different names, built some
# seconds apart by builders of different umasks (022, and Debian 13's 002
# for its users), give byte-identical packages: the .deb, the RPM and the
# source tarball, or the Windows zip with a toolchain file. So do the Arch
# package and the source and binary RPMs that rpmbuild makes of the source
# tarball, each built in the same folder both times, and rpmbuild's by the
# same user with the same umask: makepkg writes its folder into the
# package; rpmbuild writes its folders into the source RPM, and the spec
# file's mode that the umask gave it (rpm 4.18 the user's name too), and the
# binary RPM names the source RPM by its digest. The sources are the
# checkout's, uncommitted changes included.
#   check_reproducible.sh SOURCE_DIR [TOOLCHAIN_FILE]
set -euo pipefail
source_dir=$1
toolchain=${2:-}
git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1 || { echo "not a git checkout: nothing to clone"; exit 77; }
. "$(dirname "$0")/clone.sh"
. "$(dirname "$0")/builder.sh"
out=$(mktemp -d)
arch=
rpmbuild=
trap 'rm -rf "$out" ${arch:+"$arch"} ${rpmbuild:+"$rpmbuild"}; builder_end' EXIT
if [ -z "$toolchain" ]; then
  builder_start
  arch=$(builder_folder)
  rpmbuild=$(builder_folder)
fi

# build CLONE UMASK FROM: clones FROM and builds its packages.
build() {
  local clone=$1
  umask "$2"
  clone_checkout "$3" "$clone"
  local options=(-DCMAKE_BUILD_TYPE=Release -DSTARSHIP_TESTS=OFF)
  [ -z "$toolchain" ] || options+=("-DCMAKE_TOOLCHAIN_FILE=$toolchain")
  cmake -S "$clone" -B "$clone/build" "${options[@]}" >/dev/null
  cmake --build "$clone/build" -j"$(nproc)" >/dev/null
  mkdir "$clone/packages"
  if [ -n "$toolchain" ]; then
    (cd "$clone/build" && cpack -G ZIP -B "$clone/packages" >/dev/null)
  else
    (cd "$clone/build" && cpack -G DEB -B "$clone/packages" >/dev/null)
    # (rpmbuild's own lines, on standard error, shown only if it fails.)
    (cd "$clone/build" && cpack -G RPM -B "$clone/packages" >"$clone/rpm.log" 2>&1) || { cat "$clone/rpm.log"; exit 1; }
    cmake --build "$clone/build" --target source_tarball >/dev/null
    cp "$clone"/build/starship-clock-*.tar.gz "$clone/packages/"
    # The Arch package as the packaging notes make it, in the same folder
    # each time.
    find "$arch" -mindepth 1 -delete
    cp "$clone"/packaging/arch/PKGBUILD "$clone"/build/starship-clock-*.tar.gz "$arch/"
    as_builder "$arch" env SOURCE_DATE_EPOCH="$(cat "$clone/build/source-date-epoch")" \
      makepkg --nodeps --noconfirm --nocolor >"$clone/makepkg.log" 2>&1 || { cat "$clone/makepkg.log"; exit 1; }
    cp "$arch"/starship-clock-*.pkg.tar.* "$clone/packages/"
    # And rpmbuild's, named apart from CPack's.
    find "$rpmbuild" -mindepth 1 -delete
    # (The source RPM keeps the tarball's mode too, which the umask gave it.)
    install -m 644 "$clone"/build/starship-clock-*.tar.gz "$rpmbuild/"
    as_builder "$rpmbuild" bash -c 'umask 022 && rpmbuild -ta --nodeps starship-clock-*.tar.gz' >"$clone/rpmbuild.log" 2>&1 ||
      { cat "$clone/rpmbuild.log"; exit 1; }
    for made in "$rpmbuild"/rpmbuild/SRPMS/*.rpm "$rpmbuild"/rpmbuild/RPMS/*/*.rpm; do
      cp "$made" "$clone/packages/rpmbuild-$(basename "$made")"
    done
  fi
  rm -rf "$clone/packages/_CPack_Packages"
}

first=$out/a
second=$out/the-second-clone-in-a-folder-with-a-longer-name
(build "$first" 022 "$source_dir")
sleep 2
# (From the first, so that both hold the same files also when the checkout
# changes in between.)
(build "$second" 002 "$first")

status=0
for package in "$first"/packages/*; do
  name=$(basename "$package")
  [ -f "$second/packages/$name" ] || { echo "$name: only in the first build"; status=1; continue; }
  sums=$(sha256sum "$package" "$second/packages/$name" | awk '{print $1}')
  echo "$name"
  echo "$sums" | sed 's/^/  /'
  if [ "$(sort -u <<<"$sums" | wc -l)" -ne 1 ]; then
    echo "  differs"
    status=1
    if command -v diffoscope >/dev/null; then
      diffoscope --text - "$package" "$second/packages/$name" | head -60 || true
    fi
  fi
done
[ "$(ls "$first/packages" | wc -l)" -gt 0 ] || { echo "no packages made"; exit 1; }
[ $status -eq 0 ] && echo "reproducible"
exit $status
