#!/usr/bin/env bash
# Every file and folder of the tree that the README, the documents of docs/
# and bench/README.md name, in their command blocks or their text, is
# there, and every link between them leads to a file that is there and to
# a heading it has: a block still runs as written, and the text still
# points at what it says, after files move.
#   check_readme_paths.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
cd "$source_dir"
documents=(README.md docs/*.md bench/README.md)
status=0

# The headings of a document as links name them (GitHub's way: lower case,
# no punctuation, a hyphen for each space), outside its code blocks.
anchors() {
  awk '/^```/ { code = !code; next } !code && /^#+ / { sub(/^#+ /, ""); print }' "$1" |
    tr 'A-Z' 'a-z' | sed -E 's/[^a-z0-9 _-]//g; s/ /-/g'
}

for document in "${documents[@]}"; do
  [ -f "$document" ] || { echo "missing: $document"; status=1; continue; }
  # Paths of the tree, named from its top.
  named=$(grep -oE '(^|[^A-Za-z0-9_.~/-])(bench|clock|cmake|console|docs|man|packaging|scripts|tests)/[A-Za-z0-9_./-]*' \
            "$document" | sed -E 's/^[^a-z]//; s/\.$//' | sort -u)
  for path in $named; do
    if [ -e "$path" ]; then
      echo "there: $document names $path"
    else
      echo "missing: $document names $path"
      status=1
    fi
  done
  # Links, from the document's own folder.
  links=$(grep -oE '\]\([^)]+\)' "$document" | sed -E 's/^\]\(//; s/\)$//' | grep -v -E '^[a-z]+:' | sort -u || true)
  for link in $links; do
    target=${link%%#*}
    anchor=
    [[ $link != *#* ]] || anchor=${link#*#}
    file=$document
    [ -z "$target" ] || file=$(dirname "$document")/$target
    if [ ! -e "$file" ]; then
      echo "missing: $document links to $link"
      status=1
    elif [ -n "$anchor" ] && ! anchors "$file" | grep -q -x -F -- "$anchor"; then
      echo "missing: $document links to $link, a heading $target does not have"
      status=1
    else
      echo "there: $document links to $link"
    fi
  done
done
exit $status
