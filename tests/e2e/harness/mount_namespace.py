"""A mount namespace of its own for a command run as root, whose mounts
reach no other namespace.

unshare makes every mount of the new namespace private, which it cannot
do where the root is no mount point (in a chroot: "cannot change root
filesystem propagation"). There the mounts are left as they were, those
that can be reached are made private, and a mount made on the unreachable
root's own folders (/run, /etc/localtime in a chroot) is looked at once
made: if it is shared, it has reached another namespace, and it is taken
back at once and the command not run (status 77)."""
import functools
import subprocess

CANNOT_KEEP = 77

# own_mount ARGUMENTS... TARGET: mount(8), then the check above.
OWN_MOUNT = r'''
own_mount() {
  mount "$@" || exit 1
  eval "target=\${$#}"
  if ! awk -v target="$target" '$5 == target { shared = 0; for (i = 7; $i != "-"; i++) if ($i ~ /^shared:/) shared = 1 }
                                END { exit shared }' /proc/self/mountinfo; then
    umount "$target"
    echo "a mount on $target would reach the mounts outside its namespace" >&2
    exit 77
  fi
}
'''

PRIVATE_REACHABLE = r'''
for point in $(awk '{ print $5 }' /proc/self/mountinfo); do mount --make-private "$point" 2>/dev/null; done
'''


@functools.lru_cache(maxsize=None)
def propagation():
    """unshare's --propagation that this machine takes, or None and why not."""
    try:
        tried = subprocess.run(["unshare", "--mount", "--propagation", "private", "true"], capture_output=True,
                               text=True)
    except FileNotFoundError:
        return None, "no unshare (util-linux)"
    if tried.returncode == 0:
        return "private", None
    if "propagation" in tried.stderr:
        return "unchanged", None
    return None, "no mount namespace can be made here: %s" % tried.stderr.strip()


def cannot():
    """Why no such namespace can be had here, or None."""
    return propagation()[1]


def in_mount_namespace(script, *arguments):
    """The command line that runs the shell script (with own_mount for its
    mounts, "$@" the arguments) in a mount namespace of its own."""
    how, _ = propagation()
    prelude = OWN_MOUNT + (PRIVATE_REACHABLE if how == "unchanged" else "")
    return ["unshare", "--mount", "--propagation", how, "sh", "-c", prelude + script, "sh", *arguments]
