// The waits of the display and the time of day.
#include <ctime>

#include "console/console.h"
#include "console/posix/local_time.h"
#include "console/posix/posix.h"

void wait_ms(int count)
{
    if (count <= 0)
        return;
    const timespec deadline = monotonic_in(count);
    while (!sleep_until(deadline))
        act_on_signals();
}

ClockTime read_time_of_day()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return local_time_of_day(now);
}
