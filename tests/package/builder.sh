# Sourced by the package checks that build as a user, as makepkg insists
# and rpmbuild is meant to be run. As root, a user of its own is made for
# the run (builder_start), and a second one where a check compares two
# builders (builder_second), and removed again (builder_end, from the
# check's trap); its folders are made in /tmp, which that user can enter
# whatever TMPDIR is (root's own ~/tmp or a private CI folder is not).
#   builder_start                 once, before any other
#   builder_second                as root, makes a second user, of a longer
#                                 name, and sets second_builder to it
#   builder_folder                prints a new folder for a build
#   as_builder DIR COMMAND...     runs COMMAND in DIR, DIR its home, with
#                                 the caller's umask
#   as_user USER DIR COMMAND...   the same as USER (the caller where USER
#                                 is empty, as builder and second_builder
#                                 are when not root)
#   builder_end                   removes the users, if any were made
builder=
second_builder=
builder_start() {
  [ "$(id -u)" -eq 0 ] || return 0
  builder=sc-build-$$
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$builder"
}
builder_second() {
  [ -n "$builder" ] || return 0
  second_builder=$builder-the-second
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$second_builder"
}
builder_folder() {
  if [ -n "$builder" ]; then
    mktemp -d /tmp/starship-clock-build.XXXXXX
  else
    mktemp -d
  fi
}
as_builder() {
  as_user "$builder" "$@"
}
as_user() {
  local user=$1 dir=$2
  shift 2
  local run=()
  if [ -n "$user" ]; then
    chown -R "$user:" "$dir"
    run=(runuser -u "$user" --)
  fi
  # (runuser's session may set a umask of its own.)
  (cd "$dir" && "${run[@]}" env HOME="$dir" TMPDIR="$dir" bash -c 'umask "$0" && exec "$@"' "$(umask)" "$@")
}
builder_end() {
  [ -z "$second_builder" ] || userdel "$second_builder" 2>/dev/null || true
  [ -z "$builder" ] || userdel "$builder" 2>/dev/null || true
}
