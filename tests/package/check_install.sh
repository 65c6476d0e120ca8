#!/usr/bin/env bash
# cmake --install lands the binary and the manual page under a prefix.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/starship-clock" ] || { echo "no bin/starship-clock"; exit 1; }
[ -f "$prefix/share/man/man6/starship-clock.6" ] || { echo "no share/man/man6/starship-clock.6"; exit 1; }
installed=$(cd "$prefix" && find . -type f | sort)
[ "$installed" = "$(printf './bin/starship-clock\n./share/man/man6/starship-clock.6')" ] ||
  { echo "unexpected files:"; echo "$installed"; exit 1; }
"$prefix/bin/starship-clock" </dev/null >/dev/null
echo "install clean"
