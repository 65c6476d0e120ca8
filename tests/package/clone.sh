# Sourced by the package checks: clone_checkout SOURCE_DIR CLONE makes a
# clone of the checkout as it stands, uncommitted changes to tracked files
# included. The checkout's own index is left alone (a private copy takes
# the changes), so that checks running at once do not wait on its lock.
clone_checkout() {
  local source_dir=$1 clone=$2 index tree commit
  index=$(mktemp)
  cp "$(git -C "$source_dir" rev-parse --path-format=absolute --git-path index)" "$index"
  GIT_INDEX_FILE=$index git -C "$source_dir" add -u
  tree=$(GIT_INDEX_FILE=$index git -C "$source_dir" write-tree)
  rm -f "$index"
  commit=$(git -C "$source_dir" -c user.name=check -c user.email=check@invalid \
             commit-tree "$tree" -p HEAD -m "the checkout as it stands")
  git clone -q --no-checkout "$source_dir" "$clone"
  git -C "$clone" fetch -q origin "$commit"
  git -C "$clone" checkout -q --detach FETCH_HEAD
}
