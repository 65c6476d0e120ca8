// The local time of day of a CLOCK_REALTIME reading.
#include "console/posix/local_time.h"

#include <algorithm>

ClockTime local_time_of_day(const timespec& now)
{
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
