// Waits on descriptors with ppoll, and tests one with poll (Linux).

// glibc's fortified ppoll before 2.37 calls the 32-bit time entry even where
// time_t has 64 bits (armhf, i386), so every timeout read as zero there. The
// check it adds, of one pollfd against its count, is not worth that.
#undef _FORTIFY_SOURCE

#include <cerrno>

#include <poll.h>

#include "console/posix/posix.h"

int wait_for_fds(int in, int out, const timespec* timeout, const sigset_t* mask)
{
    pollfd watched[2];
    nfds_t count = 0;
    if (in >= 0)
        watched[count++] = {in, POLLIN, 0};
    if (out >= 0)
        watched[count++] = {out, POLLOUT, 0};
    const int ready = ppoll(watched, count, timeout, mask);
    if (ready <= 0)
        return ready;
    // An error or a hang-up counts as ready for either: the read or write
    // that follows finds it.
    int which = 0;
    for (nfds_t i = 0; i < count; ++i)
        if (watched[i].revents != 0)
            which |= watched[i].fd == in && watched[i].events == POLLIN ? ready_input : ready_output;
    return which;
}

bool input_ready_now(int fd)
{
    pollfd in{fd, POLLIN, 0};
    int ready;
    do
        ready = poll(&in, 1, 0);
    while (ready < 0 && errno == EINTR);
    // The end of input, a closed descriptor or a hung-up terminal count too.
    return ready != 0;
}
