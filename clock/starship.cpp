/*
 * Paces a clock by counted passes, not by elapsed time.
 */
#include "clock/starship.h"

#include "clock/clock_time.h"

ClockTime starship_clock;
std::int16_t pass_count;

void starship_start()
{
    starship_clock = read_time_of_day();
    pass_count = 0;
}

void starship_pass()
{
    ++pass_count;
    if (pass_count == 100) {
        pass_count = 0;
        advance_clock(starship_clock, 6);
    }
    // No cursor move is made: the normal row's line end left it on row 2.
    write_clock_row(starship_clock, " starship time");
}
