// The display loop's waits and nothing else, through the same console: the
// yardstick the benchmark holds the program's pass period against. The
// normal clock is ticked and re-read as in the display, because which pace
// waits a pass makes depends on its hundredths; no row is written and no
// key is tested.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "clock/clock_time.h"
#include "clock/run.h"

int main(int argc, char** argv)
{
    const long passes = argc > 1 ? std::atol(argv[1]) : 1400;
    console_start();
    ClockTime clock = read_time_of_day();
    const auto start = std::chrono::steady_clock::now();
    for (long pass = 0; pass < passes; ++pass) {
        advance_clock(clock, 1);
        if (const int wait = pace_wait(clock.hundredths); wait > 0)
            wait_ms(wait);
        if (clock.hundredths == 50)
            clock = read_time_of_day();
        wait_ms(7);
    }
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    // Microseconds a pass; the benchmark takes the CPU time from the process.
    std::printf("%.3f\n", took.count() / static_cast<double>(passes));
    return console_finish(0);
}
