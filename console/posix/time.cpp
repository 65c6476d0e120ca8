// The waits of the display and the time of day.
#include <ctime>

#include "console/console.h"
#include "console/posix/local_time.h"
#include "console/posix/posix.h"

namespace {

void spin_until(const timespec& deadline)
{
    timespec now{};
    while (clock_gettime(CLOCK_MONOTONIC, &now) == 0 &&
           (now.tv_sec < deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec < deadline.tv_nsec)))
        act_on_signals();
}

} // namespace

void wait_ms(int count)
{
    if (count <= 0)
        return;
    const timespec deadline = monotonic_in(count);
    SleepEnd end;
    while ((end = sleep_until(deadline)) == SleepEnd::signal)
        act_on_signals();
    if (end == SleepEnd::slept)
        return;
    // A sleep that cannot be made must not stop the display: wait the rest
    // in ppoll or pselect, and where even that fails, look at the clock
    // until the deadline, so that the pace holds either way.
    if (wait_ready_until(-1, false, &deadline, false) < 0)
        spin_until(deadline);
}

ClockTime read_time_of_day()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return local_time_of_day(now);
}
