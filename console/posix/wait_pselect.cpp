// Waits on descriptors with pselect, and tests one with select: POSIX
// everywhere, and the one wait that works on a terminal on macOS, whose
// poll does not.
#include <cerrno>

#include <sys/select.h>

#include "console/posix/posix.h"

int wait_for_fds(int in, int out, const timespec* timeout, const sigset_t* mask)
{
    fd_set readable;
    fd_set writable;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    if (in >= 0)
        FD_SET(in, &readable);
    if (out >= 0)
        FD_SET(out, &writable);
    const int highest = in > out ? in : out;
    const int ready = pselect(highest + 1, in >= 0 ? &readable : nullptr, out >= 0 ? &writable : nullptr, nullptr,
                              timeout, mask);
    if (ready <= 0)
        return ready;
    return (in >= 0 && FD_ISSET(in, &readable) ? ready_input : 0) |
           (out >= 0 && FD_ISSET(out, &writable) ? ready_output : 0);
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
