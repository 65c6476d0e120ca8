#!/usr/bin/env bash
# The source tarball holds the files git keeps, under starship-clock-VERSION/,
# whatever else lies in the tree, and the packaging files that the build
# writes out, none of them kept by git: rpmbuild's spec file and the
# Debian changelog. It is stamped with the builder's SOURCE_DATE_EPOCH
# where one is given, and builds on its own with the README's command;
# outside git, CPack's source package chooses the files. Either way its
# entries are sorted, owned by root and of modes 644 and 755, and the
# tarball made again from an unpacked tarball is the same, byte for byte.
#   check_source_tarball.sh SOURCE_DIR VERSION
set -euo pipefail
source_dir=$1
version=$2
git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1 || { echo "not a git checkout"; exit 77; }
. "$(dirname "$0")/builder.sh"
out=$(mktemp -d)
unpacked=
trap 'rm -rf "$out" ${unpacked:+"$unpacked"}; builder_end' EXIT
fail() { echo "$*"; exit 1; }
builder_start

# entries_as_released TARBALL WHERE: sorted by name, folder by folder, as
# tar --sort=name lists them; owner and group 0; 644, 755 or a folder's 755.
entries_as_released() {
  local listing names sorted odd
  listing=$(tar --numeric-owner -tvzf "$1")
  names=$(awk '{print $6}' <<<"$listing")
  # (A folder's name before everything in it, and "/" before any byte.)
  sorted=$(tr '/' '\001' <<<"$names" | LC_ALL=C sort | tr '\001' '/')
  [ "$names" = "$sorted" ] ||
    fail "$2: the entries are not sorted; the first are" $(head -3 <<<"$names") "where sorting gives" $(head -3 <<<"$sorted")
  odd=$(awk '$2 != "0/0" || $1 !~ /^(-rw-r--r--|-rwxr-xr-x|drwxr-xr-x)$/' <<<"$listing")
  [ -z "$odd" ] || { head <<<"$odd"; fail "$2: entries not owned by root or of other modes"; }
  echo "$2: $(wc -l <<<"$names") entries, sorted, owned by root, modes 644 and 755"
}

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
made=(packaging/debian/changelog packaging/rpm/starship-clock.spec)
kept=$(git -C "$clone" ls-files -- "${made[@]}")
[ -z "$kept" ] || fail "git keeps what the build writes out:" $kept
listing=$(tar -tzf "$tarball" | grep -v '/$' | sort)
tracked=$(git -C "$clone" ls-files | sed "s|^|starship-clock-$version/|" | sort)
expected=$( (echo "$tracked"; printf "starship-clock-$version/%s\n" "${made[@]}") | sort)
echo "$(wc -l <<<"$listing") files in $(basename "$tarball"), $(wc -l <<<"$tracked") kept by git and ${#made[@]} the build's"
if [ "$listing" != "$expected" ]; then
  diff <(echo "$expected") <(echo "$listing") | sed -n 's/^> /neither kept by git nor the build'"'"'s: /p; s/^< /left out: /p'
  fail "the tarball is not the files git keeps and the build's"
fi
for file in "${made[@]}"; do
  tar -xzOf "$tarball" "starship-clock-$version/$file" | cmp - "$clone/build/$file" || fail "$file is not the build's"
done

# The builder's own SOURCE_DATE_EPOCH (one before any commit, so that every
# time is clamped to it) stamps every entry, not the release's day.
epoch=1000000000
SOURCE_DATE_EPOCH=$epoch cmake --build "$clone/build" --target source_tarball >/dev/null
stamped=$(tar --utc --full-time -tvzf "$tarball" | awk '{print $4 " " $5}' | sort | uniq -c | sed 's/^ *//')
expected="$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')"
[ "$(cut -d' ' -f2- <<<"$stamped")" = "$expected" ] ||
  fail "with SOURCE_DATE_EPOCH=$epoch the entries are stamped (count, time): $stamped; expected $expected"
echo "with SOURCE_DATE_EPOCH=$epoch every entry is stamped $expected"
entries_as_released "$tarball" "from git"
cp "$tarball" "$out/from-git.tar.gz"

# Unpacked where a user of its own can build, as root, so that the files
# are not root's as they are the tarball's.
unpacked=$(builder_folder)
tar -xzf "$tarball" -C "$unpacked"
cd "$unpacked/starship-clock-$version"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null && cmake --build build -j"$(nproc)" >/dev/null
build/starship-clock </dev/null >/dev/null
echo "the tarball builds on its own"
# Outside git the same target takes the files CPack's source package
# chooses, made by a user who unpacked the tarball and owns its files.
as_builder "$unpacked" env SOURCE_DATE_EPOCH=$epoch cmake --build "$PWD/build" --target source_tarball >/dev/null
again=$(tar -tzf build/starship-clock-$version.tar.gz | grep -v '/$' | grep -v "^starship-clock-$version/build/" | sort)
[ "$again" = "$listing" ] || { diff <(echo "$listing") <(echo "$again") | head; fail "outside git: not the same files"; }
echo "outside git, the tarball holds the same files"
entries_as_released build/starship-clock-$version.tar.gz "outside git"
cmp "$out/from-git.tar.gz" build/starship-clock-$version.tar.gz || fail "outside git: not the tarball it was unpacked from"
echo "outside git, the tarball is the one it was unpacked from, byte for byte"
