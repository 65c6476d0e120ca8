#!/usr/bin/env bash
# Two clones of the same sources, in folders of different names, built some
# seconds apart by builders of different umasks (022, and Debian 13's 002
# for its users), give byte-identical packages: the .deb, the RPM and the
# source tarball, or the Windows zip with a toolchain file. The sources are
# the checkout's, uncommitted changes included.
#   check_reproducible.sh SOURCE_DIR [TOOLCHAIN_FILE]
set -euo pipefail
source_dir=$1
toolchain=${2:-}
git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1 || { echo "not a git checkout: nothing to clone"; exit 77; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

. "$(dirname "$0")/clone.sh"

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
