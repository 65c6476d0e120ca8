#include "clock/run.h"

#include <array>

#include "clock/clock_time.h"
#include "clock/starship.h"

ClockTime normal_clock;

namespace {

struct PaceEntry {
    std::uint16_t hundredths;
    int wait;
};

// Adds 17 ms over one run of the hundredths through 0 to 99.
constexpr std::array<PaceEntry, 9> pace_table{{
    {0, 2}, {10, 2}, {20, 2}, {30, 2}, {40, 2}, {60, 1}, {70, 2}, {80, 2}, {90, 2},
}};

char start_key;

void write_banner()
{
    console_write(" Kelvoran from Quorbel!");
    console_end_line();
    console_write(" Ardoline: Author, Founder, Main Kid");
    console_end_line();
    console_write(" Pelkrun: Distrubutor, Tester");
    console_end_line();
}

} // namespace

int pace_wait(std::uint16_t hundredths)
{
    for (const PaceEntry& entry : pace_table)
        if (entry.hundredths == hundredths)
            return entry.wait;
    return 0;
}

int clock_main()
{
    console_start();
    write_banner();
    start_key = key_read();
    normal_clock = read_time_of_day();
    starship_start();
    // The normal row starts a second behind until its first re-read.
    step_back_second(normal_clock);
    console_clear();

    for (;;) {
        advance_clock(normal_clock, 1);
        if (int wait = pace_wait(normal_clock.hundredths); wait > 0)
            wait_ms(wait);
        // The fresh reading is shown as read: neither ticked nor paced.
        if (normal_clock.hundredths == 50)
            normal_clock = read_time_of_day();
        console_goto(1, 1);
        write_clock_row(normal_clock, " normal time");
        starship_pass();
        if (key_waiting())
            break;
        wait_ms(7);
    }
    // The key that ended the display stays waiting for the shell.
    return console_finish(0);
}
