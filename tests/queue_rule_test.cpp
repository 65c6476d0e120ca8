// The slow line's queue rule, over scripted readings of the queue and the
// times they were taken.
#include <cstdint>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "console/posix/queue_rule.h"

namespace {

constexpr std::int64_t ms = 1'000'000;

TEST(QueueRule, AQueueThatStandsAtLeast32ByteTimesIsALineThatTakesNothing)
{
    // (bytes a second, the readings (ms, bytes queued), whether the last
    // says the line stands)
    struct Case {
        long per_second;
        std::vector<std::tuple<int, long>> readings;
        bool stands;
    };
    const std::vector<Case> cases = {
        // 120 B/s (1200 baud): 32 byte times are 267 ms.
        {120, {{0, 500}, {150, 500}}, false},
        {120, {{0, 500}, {265, 500}}, false},
        {120, {{0, 500}, {267, 500}}, true},
        // A UART's FIFO refilled 16 bytes at a time: going down now and
        // then is draining, never standing.
        {120, {{0, 500}, {130, 500}, {140, 484}, {270, 484}, {280, 468}, {400, 468}}, false},
        // A queue that grows while the line takes nothing has not gone
        // down: it stands from its least.
        {120, {{0, 400}, {100, 450}, {267, 470}}, true},
        // At 9600 baud 32 byte times are 33 ms: at least the longest look,
        // 100 ms.
        {960, {{0, 500}, {99, 500}}, false},
        {960, {{0, 500}, {100, 500}}, true},
        // A line that says no speed is taken as 9600 baud.
        {0, {{0, 500}, {100, 500}}, true},
    };
    for (const Case& scripted : cases) {
        QueueWatch watch;
        bool stands = false;
        for (const auto& [at, queued] : scripted.readings)
            stands = queue_stands(watch, queued, at * ms, scripted.per_second);
        EXPECT_EQ(stands, scripted.stands) << scripted.per_second << " B/s, " << scripted.readings.size()
                                           << " readings";
    }
}

TEST(QueueRule, TheQueueIsAskedAfterEachOfTheFirst16SendsThenOnceASecondUntilSeen)
{
    // A deep FIFO takes the first rows whole: the queue reads empty for
    // the first sends, then holds the rest.
    QueueProbe probe;
    std::int64_t now = 0;
    for (int send = 1; send <= 16; ++send) {
        EXPECT_TRUE(queue_probe_due(probe, now)) << send;
        queue_probed(probe, 0, now);
        now += 10 * ms;
    }
    // After those, once a second.
    EXPECT_FALSE(queue_probe_due(probe, now));
    now += 1000 * ms;
    EXPECT_TRUE(queue_probe_due(probe, now));
    queue_probed(probe, 0, now);
    EXPECT_FALSE(queue_probe_due(probe, now + 999 * ms));
    // Seen to hold something: asked before every send from then on, not
    // after.
    queue_probed(probe, 12, now + 1000 * ms);
    EXPECT_TRUE(probe.seen);
    EXPECT_FALSE(queue_probe_due(probe, now + 5000 * ms));
}

TEST(QueueRule, TheWaitBeforeTheNextLookIsWhatTheExcessTakesToDrain)
{
    // (queued, room, bytes a second, ms; never longer than the longest
    // look, 100 ms, nor shorter than 1)
    const std::vector<std::tuple<long, long, long, long>> cases = {
        {110, 100, 240, 41}, {150, 100, 960, 52}, {101, 100, 960, 1},
        {100, 100, 960, 1},  {150, 100, 240, 100}, {4000, 0, 240, 100},
    };
    for (const auto& [queued, room, per_second, wait] : cases)
        EXPECT_EQ(queue_wait_ms(queued, room, per_second), wait) << queued << " over " << room;
}

} // namespace
