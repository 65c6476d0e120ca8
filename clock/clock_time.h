// Moving a clock forward and writing its row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"

// Adds hundredths (at most 100 at a time) and carries up to the hours;
// the clock wraps at midnight and keeps no date.
void advance_clock(ClockTime& clock, std::uint16_t amount);

// Takes one second off with a full borrow, so 00:00:00 becomes 23:59:59.
void step_back_second(ClockTime& clock);

// Decimal text, at least two characters: 7 gives "07", 100 gives "100".
std::string two_digits(std::uint16_t value);

// "It is now HH:MM:SS.CC" and the label, at the cursor, then a line end.
void write_clock_row(const ClockTime& clock, std::string_view label);
