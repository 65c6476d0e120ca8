#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "clock/clock_time.h"
#include "fake_console.h"

namespace {

std::string text_of(const ClockTime& time)
{
    return two_digits(time.hours) + ":" + two_digits(time.minutes) + ":" + two_digits(time.seconds) +
           "." + two_digits(time.hundredths);
}

struct AdvanceCase {
    ClockTime start;
    std::uint16_t amount;
    const char* expected;
};

void PrintTo(const AdvanceCase& c, std::ostream* out)
{
    *out << text_of(c.start) << " + " << c.amount;
}

class AdvanceClock : public testing::TestWithParam<AdvanceCase> {};

TEST_P(AdvanceClock, CarriesAsTheClockRules)
{
    ClockTime clock = GetParam().start;
    advance_clock(clock, GetParam().amount);
    EXPECT_EQ(text_of(clock), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, AdvanceClock, testing::Values(
    AdvanceCase{{10, 15, 41, 30}, 1, "10:15:41.31"},
    AdvanceCase{{10, 15, 41, 98}, 1, "10:15:41.99"},
    AdvanceCase{{10, 15, 41, 99}, 1, "10:15:42.00"},
    AdvanceCase{{23, 59, 59, 99}, 1, "00:00:00.00"},
    AdvanceCase{{12, 34, 59, 95}, 6, "12:35:00.01"},
    AdvanceCase{{12, 59, 59, 97}, 6, "13:00:00.03"},
    AdvanceCase{{10, 20, 30, 93}, 6, "10:20:30.99"},
    AdvanceCase{{10, 20, 30, 99}, 6, "10:20:31.05"},
    AdvanceCase{{23, 59, 59, 97}, 6, "00:00:00.03"},
    AdvanceCase{{8, 0, 5, 0}, 100, "08:00:06.00"},
    AdvanceCase{{8, 0, 5, 0}, 0, "08:00:05.00"}));

struct StepBackCase {
    ClockTime start;
    const char* expected;
};

void PrintTo(const StepBackCase& c, std::ostream* out)
{
    *out << text_of(c.start);
}

class StepBackSecond : public testing::TestWithParam<StepBackCase> {};

TEST_P(StepBackSecond, BorrowsAndKeepsEveryFieldInRange)
{
    ClockTime clock = GetParam().start;
    step_back_second(clock);
    EXPECT_EQ(text_of(clock), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, StepBackSecond, testing::Values(
    StepBackCase{{10, 15, 42, 30}, "10:15:41.30"},
    StepBackCase{{10, 15, 1, 99}, "10:15:00.99"},
    StepBackCase{{10, 16, 0, 5}, "10:15:59.05"},
    StepBackCase{{11, 0, 0, 50}, "10:59:59.50"},
    StepBackCase{{0, 0, 0, 0}, "23:59:59.00"}));

class TwoDigits : public testing::TestWithParam<std::tuple<std::uint16_t, const char*>> {};

TEST_P(TwoDigits, PadsOnlyOneDigit)
{
    EXPECT_EQ(two_digits(std::get<0>(GetParam())), std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Table, TwoDigits, testing::Values(
    std::make_tuple(std::uint16_t{0}, "00"), std::make_tuple(std::uint16_t{7}, "07"),
    std::make_tuple(std::uint16_t{9}, "09"), std::make_tuple(std::uint16_t{10}, "10"),
    std::make_tuple(std::uint16_t{42}, "42"), std::make_tuple(std::uint16_t{99}, "99"),
    std::make_tuple(std::uint16_t{100}, "100"), std::make_tuple(std::uint16_t{65535}, "65535")));

TEST(WriteClockRow, WritesPrefixFieldsAndLabelThenEndsTheLine)
{
    reset_fake();
    write_clock_row(ClockTime{9, 5, 3, 7}, " normal time");
    write_clock_row(ClockTime{23, 59, 0, 99}, " starship time");
    ASSERT_EQ(fake.calls.size(), 2u);
    EXPECT_EQ(fake.calls[0], "line:It is now 09:05:03.07 normal time");
    EXPECT_EQ(fake.calls[1], "line:It is now 23:59:00.99 starship time");
    EXPECT_EQ(fake.calls[0].size() - 5, 33u);
    EXPECT_EQ(fake.calls[1].size() - 5, 35u);
}

TEST(WriteClockRow, KeepsEveryDigitOfAFieldOverNinetyNine)
{
    reset_fake();
    write_clock_row(ClockTime{100, 5, 65535, 7}, " normal time");
    EXPECT_EQ(fake.calls.at(0), "line:It is now 100:05:65535.07 normal time");
}

} // namespace
