# Sourced by the package checks that build as a user, as makepkg insists
# and rpmbuild is meant to be run. As root, a user of its own is made for
# the run (builder_start) and removed again (builder_end, from the check's
# trap); its folders are made in /tmp, which that user can enter whatever
# TMPDIR is (root's own ~/tmp or a private CI folder is not).
#   builder_start                 once, before any other
#   builder_folder                prints a new folder for a build
#   as_builder DIR COMMAND...     runs COMMAND in DIR, DIR its home, with
#                                 the caller's umask
#   builder_end                   removes the user, if one was made
builder=
builder_start() {
  [ "$(id -u)" -eq 0 ] || return 0
  builder=sc-build-$$
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$builder"
}
builder_folder() {
  if [ -n "$builder" ]; then
    mktemp -d /tmp/starship-clock-build.XXXXXX
  else
    mktemp -d
  fi
}
as_builder() {
  local dir=$1
  shift
  local run=()
  if [ -n "$builder" ]; then
    chown -R "$builder:" "$dir"
    run=(runuser -u "$builder" --)
  fi
  # (runuser's session may set a umask of its own.)
  (cd "$dir" && "${run[@]}" env HOME="$dir" TMPDIR="$dir" bash -c 'umask "$0" && exec "$@"' "$(umask)" "$@")
}
builder_end() {
  [ -z "$builder" ] || userdel "$builder" 2>/dev/null || true
}
