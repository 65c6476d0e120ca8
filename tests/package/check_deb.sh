#!/usr/bin/env bash
# cpack builds a .deb that lintian finds clean, pedantic tags included: no
# tag but the .comment section's and hardening-no-fortify-functions
# (lintian's own possible false positive), with the default maintainer and
# with one given, built by a user whose umask is 002 (Debian 13's for its
# users).
#   check_deb.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
source_dir=$1
build=$2
version=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

check() {
  local deb=$1 maintainer=$2
  echo "== $deb"
  contents=$(dpkg-deb -c "$deb")
  echo "$contents"
  for file in ./usr/bin/starship-clock ./usr/share/man/man1/starship-clock.1.gz \
              ./usr/share/doc/starship-clock/copyright ./usr/share/doc/starship-clock/changelog.gz; do
    grep -q " $file\$" <<<"$contents" || { echo "missing $file"; exit 1; }
  done
  # Folders as a system's are, whatever the builder's umask.
  ! grep -v '^drwxr-xr-x ' <<<"$contents" | grep -q '^d' || { echo "a folder not rwxr-xr-x"; exit 1; }
  # The copyright file carries the licence; no second copy.
  ! grep -q '/LICENSE$' <<<"$contents" || { echo "the licence twice"; exit 1; }
  fields=$(dpkg-deb -f "$deb" Package Version Section Maintainer Depends)
  echo "$fields"
  grep -q "^Version: $version\$" <<<"$fields"
  [[ $(basename "$deb") == starship-clock_${version}_*.deb ]] || { echo "named for another version"; exit 1; }
  grep -q '^Section: utils$' <<<"$fields"
  grep -q -F "Maintainer: $maintainer" <<<"$fields"
  grep -q '^Depends: .*libc6' <<<"$fields"
  # The changelog is signed by the same maintainer, for the same version.
  dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/starship-clock/changelog.gz | gzip -dc > "$out/changelog"
  head -1 "$out/changelog" | grep -q "^starship-clock ($version) "
  grep -q -F -- " -- $maintainer  " "$out/changelog"
  # lintian leaves files of its own in TMPDIR.
  tags=$(TMPDIR="$out" lintian -I --pedantic "$deb" 2>&1 | grep -v '^running with root privileges' || true)
  echo "lintian: ${tags:-nothing}"
  # Nothing but the compiler's .comment section, and lintian's own possible
  # false positive on fortified calls.
  bad=$(grep -v -E '^I: starship-clock: (binary-has-unneeded-section \.comment |hardening-no-fortify-functions )' <<<"$tags" |
        grep -v '^$' || true)
  [ -z "$bad" ] || { echo "lintian is not clean:"; echo "$bad"; exit 1; }
}

(cd "$build" && cpack -G DEB -B "$out/default" >/dev/null)
default=$(sed -n 's/^STARSHIP_MAINTAINER:STRING=//p' "$build/CMakeCache.txt")
check "$(ls "$out"/default/starship-clock_*.deb)" "$default"

given="Ada Lovelace <ada@example.org>"
(
  umask 002
  cmake -S "$source_dir" -B "$out/given" -DSTARSHIP_TESTS=OFF "-DSTARSHIP_MAINTAINER=$given" >/dev/null
  cmake --build "$out/given" -j"$(nproc)" >/dev/null
  cd "$out/given" && cpack -G DEB -B "$out/given-deb" >/dev/null
)
check "$(ls "$out"/given-deb/starship-clock_*.deb)" "$given"
echo "package clean"
