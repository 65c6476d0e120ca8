#!/usr/bin/env bash
# Every file and folder of the tree that the README names, in its command
# blocks or its text, is there: a block still runs as written, and the text
# still points at what it says, after files move.
#   check_readme_paths.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
named=$(grep -oE '(^|[^A-Za-z0-9_.~/-])(bench|clock|cmake|console|docs|packaging|scripts|tests)/[A-Za-z0-9_./-]*' \
          "$source_dir/README.md" | sed -E 's/^[^a-z]//' | sort -u)
[ -n "$named" ] || { echo "the README names no file of the tree"; exit 1; }
status=0
for path in $named; do
  if [ -e "$source_dir/$path" ]; then
    echo "there: $path"
  else
    echo "missing: $path"
    status=1
  fi
done
exit $status
