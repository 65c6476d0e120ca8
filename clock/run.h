// The program run: banner, start key, and the display pass loop.
#pragma once

#include <cstdint>

#include "console/console.h"

extern ClockTime normal_clock;

// The extra wait, in ms, a pass makes after ticking the normal clock to
// these hundredths; 0 for none.
int pace_wait(std::uint16_t hundredths);

// Runs the whole program and returns its exit status.
int clock_main();
