#!/usr/bin/env bash
# reprotest builds the Debian source package of the source tarball twice,
# the second time with each of its variations: another build folder, user
# and group, umask (002), time (a year or so later, faketime), time zone,
# locale, number of processors, kernel (setarch --uname-2.6), host and
# domain name, HOME, PATH, the environment and ASLR, and the order that
# folders list their files in (disorderfs); and the .debs come out the
# same, byte for byte. disorderfs mounts as the build's user, and
# /dev/fuse is often root's alone, so the order is varied in one run, as
# root, and the user in another, every other variation in both. As root
# only, which another user and host name need.
#   check_debian_reproducible.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
build=$2
version=$3
[ "$(id -u)" -eq 0 ] || { echo "reprotest varies the user and the host name only as root"; exit 77; }
fail() { echo "$*"; exit 1; }
. "$(dirname "$0")/builder.sh"
. "$(dirname "$0")/debian_tree.sh"
out=
trap 'rm -rf ${out:+"$out"}; builder_end' EXIT
builder_start
out=$(builder_folder)
# (The second build's user goes through it to its folder, and writes its
# temporary files in tmp/, as in /tmp.)
chmod 755 "$out"
mkdir "$out/source" "$out/bin"
mkdir -m 1777 "$out/tmp"
debian_tree "$build" "$version" "$out/source"
(cd "$out/source" && dpkg-source -b "starship-clock-$version" >/dev/null) || fail "dpkg-source -b failed"
# reprotest before 0.7.30 (Debian 12's) runs sudo -h localhost, which
# sudo takes only for listing privileges (Debian bug #1108550): a sudo
# first on the PATH that leaves it out.
cat >"$out/bin/sudo" <<'EOF_SUDO'
#!/bin/sh
[ "$1" = -h ] && [ "$2" = localhost ] && shift 2
exec /usr/bin/sudo "$@"
EOF_SUDO
chmod 755 "$out/bin/sudo"

# reprotest_run NAME VARIATIONS: one run, its closing lines shown.
status=0
reprotest_run() {
  local log=$out/$1.log
  echo "== reprotest --variations=$2"
  if (cd "$out/source" && PATH="$out/bin:$PATH" TMPDIR="$out/tmp" \
        reprotest --variations="$2" "starship-clock_$version-1.dsc" -- null) >"$log" 2>&1 &&
     grep -q -x 'No differences in ./\*\.\*deb' "$log"; then
    sed -n '/^Reproduction successful$/,$p' "$log" | grep -v -e '^=*$' -e '^However, other factors'
  else
    tail -40 "$log"
    echo "$1: not reproducible"
    status=1
  fi
}
reprotest_run folder-order "+all,-user_group,domain_host.use_sudo=1"
reprotest_run user "+all,-fileordering,user_group.available+=$builder:$builder,domain_host.use_sudo=1"
[ $status -eq 0 ] && echo "reproducible"
exit $status
