// Where the terminal's name will not open as the same terminal, Linux has
// two more ways to it: the controlling terminal, /dev/tty, which TIOCGDEV
// says the device of, and the descriptor's own entry in /proc, which opens
// the terminal it is on whatever its name is now.
#include <cstdio>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/posix/posix.h"

namespace {

constexpr int flags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

int controlling_terminal(const struct stat& given)
{
    const int opened = open_above_standard("/dev/tty", flags);
    unsigned int device = 0;
    if (opened >= 0 && ioctl(opened, TIOCGDEV, &device) == 0 && device == given.st_rdev)
        return opened;
    if (opened >= 0)
        close(opened);
    return -1;
}

int through_proc(int fd, const struct stat& given)
{
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    const int opened = open_above_standard(path, flags);
    struct stat found {};
    if (opened >= 0 && fstat(opened, &found) == 0 && S_ISCHR(found.st_mode) && found.st_rdev == given.st_rdev)
        return opened;
    if (opened >= 0)
        close(opened);
    return -1;
}

} // namespace

int own_terminal_another_way(int fd, const struct stat& given)
{
    const int found = controlling_terminal(given);
    return found >= 0 ? found : through_proc(fd, given);
}
