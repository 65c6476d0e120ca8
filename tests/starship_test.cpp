/*
 * Checks the second, starship clock by running the whole program on the fake console and picking
 * its rows out of the noted calls. That clock is read once, right after the normal clock's start
 * reading, and from then on moves only by counting passes: six hundredths on every hundredth pass.
 * The tests therefore set the two start readings and a number of passes, then compare rows and the
 * pass_count left behind.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "clock/starship.h"
#include "fake_console.h"

namespace {

using Calls = std::vector<std::string>;

Calls starship_rows()
{
    // The ending keeps out the normal rows, which begin with the same words.
    return calls_starting("line:It is now ", " starship time");
}

class StarshipClock : public testing::Test {
protected:
    void SetUp() override { reset_fake(); }

    // Runs the display for a number of passes from these start readings.
    void run_passes(long passes, ClockTime normal_start, ClockTime starship_start)
    {
        fake.readings = {normal_start, starship_start};
        // The key test of the last pass is the one that finds the key, so one pass fewer goes
        // before it.
        fake.passes_before_key = passes - 1;
        run_program();
    }
};

TEST_F(StarshipClock, TakesItsOwnReadingRightAfterTheNormalClocks)
{
    run_passes(1, {9, 30, 10, 20}, {9, 30, 10, 21});
    const Calls rows = calls_starting("line:It is");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "line:It is now 09:30:09.21 normal time");
    EXPECT_EQ(rows[1], "line:It is now 09:30:10.21 starship time");
    EXPECT_EQ(calls_starting("time").size(), 2u);
}

TEST_F(StarshipClock, WritesRowTwoOnEveryPassAndStepsSixHundredthsEveryHundredth)
{
    run_passes(201, {8, 0, 5, 0}, {8, 0, 5, 0});
    const Calls rows = starship_rows();
    ASSERT_EQ(rows.size(), 201u);
    for (std::size_t pass = 1; pass <= rows.size(); ++pass) {
        // The step is made before the row is written, so pass 100 already shows 05.06 and pass 200
        // shows 05.12. Pass 201 leaves the count at 1.
        const char* shown = pass < 100 ? "05.00" : pass < 200 ? "05.06" : "05.12";
        EXPECT_EQ(rows[pass - 1], "line:It is now 08:00:" + std::string(shown) + " starship time")
            << "pass " << pass;
    }
    EXPECT_EQ(pass_count, 1);
}

// 17 steps of 6 make 102 hundredths, so 05.00 becomes 06.02; the last pass is itself a step and
// leaves the count at 0.
TEST_F(StarshipClock, SeventeenStepsCarryIntoTheNextSecond)
{
    run_passes(1700, {8, 0, 5, 0}, {8, 0, 5, 0});
    EXPECT_EQ(starship_rows().back(), "line:It is now 08:00:06.02 starship time");
    EXPECT_EQ(pass_count, 0);
}

// .97 and 6 make 103 hundredths: .03 remains and the carry runs through seconds, minutes and hours
// to 0.
TEST_F(StarshipClock, TurnsThroughMidnightOnTheHundredthPass)
{
    run_passes(100, {23, 59, 59, 97}, {23, 59, 59, 97});
    const Calls rows = starship_rows();
    EXPECT_EQ(rows[98], "line:It is now 23:59:59.97 starship time");
    EXPECT_EQ(rows[99], "line:It is now 00:00:00.03 starship time");
}

TEST_F(StarshipClock, NormalRereadsLeaveItAlone)
{
    // Every re-read of the normal clock comes back hours away.
    fake.clock = [reads = 0]() mutable {
        ++reads;
        // Only the second read is the starship's. The normal clock gets .40 each time, so it ticks
        // to 50 and re-reads every ten passes.
        return reads == 2 ? ClockTime{6, 0, 0, 0} : ClockTime{18, 30, 0, 40};
    };
    fake.passes_before_key = 350;
    run_program();
    EXPECT_GT(calls_starting("time").size(), 5u);
    const Calls rows = starship_rows();
    EXPECT_EQ(rows.front(), "line:It is now 06:00:00.00 starship time");
    // 351 passes hold three steps, at 100, 200 and 300: 3 * 6 = 18 hundredths.
    EXPECT_EQ(rows.back(), "line:It is now 06:00:00.18 starship time");
}

TEST_F(StarshipClock, EveryPassMovesHomeOnceThenWritesRowOneAndRowTwo)
{
    // From .10 three passes show .11 to .13, which meet neither a pace wait nor a re-read, so the
    // shape has only the calls common to every pass.
    run_passes(3, {10, 0, 0, 10}, {10, 0, 0, 10});
    Calls display(std::find(fake.calls.begin(), fake.calls.end(), "clear") + 1, fake.calls.end());
    Calls shape;
    for (const std::string& call : display)
        if (call.rfind("line:", 0) == 0)
            shape.push_back(call.find(" normal time") != std::string::npos ? "row1" : "row2");
        else if (call != "wait:7" && call != "finish")
            shape.push_back(call);
    EXPECT_EQ(shape, (Calls{"goto:1,1", "row1", "row2", "key_waiting", "goto:1,1", "row1", "row2",
                            "key_waiting", "goto:1,1", "row1", "row2", "key_waiting"}));
}

} // namespace
