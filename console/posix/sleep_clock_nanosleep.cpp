// Sleeps to an absolute deadline, so that a sleep cut short by a signal
// sleeps only the rest.
#include <ctime>

#include "console/posix/posix.h"

bool sleep_until(const timespec& deadline)
{
    return clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == 0;
}
