#!/usr/bin/env bash
# The .exe needs only DLLs that every Windows has: no libstdc++, libgcc or
# winpthread DLL beside it.
set -euo pipefail
exe=$1
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print toupper($3)}' | sort)
echo "$dlls"
unexpected=$(grep -v -x -E 'KERNEL32.DLL|MSVCRT.DLL|WINMM.DLL|USER32.DLL|ADVAPI32.DLL' <<<"$dlls" || true)
[ -z "$unexpected" ] || { echo "needs DLLs of its own: $unexpected"; exit 1; }
echo "system DLLs only"
