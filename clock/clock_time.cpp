/*
 * Carries and borrows on a clock's fields in place, and writes them as a row through the console.
 * Carries run from hundredths upward, and each test for equality relies on the field below adding
 * at most one.
 */
#include "clock/clock_time.h"

void advance_clock(ClockTime& clock, std::uint16_t amount)
{
    clock.hundredths = static_cast<std::uint16_t>(clock.hundredths + amount);
    // One subtraction is enough for amounts up to 100: 99 + 100 gives 199, so one second and 99.
    if (clock.hundredths > 99) {
        ++clock.seconds;
        clock.hundredths = static_cast<std::uint16_t>(clock.hundredths - 100);
    }
    if (clock.seconds == 60) {
        ++clock.minutes;
        clock.seconds = 0;
    }
    if (clock.minutes == 60) {
        ++clock.hours;
        clock.minutes = 0;
    }
    if (clock.hours == 24) {
        clock.hours = 0;
        clock.minutes = 0;
    }
}

void step_back_second(ClockTime& clock)
{
    if (clock.seconds > 0) {
        --clock.seconds;
        return;
    }
    // 10:00:00 borrows through both fields to 09:59:59; the hundredths stay as they are.
    clock.seconds = 59;
    if (clock.minutes > 0) {
        --clock.minutes;
        return;
    }
    clock.minutes = 59;
    clock.hours = clock.hours > 0 ? static_cast<std::uint16_t>(clock.hours - 1) : 23;
}

std::string two_digits(std::uint16_t value)
{
    std::string text = std::to_string(value);
    if (text.size() == 1)
        text.insert(text.begin(), '0');
    return text;
}

void write_clock_row(const ClockTime& clock, std::string_view label)
{
    console_write("It is now ");
    console_write(two_digits(clock.hours));
    console_write(":");
    console_write(two_digits(clock.minutes));
    console_write(":");
    console_write(two_digits(clock.seconds));
    console_write(".");
    console_write(two_digits(clock.hundredths));
    console_write(label);
    // The collected pieces are sent here, and a noted break can end the program before this
    // returns.
    console_end_line();
}
