// A file description of the program's own on the terminal a descriptor is
// on, opened non-blocking without touching the flags of the one the
// program was given, which the shell and others share.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/posix/posix.h"

namespace {

// The terminal by its name, where it opens as the same terminal: not
// where another user has it (after su), where the name is another node's
// (a container's own devpts) or another file is bound over it.
int by_name(int fd, const struct stat& given)
{
    const char* name = ttyname(fd);
    if (name == nullptr)
        return -1;
    const int opened = open_above_standard(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    struct stat found {};
    if (opened >= 0 && fstat(opened, &found) == 0 && S_ISCHR(found.st_mode) && found.st_rdev == given.st_rdev)
        return opened;
    if (opened >= 0)
        close(opened);
    return -1;
}

} // namespace

int open_above_standard(const char* path, int flags)
{
    const int fd = open(path, flags);
    if (fd < 0 || fd > STDERR_FILENO)
        return fd;
    // Standard input, output or error was closed: theirs stay closed.
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    return moved;
}

int own_terminal(int fd)
{
    struct stat given {};
    if (fstat(fd, &given) != 0 || !S_ISCHR(given.st_mode))
        return -1;
    const int found = by_name(fd, given);
    return found >= 0 ? found : own_terminal_another_way(fd, given);
}
