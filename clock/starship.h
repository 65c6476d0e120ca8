// The starship clock: its own start reading, then six hundredths every
// hundredth display pass, never re-read.
#pragma once

#include <cstdint>

#include "console/console.h"

extern ClockTime starship_clock;
extern std::int16_t pass_count;

// Takes the starship clock's own reading and zeroes the pass counter.
void starship_start();

// Counts the pass, steps the clock on every hundredth, writes row 2.
void starship_pass();
