#!/usr/bin/env bash
# The shipped binary is hardened as Debian builds its own: PIE,
# -fstack-protector-strong, -D_FORTIFY_SOURCE (level 2 or 3), -z relro -z now.
#   check_hardening.sh BINARY COMPILE_COMMANDS
set -euo pipefail
binary=$1
# How the console's sources were compiled.
flags=$(grep '"command"' "$2" | grep 'console/posix/')
fail() { echo "not hardened: $*"; exit 1; }
readelf -h "$binary" | grep -q 'Type: *DYN' || fail "not position-independent"
readelf -lW "$binary" | grep -q GNU_RELRO || fail "no RELRO segment"
readelf -dW "$binary" | grep -E -q '\((FLAGS|FLAGS_1)\).*\bNOW\b' || fail "not bound now"
grep -E -q ' (U|T) __stack_chk_fail\b' <<<"$(nm -D "$binary" 2>/dev/null; nm "$binary" 2>/dev/null)" || fail "no stack protector"
grep -q -- '-fstack-protector-strong' <<<"$flags" || fail "built without -fstack-protector-strong"
grep -E -q -- '-D_FORTIFY_SOURCE=[23]\b' <<<"$flags" || fail "built without -D_FORTIFY_SOURCE=2 or 3"
grep -E -q -- ' -O[123s]' <<<"$flags" || fail "-D_FORTIFY_SOURCE without optimisation"
echo "hardened: PIE, RELRO, BIND_NOW, stack protector, fortified"
