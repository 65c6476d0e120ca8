// The POSIX console's local time of day of a clock reading, in zones given
// as POSIX TZ rules (no zone files needed), past 2038 too.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <string>

#include "console/posix/local_time.h"

namespace {

struct Reading {
    const char* zone;
    long long seconds;  // since 1970-01-01 00:00:00 UTC
    long nanoseconds;
    ClockTime expected;
};

class LocalTime : public testing::TestWithParam<Reading> {
protected:
    void SetUp() override
    {
        const char* before = std::getenv("TZ");
        had_zone = before != nullptr;
        if (had_zone)
            saved_zone = before;
    }
    void TearDown() override
    {
        if (had_zone)
            setenv("TZ", saved_zone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    bool had_zone = false;
    std::string saved_zone;
};

TEST_P(LocalTime, IsTheTimeOfDayInTheZone)
{
    const Reading& reading = GetParam();
    setenv("TZ", reading.zone, 1);
    timespec now{};
    now.tv_sec = static_cast<time_t>(reading.seconds);
    now.tv_nsec = reading.nanoseconds;
    const ClockTime time = local_time_of_day(now);
    EXPECT_EQ(time.hours, reading.expected.hours);
    EXPECT_EQ(time.minutes, reading.expected.minutes);
    EXPECT_EQ(time.seconds, reading.expected.seconds);
    EXPECT_EQ(time.hundredths, reading.expected.hundredths);
}

INSTANTIATE_TEST_SUITE_P(Readings, LocalTime, testing::Values(
    Reading{"UTC0", 1'700'000'000, 120'000'000, {22, 13, 20, 12}},  // 2023-11-14
    Reading{"UTC0", 86'399, 999'999'999, {23, 59, 59, 99}},
    // The last second a 32-bit time_t holds, and the ones after it.
    Reading{"UTC0", 2'147'483'647, 0, {3, 14, 7, 0}},
    Reading{"UTC0", 2'147'483'648, 0, {3, 14, 8, 0}},
    Reading{"UTC0", 2'147'483'648 + 3'600, 500'000'000, {4, 14, 8, 50}},
    Reading{"ZZZ-05:30", 2'147'483'648, 70'000'000, {8, 44, 8, 7}},
    Reading{"ZZZ+08", 2'147'483'648, 0, {19, 14, 8, 0}},  // 2038-01-18 in that zone
    Reading{"UTC0", 4'102'444'800, 10'000'000, {0, 0, 0, 1}},  // 2100-01-01
    // The unsigned 32-bit end: 2106-02-07 06:28:16.
    Reading{"UTC0", 4'294'967'296, 0, {6, 28, 16, 0}}),
    [](const testing::TestParamInfo<Reading>& info) {
        // As "At2147483648In_UTC0": the reading and the zone.
        std::string name = "At" + std::to_string(info.param.seconds) + "In_";
        for (const char* c = info.param.zone; *c != '\0'; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name + "_" + std::to_string(info.index);
    });

}  // namespace
