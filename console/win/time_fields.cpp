#include "console/win/time_fields.h"

#include <algorithm>

ClockTime clock_time_of(std::uint16_t hour, std::uint16_t minute, std::uint16_t second, std::uint16_t milliseconds)
{
    // Hundredths are cut, never rounded: 999 ms is 99, not a 100 that no
    // field can hold. A leap second's 60 stays within the minute.
    return {hour, minute, std::min<std::uint16_t>(second, 59), static_cast<std::uint16_t>(milliseconds / 10)};
}
