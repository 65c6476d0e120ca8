// The waits' timer and the time of day, in plain terms free of the
// system's headers, so that what wine cannot show is tested anywhere.
#pragma once

#include <algorithm>
#include <cstdint>

#include "console/time_of_day.h"

// The time of day from the fields of the system's time record (SYSTEMTIME).
// Hundredths are cut, never rounded: 999 ms is 99, not a 100 that no field
// can hold. A leap second's 60 stays within the minute.
inline ClockTime clock_time_of(std::uint16_t hour, std::uint16_t minute, std::uint16_t second,
                               std::uint16_t milliseconds)
{
    return {hour, minute, std::min<std::uint16_t>(second, 59), static_cast<std::uint16_t>(milliseconds / 10)};
}

// Windows' timer ticks every 15.6 ms by default, which would stretch every
// 7 ms wait to 15.6: a high-resolution waitable timer keeps them to the
// millisecond, and where there is none (before Windows 10 1803) the
// system's timer is asked for 1 ms while the program runs.
struct TimerChoice {
    bool high_resolution; // a high-resolution waitable timer was made
    bool period_raised;   // the system's timer was asked for 1 ms
};

constexpr unsigned timer_period_ms = 1;

// Whether the system's timer must be asked for timer_period_ms.
inline bool period_needed(const TimerChoice& choice)
{
    return !choice.high_resolution;
}

// At every way out: whether the period is to be lowered again, once, and
// only where raising it worked.
inline bool period_to_lower(TimerChoice& choice)
{
    const bool raised = choice.period_raised;
    choice.period_raised = false;
    return raised;
}
