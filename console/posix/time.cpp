// The time of day.
#include <ctime>

#include "console/backend.h"
#include "console/posix/local_time.h"

ClockTime backend_time_of_day()
{
    // Zeroed first, so a clock_gettime that fails still leaves a defined time.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return local_time_of_day(now);
}
