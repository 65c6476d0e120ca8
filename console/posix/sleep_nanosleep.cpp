// Sleeps to a CLOCK_MONOTONIC deadline with nanosleep, for what is left of
// it each time, where clock_nanosleep is missing (macOS, OpenBSD).
#include <cerrno>
#include <ctime>

#include "console/posix/posix.h"

SleepEnd sleep_until(const timespec& deadline)
{
    for (;;) {
        const timespec left = time_left(deadline);
        if (left.tv_sec == 0 && left.tv_nsec == 0)
            return SleepEnd::slept;
        if (nanosleep(&left, nullptr) != 0)
            return errno == EINTR ? SleepEnd::signal : SleepEnd::failed;
    }
}
