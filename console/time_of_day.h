// A time of day, as the platform's clock reads it and the clocks keep it.
#pragma once

#include <cstdint>

struct ClockTime {
    std::uint16_t hours;      // 0-23
    std::uint16_t minutes;    // 0-59
    std::uint16_t seconds;    // 0-59
    std::uint16_t hundredths; // 0-99
};
