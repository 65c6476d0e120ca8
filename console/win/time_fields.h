// The time of day from the fields of the system's time record (SYSTEMTIME),
// apart from its headers so that it can be tested anywhere.
#pragma once

#include <cstdint>

#include "console/console.h"

ClockTime clock_time_of(std::uint16_t hour, std::uint16_t minute, std::uint16_t second, std::uint16_t milliseconds);
