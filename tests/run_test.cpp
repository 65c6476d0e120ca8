/*
 * Runs the whole clock program against a fake console and compares the calls noted there, rows and
 * waits included, with expected lists. A test first sets the readings, the number of passes before
 * a key and perhaps a break, then calls run_program and looks at fake.calls. The expected rows
 * follow one rule: the normal clock starts a second behind its reading and ticks one hundredth
 * before each row, but a tick to 50 takes a new reading instead. The starship row keeps its own
 * start reading in these short runs.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "clock/run.h"
#include "fake_console.h"

namespace {

using Calls = std::vector<std::string>;

// The calls of each display pass: from the tick to the key test and the
// 7 ms wait that follows it.
std::vector<Calls> display_passes()
{
    std::vector<Calls> passes;
    bool in_display = false;
    for (const std::string& call : fake.calls) {
        if (call == "clear") {
            in_display = true;
            passes.emplace_back();
            continue;
        }
        // Calls before the clear belong to the start sequence, and finish comes after the last
        // pass, so neither is kept.
        if (!in_display || call == "finish")
            continue;
        // The emptiness test must come first: right after the clear the pass has no call yet, and
        // back() on an empty vector is undefined.
        const bool pass_over = !passes.back().empty() && (passes.back().back() == "wait:7" ||
                                                          passes.back().back() == "key_waiting");
        // A 7 ms wait still belongs to the pass whose key test it follows. The last pass has none,
        // because the key found there ends the loop.
        if (pass_over && call != "wait:7")
            passes.emplace_back();
        passes.back().push_back(call);
    }
    return passes;
}

class ProgramRun : public testing::Test {
protected:
    // The fake is one global object, so it is reset before each test and the test sets its
    // readings afterwards.
    void SetUp() override { reset_fake(); }
};

// One reading answers both start reads. The normal clock steps 42.30 back to 41.30 and ticks to
// 41.31; the starship row shows 42.30 as read.
TEST_F(ProgramRun, StartSequenceThenOnePassWhenAKeyIsAlreadyWaiting)
{
    fake.readings = {{10, 15, 42, 30}};
    EXPECT_EQ(run_program(), 0);
    EXPECT_EQ(fake.calls, (Calls{
        "start",
        "line: Kelvoran from Quorbel!",
        "line: Ardoline: Author, Founder, Main Kid",
        "line: Pelkrun: Distrubutor, Tester",
        "key_read",
        "time",
        "time",
        "clear",
        "goto:1,1",
        "line:It is now 10:15:41.31 normal time",
        "line:It is now 10:15:42.30 starship time",
        "key_waiting",
        "finish",
    }));
}

// 42.99 steps back to 41.99 and the first tick carries to 42.00. Hundredth 0 is a paced one, so
// its 2 ms wait comes before the cursor moves.
TEST_F(ProgramRun, StartAtNinetyNineHundredthsCarriesIntoTheSteppedBackSecondAndWaits)
{
    fake.readings = {{10, 15, 42, 99}};
    run_program();
    const std::vector<Calls> passes = display_passes();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0], (Calls{"wait:2", "goto:1,1", "line:It is now 10:15:42.00 normal time",
                                "line:It is now 10:15:42.99 starship time", "key_waiting"}));
}

// Stepping back from 00:00:00.10 borrows through minutes and hours to 23:59:59.10, which the tick
// makes .11.
TEST_F(ProgramRun, StartOnTheMinuteBorrowsInsteadOfLeavingSecondsOutOfRange)
{
    fake.readings = {{0, 0, 0, 10}};
    run_program();
    EXPECT_EQ(calls_starting("line:It is")[0], "line:It is now 23:59:59.11 normal time");
}

TEST(PaceTable, WaitsTwoMsEveryTenHundredthsButOneAtSixtyAndNoneAtFifty)
{
    int total = 0;
    for (std::uint16_t hundredths = 0; hundredths < 100; ++hundredths) {
        const int wait = pace_wait(hundredths);
        total += wait;
        if (hundredths % 10 != 0 || hundredths == 50)
            EXPECT_EQ(wait, 0) << hundredths;
        else
            EXPECT_EQ(wait, hundredths == 60 ? 1 : 2) << hundredths;
    }
    // Eight of the ten multiples of ten wait 2 ms, 60 waits 1 ms and 50 waits nothing: 8 * 2 + 1 =
    // 17.
    EXPECT_EQ(total, 17);
}

TEST_F(ProgramRun, EachPassWaitsByTheTickedHundredthsThenSevenMs)
{
    // Ticks 08:00:00.55 through .99 and on to 08:00:01.05 without a re-read.
    fake.readings = {{8, 0, 1, 54}};
    // The key is found by the test after these 51 passes, so 52 passes are displayed and only the
    // last lacks its 7 ms wait.
    fake.passes_before_key = 51;
    run_program();
    const std::vector<Calls> passes = display_passes();
    ASSERT_EQ(passes.size(), 52u);
    int total = 0;
    for (const Calls& pass : passes) {
        ASSERT_GE(pass.size(), 3u);
        // Counted from the end, because a pace wait may stand in front: the normal row is followed
        // by the starship row, the key test and perhaps the 7 ms wait.
        const std::string& row = pass[pass.size() - (pass.back() == "wait:7" ? 4 : 3)];
        const int hundredths = std::stoi(row.substr(row.find('.') + 1, 2));
        // Hundredth 50 needs no case of its own here, since the run starts at .55 and ends before
        // the next .50.
        const std::string pace = hundredths == 60 ? "wait:1" : hundredths % 10 == 0 ? "wait:2" : "";
        EXPECT_EQ(pass[0], pace.empty() ? "goto:1,1" : pace) << row;
        if (pass.back() == "wait:7")
            total += 7;
        for (const std::string& call : pass)
            if (call == "wait:1" || call == "wait:2")
                total += call.back() - '0';
    }
    // 51 passes of 7 ms, and the pace waits at .60, .70, .80, .90, .00.
    EXPECT_EQ(total, 51 * 7 + 1 + 2 * 4);
    EXPECT_EQ(calls_starting("time").size(), 2u); // the two start readings
}

// The first row is 04.49, a second behind. The next tick reaches 50, so the reading 05.49 replaces
// it as it is, neither stepped back nor ticked. From .49 the next tick reaches 50 again, and this
// repeats until a reading of .52 lets the clock tick on to .53.
TEST_F(ProgramRun, TickToFiftyShowsTheFreshReadingUntickedAndRereadsWhileItStaysBelow)
{
    // The normal and the starship start readings, then three re-reads.
    fake.readings = {{10, 0, 5, 48}, {10, 0, 5, 48}, {10, 0, 5, 49}, {10, 0, 5, 49}, {10, 0, 5, 52}};
    fake.passes_before_key = 4;
    run_program();
    const std::vector<Calls> passes = display_passes();
    ASSERT_EQ(passes.size(), 5u);
    const std::string starship = "line:It is now 10:00:05.48 starship time";
    EXPECT_EQ(passes[0], (Calls{"goto:1,1", "line:It is now 10:00:04.49 normal time", starship,
                                "key_waiting", "wait:7"}));
    EXPECT_EQ(passes[1], (Calls{"time", "goto:1,1", "line:It is now 10:00:05.49 normal time", starship,
                                "key_waiting", "wait:7"}));
    EXPECT_EQ(passes[2], (Calls{"time", "goto:1,1", "line:It is now 10:00:05.49 normal time", starship,
                                "key_waiting", "wait:7"}));
    EXPECT_EQ(passes[3], (Calls{"time", "goto:1,1", "line:It is now 10:00:05.52 normal time", starship,
                                "key_waiting", "wait:7"}));
    EXPECT_EQ(passes[4], (Calls{"goto:1,1", "line:It is now 10:00:05.53 normal time", starship,
                                "key_waiting"}));
}

TEST_F(ProgramRun, AReReadingOnAPacedHundredthIsShownAsReadWithoutItsWait)
{
    // The tick to 50 re-reads and finds .60, which has a pace wait of its
    // own: the reading is shown, and that pass waits only its 7 ms.
    fake.readings = {{10, 15, 42, 48}, {10, 15, 42, 48}, {10, 15, 43, 60}};
    fake.passes_before_key = 2;
    run_program();
    const std::vector<Calls> passes = display_passes();
    ASSERT_EQ(passes.size(), 3u);
    const std::string starship = "line:It is now 10:15:42.48 starship time";
    EXPECT_EQ(passes[1], (Calls{"time", "goto:1,1", "line:It is now 10:15:43.60 normal time", starship,
                                "key_waiting", "wait:7"}));
    EXPECT_EQ(passes[2], (Calls{"goto:1,1", "line:It is now 10:15:43.61 normal time", starship,
                                "key_waiting"}));
}

// The start at .49 makes the very first tick reach 50, and the re-read happens to return .50,
// which is then shown. The next tick gives .51 without another read.
TEST_F(ProgramRun, ShowsFiftyHundredthsOnlyWhenTheReadingIsFifty)
{
    fake.readings = {{7, 0, 1, 49}, {7, 0, 1, 49}, {7, 0, 1, 50}};
    fake.passes_before_key = 1;
    run_program();
    const Calls rows = calls_starting("line:It is now 07:00:01", " normal time");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "line:It is now 07:00:01.50 normal time"); // ticked to 50, re-read
    EXPECT_EQ(rows[1], "line:It is now 07:00:01.51 normal time");
}

TEST_F(ProgramRun, BreakNotedDuringAWaitIsActedOnAtTheNextLineEnd)
{
    fake.readings = {{10, 15, 42, 30}};
    fake.passes_before_key = 100;
    fake.break_at_wait = 2; // the 7 ms wait of the second pass
    EXPECT_EQ(run_program(), 255);
    // The third pass writes its normal row in full and then ends with ^C: no starship row, no key
    // test and no finish.
    const Calls tail(fake.calls.end() - 3, fake.calls.end());
    EXPECT_EQ(tail, (Calls{"goto:1,1", "line:It is now 10:15:41.33 normal time", "line:^C"}));
    EXPECT_EQ(calls_starting("key_waiting").size(), 2u);
    EXPECT_TRUE(calls_starting("finish").empty());
}

TEST_F(ProgramRun, BreakNotedBeforeTheStartKeyEndsAtTheFirstLineEnd)
{
    // Set after the reset in SetUp, which runs before the test body. The first greeting line is
    // still written whole before the program ends with 255.
    fake.break_noted = true;
    EXPECT_EQ(run_program(), 255);
    EXPECT_EQ(fake.calls, (Calls{"start", "line: Kelvoran from Quorbel!", "line:^C"}));
}

} // namespace
