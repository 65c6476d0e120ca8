#!/usr/bin/env bash
# A distribution's CXXFLAGS, and the build type's flags, are kept as given:
# the hardening adds a _FORTIFY_SOURCE level only where the flags name none
# and the compiler sets none itself (level 3 where the compiler has it),
# and never takes one back with -U_FORTIFY_SOURCE.
#   check_distribution_flags.sh SOURCE_DIR CXX_COMPILER
set -euo pipefail
source_dir=$1
compiler=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# The level this compiler offers where nothing is given.
if printf '#if !__has_builtin(__builtin_dynamic_object_size)\n#error\n#endif\n' |
     "$compiler" -x c++ -O2 -fsyntax-only - 2>/dev/null; then
  best=-D_FORTIFY_SOURCE=3
else
  best=-D_FORTIFY_SOURCE=2
fi

# A compiler that fortifies on its own, as Ubuntu's does: only when it
# optimises, so a check made without -O would find it fortifying nothing.
cat >"$out/fortifying-c++" <<EOF_WRAPPER
#!/bin/sh
for argument; do
  case \$argument in
    -O0) ;;
    -O*) exec "$compiler" -D_FORTIFY_SOURCE=3 "\$@" ;;
  esac
done
exec "$compiler" "\$@"
EOF_WRAPPER
chmod +x "$out/fortifying-c++"

status=0
# compiler | CXXFLAGS | CMAKE_CXX_FLAGS_RELEASE (CMake's own if empty) |
# the _FORTIFY_SOURCE options on the compile line, in order
while IFS='|' read -r which cxxflags release_flags expected; do
  case=$((${case:-0} + 1))
  cxx=$compiler
  [ "$which" = plain ] || cxx=$out/fortifying-c++
  release=()
  [ -z "$release_flags" ] || release=("-DCMAKE_CXX_FLAGS_RELEASE=$release_flags")
  CXXFLAGS=$cxxflags cmake -S "$source_dir" -B "$out/$case" "-DCMAKE_CXX_COMPILER=$cxx" -DCMAKE_BUILD_TYPE=Release \
    "${release[@]}" -DSTARSHIP_TESTS=OFF >/dev/null
  line=$(grep '"command"' "$out/$case/compile_commands.json" | grep 'clock/main.cpp')
  found=$( (grep -o -E -- '[^ ]*_FORTIFY_SOURCE[^ ]*' <<<"$line" || true) | tr '\n' ' ' | sed 's/ $//')
  expected=${expected//BEST/$best}
  optimised=yes
  for flag in $cxxflags $release_flags; do grep -q -F -- " $flag " <<<"$line " || optimised="no: $flag lost"; done
  given="CXXFLAGS=\"$cxxflags\"${release_flags:+, CMAKE_CXX_FLAGS_RELEASE=\"$release_flags\"}"
  if [ "$found" = "$expected" ] && [ "$optimised" = yes ]; then
    echo "ok   $which compiler, $given: $found"
  else
    echo "FAIL $which compiler, $given: $found (expected $expected; flags kept: $optimised)"
    status=1
  fi
done <<EOF_CASES
plain|-O2 -D_FORTIFY_SOURCE=3||-D_FORTIFY_SOURCE=3
plain|-O2 -D_FORTIFY_SOURCE=2||-D_FORTIFY_SOURCE=2
plain|-O2 -D_FORTIFY_SOURCE=1||-D_FORTIFY_SOURCE=1
plain|-O2 -U_FORTIFY_SOURCE||-U_FORTIFY_SOURCE
plain|-O2 -Wp,-D_FORTIFY_SOURCE=3||-Wp,-D_FORTIFY_SOURCE=3
plain|-O2||BEST
plain|||BEST
plain||-O2 -D_FORTIFY_SOURCE=2|-D_FORTIFY_SOURCE=2
plain||-O3 -DNDEBUG -U_FORTIFY_SOURCE|-U_FORTIFY_SOURCE
plain||-O2|BEST
fortifying|-O2||
fortifying|||
fortifying||-O2 -D_FORTIFY_SOURCE=2|-D_FORTIFY_SOURCE=2
EOF_CASES
exit $status
