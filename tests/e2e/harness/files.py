"""Files the tests make: folders removed also when a test fails, and files
that a shell or the runner writes whole (to a temporary name, then
renamed), so that one that is there is there in full."""
import os
import shlex
import shutil
import tempfile

from harness.poll import poll


def remove_made(*paths):
    """Removes what a test made, also when a process that is still ending
    writes there meanwhile."""
    def removed(path):
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path, ignore_errors=True)
        else:
            try:
                os.unlink(path)
            except FileNotFoundError:
                pass
        return not os.path.lexists(path)

    for path in paths:
        poll(lambda: removed(path), "%s to be removed" % path, timeout=5)


def folder(test, prefix):
    """A new folder, removed when the test ends."""
    made = tempfile.mkdtemp(prefix=prefix)
    test.addCleanup(remove_made, made)
    return made


def written_whole(command, path):
    """Shell text that writes command's output to path whole."""
    part = shlex.quote(path + ".part")
    return "%s > %s && mv %s %s" % (command, part, part, shlex.quote(path))


def write_whole(path, text):
    with open(path + ".part", "w") as out:
        out.write(text)
    os.rename(path + ".part", path)


def read_whole(path, what=None, timeout=10.0, show=None):
    """The text of a file written whole, once it is there."""
    poll(lambda: os.path.exists(path), what or os.path.basename(path), timeout, show=show)
    with open(path) as written:
        return written.read()


def take_whole(path, what=None, timeout=10.0, show=None):
    """As read_whole, and the file removed, for the next to be written."""
    text = read_whole(path, what, timeout, show)
    os.remove(path)
    return text
