# Sourced by the checks of the Debian source package.
#   debian_tree BUILD_DIR VERSION DIR
# lays out in DIR what a packager starts from: the source tarball (the
# build's source_tarball target) as starship-clock_VERSION.orig.tar.gz,
# unpacked, with packaging/debian copied in as debian/; and sets tree to
# the unpacked folder.
tree=
debian_tree() {
  local build=$1 version=$2 dir=$3
  cmake --build "$build" --target source_tarball >/dev/null
  cp "$build/starship-clock-$version.tar.gz" "$dir/starship-clock_$version.orig.tar.gz"
  tar -xzf "$dir/starship-clock_$version.orig.tar.gz" -C "$dir"
  tree=$dir/starship-clock-$version
  [ -d "$tree/packaging/debian" ] || { echo "the tarball has no packaging/debian"; exit 1; }
  cp -r "$tree/packaging/debian" "$tree/debian"
}
