#!/usr/bin/env bash
# cmake --install lands the binary, the manual page, the package's
# documents and the licence under a prefix, and nothing else.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
installed=$(cd "$prefix" && find . -type f | sort)
expected=$(printf '%s\n' ./bin/starship-clock ./share/doc/starship-clock/LICENSE ./share/doc/starship-clock/changelog.gz \
                         ./share/doc/starship-clock/copyright ./share/man/man1/starship-clock.1.gz)
[ "$installed" = "$expected" ] || { echo "installed:"; echo "$installed"; echo "expected:"; echo "$expected"; exit 1; }
cmp "$prefix/share/doc/starship-clock/LICENSE" "$(dirname "$0")/../../LICENSE" || { echo "not the licence"; exit 1; }
# STARSHIP_EMULATOR: the emulator that runs the target's programs here, if any.
read -r -a emulator <<<"${STARSHIP_EMULATOR:-}"
"${emulator[@]}" "$prefix/bin/starship-clock" </dev/null >/dev/null
MANWIDTH=80 man -l "$prefix/share/man/man1/starship-clock.1.gz" | grep -q '^NAME$'
echo "install clean"
