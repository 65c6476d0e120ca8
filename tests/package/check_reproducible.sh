#!/usr/bin/env bash
# Two clones of the same sources, in folders of different names, built some
# seconds apart by builders of different umasks (022, and Debian 13's 002
# for its users), give byte-identical packages: the .deb, the RPM and the
# source tarball, or the Windows zip with a toolchain file. So does the
# Arch package, built in the same folder both times: makepkg writes its
# folder into the package. And the source and binary RPMs that rpmbuild
# makes of each clone's source tarball, by two users where it runs as root,
# in folders of two lengths with the tarball in another of each, under
# the clone's umask, with 3 jobs and with 2, are the same but for what rpm writes of those
# folders: the source RPM keeps its %prep as %setup wrote it out, with
# rpmbuild's folder and the tarball's, and each binary RPM names the
# source RPM by its digest (SOURCEPKGID); and with them the digests of
# each whole header (SHA1HEADER, SHA256HEADER, SIGMD5) and the source
# RPM's size (SIGSIZE). Their payloads are
# byte for byte the same, and so is every other tag; the source RPM's
# %prep is the same with each build's folder named alike, and so, built
# in the same folders, would be every byte. The sources are the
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
rpmbuild_first=
rpmbuild_second=
first_home=
second_home=
trap 'rm -rf "$out" ${arch:+"$arch"} ${rpmbuild_first:+"$rpmbuild_first"} ${rpmbuild_second:+"$rpmbuild_second"}
      builder_end' EXIT
if [ -z "$toolchain" ]; then
  builder_start
  builder_second
  arch=$(builder_folder)
  rpmbuild_first=$(builder_folder)
  rpmbuild_second=$(builder_folder)
  chmod 755 "$rpmbuild_second"
  # (rpmbuild's homes; the second a folder deeper, inside the one the trap
  # removes.)
  first_home=$rpmbuild_first
  second_home=$rpmbuild_second/a-home-folder-of-a-much-longer-name
  mkdir "$second_home"
fi

# build CLONE UMASK FROM [RPMBUILD_HOME RPMBUILD_USER JOBS]: clones FROM
# and builds its packages, rpmbuild's as that user in that home, with that
# many jobs, as on a machine of that many processors.
build() {
  local clone=$1 home=${4:-} user=${5:-} jobs=${6:-}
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
    # And rpmbuild's, named apart from CPack's, into ~/rpmbuild, from a
    # tarball of the umask's mode in a folder of its own.
    mkdir "$home/tarballs"
    cp "$clone"/build/starship-clock-*.tar.gz "$home/tarballs/"
    as_user "$user" "$home" env RPM_BUILD_NCPUS="$jobs" bash -c 'rpmbuild -ta --nodeps tarballs/starship-clock-*.tar.gz' >"$clone/rpmbuild.log" 2>&1 ||
      { cat "$clone/rpmbuild.log"; exit 1; }
    for made in "$home"/rpmbuild/SRPMS/*.rpm "$home"/rpmbuild/RPMS/*/*.rpm; do
      cp "$made" "$clone/packages/rpmbuild-$(basename "$made")"
    done
  fi
  rm -rf "$clone/packages/_CPack_Packages"
}

first=$out/a
second=$out/the-second-clone-in-a-folder-with-a-longer-name
(build "$first" 022 "$source_dir" "$first_home" "$builder" 3)
sleep 2
# (From the first, so that both hold the same files also when the checkout
# changes in between.)
(build "$second" 002 "$first" "$second_home" "$second_builder" 2)

# header PACKAGE HOME: every tag of PACKAGE but the size and digests of
# its header and the digest of its source RPM, with HOME, the folder it
# was built in, named @HOME@ in the two lines of %setup that name it.
header() {
  rpm -qp --nosignature --xml "$1" 2>/dev/null |
    awk '/^  <rpmTag name="/ { skip = $0 ~ /name="(Sigsize|Sha1header|Sha256header|Sigmd5|Sourcepkgid)"/ }
         !skip { print }
         /^  <\/rpmTag>/ { skip = 0 }' |
    sed "/^cd '/s|'$2/|'@HOME@/|; /rpmuncompress -x /s| '\\{0,1\\}$2/| @HOME@/|"
}
# digest_of_source PACKAGE: prints whether PACKAGE names its own build's
# source RPM by the source RPM's digest, which it does unless it is the
# source RPM.
digest_of_source() {
  local source_rpm
  source_rpm=$(ls "$(dirname "$1")"/rpmbuild-*.src.rpm)
  [ "$1" = "$source_rpm" ] || [ "$(rpm -qp --nosignature --qf '%{SOURCEPKGID}' "$1" 2>/dev/null)" = \
                                "$(rpm -qp --nosignature --qf '%{SIGMD5}' "$source_rpm" 2>/dev/null)" ]
}
# same_rpmbuild FIRST SECOND: rpmbuild's packages as above.
same_rpmbuild() {
  local first_header second_header
  for package in "$1" "$2"; do
    digest_of_source "$package" || { echo "  $package does not name its source RPM by its digest"; return 1; }
  done
  first_header=$(header "$1" "$first_home")
  second_header=$(header "$2" "$second_home")
  [ -n "$first_header" ] || { echo "  no header"; return 1; }
  [ "$first_header" = "$second_header" ] ||
    { echo "  tags differ:"; diff <(echo "$first_header") <(echo "$second_header") | head -40; return 1; }
  cmp <(rpm2cpio "$1") <(rpm2cpio "$2") || { echo "  payloads differ"; return 1; }
}

status=0
for package in "$first"/packages/*; do
  name=$(basename "$package")
  [ -f "$second/packages/$name" ] || { echo "$name: only in the first build"; status=1; continue; }
  sums=$(sha256sum "$package" "$second/packages/$name" | awk '{print $1}')
  echo "$name"
  echo "$sums" | sed 's/^/  /'
  if [[ $name == rpmbuild-* ]]; then
    if same_rpmbuild "$package" "$second/packages/$name"; then
      echo "  the same but for the folders and digests"
    else
      echo "  differs"
      status=1
    fi
    continue
  fi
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
