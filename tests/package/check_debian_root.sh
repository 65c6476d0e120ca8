#!/usr/bin/env bash
# In a root made afresh of this machine's Debian release (debootstrap
# --variant=minbase), with build-essential and debian/control's
# Build-Depends alone, a user builds the packages from the source tarball
# as a packager does; autopkgtest runs debian/tests against them in a
# second such root, which gets only what the test declares it needs (its
# chroot runner); and piuparts installs, removes and purges the .deb in a
# third, and finds nothing left behind. As root only, which debootstrap
# and chroot need.
#   check_debian_root.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
build=$2
version=$3
[ "$(id -u)" -eq 0 ] || { echo "debootstrap, chroot and piuparts need root"; exit 77; }
fail() { echo "$*"; exit 1; }
. "$(dirname "$0")/debian_tree.sh"
out=$(mktemp -d)
trap 'rm -rf --one-file-system "$out"' EXIT

codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$codename" ] || fail "no VERSION_CODENAME in /etc/os-release"
# The archive this machine installs its release from.
mirror=$(awk -v suite="$codename" '
  function end_stanza() { if (uri != "" && has) found = uri; uri = ""; has = 0 }
  FNR == 1 || /^[ \t]*$/ { end_stanza(); if (found) exit }
  /^URIs:/ { uri = $2 }
  /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == suite) has = 1 }
  END { end_stanza(); if (found) print found }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
[ -n "$mirror" ] || mirror=$(awk -v suite="$codename" '$1 == "deb" { sub(/\[[^]]*\] */, ""); if ($3 == suite) { print $2; exit } }' \
                               /etc/apt/sources.list 2>/dev/null || true)
[ -n "$mirror" ] || fail "no archive for $codename in /etc/apt/sources.list or sources.list.d/*.sources"

# What debootstrap, the roots' /dev and /proc and piuparts mount is in a
# mount namespace of its own, private, and goes with it. Where / is no mount point (in a chroot)
# unshare cannot make them private; they are so already where no mount
# that shows is shared, and would show outside otherwise.
namespace=(unshare -m)
if ! unshare -m true 2>/dev/null; then
  if grep -q ' shared:' /proc/self/mountinfo; then
    echo "a chroot whose mounts are shared: the roots' mounts would show outside it"
    exit 77
  fi
  namespace=(unshare -m --propagation unchanged)
fi
# with_mounts ROOT COMMAND...: COMMAND with ROOT's /dev and /proc mounted.
with_mounts() {
  local root=$1
  shift
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  "${namespace[@]}" sh -c 'mount --rbind /dev "$0/dev" && mount -t proc proc "$0/proc" && exec "$@"' "$root" "$@"
}
# in_root ROOT COMMAND...: COMMAND as root in ROOT.
in_root() {
  local root=$1
  shift
  with_mounts "$root" chroot "$root" \
    env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}

echo "== debootstrap --variant=minbase $codename, from $mirror"
"${namespace[@]}" debootstrap --variant=minbase "$codename" "$out/base" "$mirror" >"$out/debootstrap.log" 2>&1 ||
  { tail -20 "$out/debootstrap.log"; fail "debootstrap failed"; }
cp -a "$out/base" "$out/build"
cp -a "$out/base" "$out/test"

# What a packager unpacks, in a builder's home in the root.
in_root "$out/build" useradd --create-home builder
debian_tree "$build" "$version" "$out/build/home/builder"
source_tree=/home/builder/starship-clock-$version
in_root "$out/build" sh -c 'apt-get update -qq && apt-get build-dep -y -qq --no-install-recommends "$0"' \
  "$source_tree" >"$out/build-dep.log" 2>&1 || { tail -20 "$out/build-dep.log"; fail "apt-get build-dep failed"; }
echo "installed: build-essential and $(grep '^Build-Depends:' "$out/build$source_tree/debian/control")"
in_root "$out/build" chown -R builder: /home/builder
in_root "$out/build" runuser -u builder -- sh -c 'cd "$0" && dpkg-buildpackage -us -uc' "$source_tree" \
  >"$out/build.log" 2>&1 || { tail -30 "$out/build.log"; fail "dpkg-buildpackage failed in the root"; }
tail -1 "$out/build.log"
changes=$(ls "$out"/build/home/builder/starship-clock_"$version"-1_*.changes) || fail "no .changes for $version-1"
deb=$(ls "$out"/build/home/builder/starship-clock_"$version"-1_*.deb) || fail "no .deb for $version-1"

echo "== autopkgtest, chroot runner"
in_root "$out/test" useradd --create-home tester
status=0
with_mounts "$out/test" autopkgtest --user=tester "$changes" -- chroot "$out/test" >"$out/autopkgtest.log" 2>&1 ||
  status=$?
summary=$(awk '/@@@@ summary$/ { on = 1; next } on && /^autopkgtest \[/ { exit } on' "$out/autopkgtest.log")
echo "autopkgtest: status $status"
echo "$summary"
[ "$status" -eq 0 ] && grep -q -x 'run-on-a-terminal *PASS' <<<"$summary" ||
  { tail -40 "$out/autopkgtest.log"; fail "autopkgtest failed in the root"; }

echo "== piuparts"
"${namespace[@]}" piuparts --existing-chroot="$out/base" -d "$codename" -m "$mirror" "$deb" >"$out/piuparts.log" 2>&1 ||
  { grep -E ' (ERROR|FAIL):' "$out/piuparts.log" | head -20 || tail -30 "$out/piuparts.log"; fail "piuparts failed"; }
grep -E ' INFO: PASS: ' "$out/piuparts.log" | sed 's/^[^ ]* //'
echo "built and tested in a fresh $codename root"
