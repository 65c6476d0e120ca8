#!/usr/bin/env bash
# The source tarball holds the files git keeps, under starship-clock-VERSION/,
# whatever else lies in the tree, stamped with the builder's SOURCE_DATE_EPOCH
# where one is given, and builds on its own with the README's command;
# outside git, CPack's source package stands in.
#   check_source_tarball.sh SOURCE_DIR VERSION
set -euo pipefail
source_dir=$1
version=$2
git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1 || { echo "not a git checkout"; exit 77; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "$*"; exit 1; }

# A clone of the checkout as it stands, uncommitted changes included,
# with what a developer's tree gathers beside the sources.
. "$(dirname "$0")/clone.sh"
clone=$out/clone
clone_checkout "$source_dir" "$clone"
echo "stray notes" >"$clone/notes.txt"
mkdir -p "$clone/.cache/clangd/index" && echo x >"$clone/.cache/clangd/index/run.cpp.idx"
ln -s build/compile_commands.json "$clone/compile_commands.json"
echo "int stray;" >"$clone/clock/scratch.cpp"

cmake -S "$clone" -B "$clone/build" -DSTARSHIP_TESTS=OFF >/dev/null
cmake --build "$clone/build" --target source_tarball >/dev/null
tarball=$clone/build/starship-clock-$version.tar.gz
[ -f "$tarball" ] || { ls "$clone/build"; fail "no starship-clock-$version.tar.gz"; }
listing=$(tar -tzf "$tarball" | grep -v '/$' | sort)
tracked=$(git -C "$clone" ls-files | sed "s|^|starship-clock-$version/|" | sort)
echo "$(wc -l <<<"$listing") files in $(basename "$tarball"), $(wc -l <<<"$tracked") kept by git"
if [ "$listing" != "$tracked" ]; then
  diff <(echo "$tracked") <(echo "$listing") | sed -n 's/^> /not kept by git: /p; s/^< /left out: /p'
  fail "the tarball is not the files git keeps"
fi

# The builder's own SOURCE_DATE_EPOCH (one before any commit, so that every
# time is clamped to it) stamps every entry, not the release's day.
epoch=1000000000
SOURCE_DATE_EPOCH=$epoch cmake --build "$clone/build" --target source_tarball >/dev/null
stamped=$(tar --utc --full-time -tvzf "$tarball" | awk '{print $4 " " $5}' | sort | uniq -c | sed 's/^ *//')
expected="$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')"
[ "$(cut -d' ' -f2- <<<"$stamped")" = "$expected" ] ||
  fail "with SOURCE_DATE_EPOCH=$epoch the entries are stamped (count, time): $stamped; expected $expected"
echo "with SOURCE_DATE_EPOCH=$epoch every entry is stamped $expected"

tar -xzf "$tarball" -C "$out"
cd "$out/starship-clock-$version"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null && cmake --build build -j"$(nproc)" >/dev/null
build/starship-clock </dev/null >/dev/null
echo "the tarball builds on its own"
# Outside git the same target makes CPack's source package.
cmake --build build --target source_tarball >/dev/null
again=$(tar -tzf build/starship-clock-$version.tar.gz | grep -v '/$' | grep -v "^starship-clock-$version/build/" | sort)
[ "$again" = "$listing" ] || { diff <(echo "$listing") <(echo "$again") | head; fail "outside git: not the same files"; }
echo "outside git, CPack's source package holds the same files"
