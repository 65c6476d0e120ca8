// Sleeps to an absolute deadline, so that a sleep cut short by a signal
// sleeps only the rest.
#include <cerrno>
#include <ctime>

#include "console/posix/posix.h"

SleepEnd sleep_until(const timespec& deadline)
{
    const int error = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
    if (error == 0)
        return SleepEnd::slept;
    return error == EINTR ? SleepEnd::signal : SleepEnd::failed;
}
