// The waits of the display and the time of day.
#include <algorithm>
#include <ctime>

#include "console/console.h"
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
    const time_t seconds = now.tv_sec;
    // localtime_r loads the zone once; tzset looks again, so a change of the
    // system's zone shows at the next reading (one stat when nothing changed).
    tzset();
    tm local{};
    ClockTime time{};
    if (localtime_r(&seconds, &local) != nullptr) {
        time.hours = static_cast<std::uint16_t>(std::clamp(local.tm_hour, 0, 23));
        time.minutes = static_cast<std::uint16_t>(std::clamp(local.tm_min, 0, 59));
        // A leap second shows as :59 twice rather than :60.
        time.seconds = static_cast<std::uint16_t>(std::clamp(local.tm_sec, 0, 59));
    } else {
        const long of_day = static_cast<long>(((seconds % 86400) + 86400) % 86400);
        time.hours = static_cast<std::uint16_t>(of_day / 3600);
        time.minutes = static_cast<std::uint16_t>(of_day / 60 % 60);
        time.seconds = static_cast<std::uint16_t>(of_day % 60);
    }
    time.hundredths = static_cast<std::uint16_t>(std::clamp(now.tv_nsec / 10'000'000L, 0L, 99L));
    return time;
}
