// Waits on a descriptor with ppoll, and tests one with poll (Linux).

// glibc's fortified ppoll before 2.37 calls the 32-bit time entry even where
// time_t has 64 bits (armhf, i386), so every timeout read as zero there. The
// check it adds, of one pollfd against its count, is not worth that.
#undef _FORTIFY_SOURCE

#include <cerrno>

#include <poll.h>

#include "console/posix/posix.h"

int wait_for_fd(int fd, bool for_output, const timespec* timeout, const sigset_t& mask)
{
    pollfd watched{fd, static_cast<short>(for_output ? POLLOUT : POLLIN), 0};
    return ppoll(&watched, fd >= 0 ? 1 : 0, timeout, &mask);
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
