#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "clock/starship.h"
#include "fake_console.h"

namespace {

// A system clock that follows the waits but repeats readings, is set
// forward and back and crosses midnight twice.
ClockTime unsteady_clock()
{
    constexpr long long day_ms = 24LL * 3600 * 1000;
    static long long reads = 0;
    ++reads;
    long long now = 22LL * 3600 * 1000 + fake.waited_ms; // starts at 22:00
    if (reads % 7 == 0)
        now -= (reads % 5) * 10; // a few readings that repeat or lag
    if (reads % 1000 > 600)
        now += 3600 * 1000; // set forward an hour for a while
    if (reads % 5000 > 4200)
        now -= 2 * 3600 * 1000 + 123; // and back two
    now = ((now % day_ms) + day_ms) % day_ms;
    return ClockTime{static_cast<std::uint16_t>(now / 3600000), static_cast<std::uint16_t>(now / 60000 % 60),
                     static_cast<std::uint16_t>(now / 1000 % 60), static_cast<std::uint16_t>(now / 10 % 100)};
}

int field(const std::string& row, std::size_t at)
{
    return (row[at] - '0') * 10 + (row[at + 1] - '0');
}

TEST(LongRun, TwoDaysOfPassesKeepEveryShownFieldAndThePassCountInRange)
{
    reset_fake();
    fake.record = false;
    fake.clock = unsteady_clock;
    // Two days at 717 ms per 100 passes.
    fake.passes_before_key = 2LL * 24 * 3600 * 1000 * 100 / 717;
    long long rows = 0;
    long long bad_rows = 0;
    std::string first_bad;
    int midnights = 0;
    int last_hours = -1;
    fake.on_line = [&](const std::string& row) {
        if (row.rfind("It is", 0) != 0)
            return; // the banner
        ++rows;
        // "It is now HH:MM:SS.CC label"
        const bool shaped = row.size() >= 21 && row.compare(0, 10, "It is now ") == 0 && row[12] == ':' &&
                            row[15] == ':' && row[18] == '.';
        const bool in_range = shaped && field(row, 10) < 24 && field(row, 13) < 60 && field(row, 16) < 60 &&
                              field(row, 19) < 100;
        if (!in_range && bad_rows++ == 0)
            first_bad = row;
        if (shaped && row.find(" normal time") != std::string::npos) {
            const int hours = field(row, 10);
            if (last_hours == 23 && hours == 0)
                ++midnights;
            last_hours = hours;
        }
    };
    long long bad_counts = 0;
    fake.on_key_poll = [&] {
        if (pass_count < 0 || pass_count > 99)
            ++bad_counts;
    };

    EXPECT_EQ(run_program(), 0);
    EXPECT_EQ(rows, 2 * (fake.passes_before_key + 1));
    EXPECT_EQ(bad_rows, 0) << first_bad;
    EXPECT_EQ(bad_counts, 0);
    EXPECT_GE(midnights, 2);
}

} // namespace
