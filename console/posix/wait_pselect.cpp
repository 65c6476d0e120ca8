// Waits on a descriptor with pselect, and tests one with select: POSIX
// everywhere, and the one wait that works on a terminal on macOS, whose
// poll does not.
#include <cerrno>

#include <sys/select.h>

#include "console/posix/posix.h"

int wait_for_fd(int fd, bool for_output, const timespec* timeout, const sigset_t& mask)
{
    fd_set watched;
    FD_ZERO(&watched);
    if (fd >= 0)
        FD_SET(fd, &watched);
    fd_set* const set = fd >= 0 ? &watched : nullptr;
    return pselect(fd + 1, for_output ? nullptr : set, for_output ? set : nullptr, nullptr, timeout, &mask);
}

bool input_ready_now(int fd)
{
    fd_set in;
    int ready;
    do {
        FD_ZERO(&in);
        FD_SET(fd, &in);
        timeval now{0, 0};
        ready = select(fd + 1, &in, nullptr, nullptr, &now);
    } while (ready < 0 && errno == EINTR);
    // The end of input, a closed descriptor or a hung-up terminal count too.
    return ready != 0;
}
