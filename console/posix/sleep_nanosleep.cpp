// Sleeps to a CLOCK_MONOTONIC deadline with nanosleep, for what is left of
// it each time, where clock_nanosleep is missing (macOS, OpenBSD).
#include <cerrno>
#include <ctime>

#include "console/posix/posix.h"

bool sleep_until(const timespec& deadline)
{
    for (;;) {
        const timespec left = time_left(deadline);
        if (left.tv_sec == 0 && left.tv_nsec == 0)
            return true;
        if (nanosleep(&left, nullptr) != 0 && errno == EINTR)
            return false;
    }
}
