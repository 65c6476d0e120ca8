// The Windows console's pure parts: what an input record means as keys,
// the screen writer's bytes taken apart for the console API, the window's
// size changes that draw the display anew, the waits' timer and the time of
// day from the system's time record.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/win/key_event.h"
#include "console/win/size_watch.h"
#include "console/win/time_fields.h"
#include "console/win/timer_choice.h"
#include "console/win/vt_pieces.h"

namespace {

constexpr std::uint32_t left_alt = 0x0002;
constexpr std::uint32_t right_alt = 0x0001;
constexpr std::uint32_t left_ctrl = 0x0008;
constexpr std::uint32_t enhanced = 0x0100;

struct EventCase {
    const char* name;
    KeyEventFields event;
    KeyMeaning expected;
};

void PrintTo(const EventCase& c, std::ostream* out)
{
    *out << c.name;
}

class KeyEventTable : public testing::TestWithParam<EventCase> {};

TEST_P(KeyEventTable, TellsWhatTheRecordIs)
{
    const EventCase& c = GetParam();
    const KeyMeaning meaning = key_meaning(c.event);
    EXPECT_EQ(meaning.kind, c.expected.kind);
    if (c.expected.kind != KeyKind::none) {
        EXPECT_EQ(meaning.first, c.expected.first);
        EXPECT_EQ(meaning.second, c.expected.second);
        EXPECT_EQ(meaning.count, c.expected.count);
    }
}

constexpr KeyMeaning none{KeyKind::none, 0, 0, 0};
KeyMeaning one(char first, int count = 1) { return {KeyKind::character, first, 0, count}; }
KeyMeaning two(char scan) { return {KeyKind::two_part, 0, scan, 1}; }

// Fields: down, repeat, virtual key, scan code, character, control state;
// as wine and Windows give them.
INSTANTIATE_TEST_SUITE_P(Table, KeyEventTable, testing::Values(
    EventCase{"letter", {true, 1, 0x41, 0x1e, u'a', 0}, one('a')},
    EventCase{"letter_up", {false, 1, 0x41, 0x1e, u'a', 0}, none},
    EventCase{"letter_held", {true, 3, 0x41, 0x1e, u'a', 0}, one('a', 3)},
    EventCase{"cursor_up", {true, 1, 0x26, 0x48, 0, enhanced}, two(0x48)},
    EventCase{"f1", {true, 1, 0x70, 0x3b, 0, 0}, two(0x3b)},
    EventCase{"delete", {true, 1, 0x2e, 0x53, 0, enhanced}, two(0x53)},
    EventCase{"lone_escape", {true, 1, 0x1b, 0x01, 0, 0}, one('\x1b')},
    EventCase{"escape_with_character", {true, 1, 0x1b, 0x01, u'\x1b', 0}, one('\x1b')},
    EventCase{"e_acute", {true, 1, 0, 0, u'\u00e9', 0}, one('\xe9')},
    EventCase{"euro_altgr", {true, 1, 0x45, 0x12, u'\u20ac', right_alt | left_ctrl}, one('?')},
    EventCase{"alt_x", {true, 1, 0x58, 0x2d, u'x', left_alt}, two(0x2d)},
    EventCase{"shift_alone", {true, 1, 0x10, 0x2a, 0, 0}, none},
    EventCase{"ctrl_alone", {true, 1, 0x11, 0x1d, 0, left_ctrl}, none},
    EventCase{"alt_alone", {true, 1, 0x12, 0x38, 0, left_alt}, none},
    EventCase{"alt_released_alone", {false, 1, 0x12, 0x38, 0, 0}, none},
    EventCase{"right_alt_released_alone", {false, 1, 0x12, 0x38, 0, enhanced}, none},
    EventCase{"caps_lock", {true, 1, 0x14, 0x3a, 0, 0}, none},
    EventCase{"left_shift", {true, 1, 0xa0, 0x2a, 0, 0}, none},
    EventCase{"alt_numpad_digit", {true, 1, 0x61, 0x4f, 0, left_alt}, none},
    EventCase{"alt_numpad_end_without_numlock", {true, 1, 0x23, 0x4f, 0, left_alt}, none},
    EventCase{"alt_end_key", {true, 1, 0x23, 0x4f, 0, left_alt | enhanced}, two(0x4f)},
    EventCase{"alt_numpad_composed", {false, 1, 0x12, 0x38, u'\u00e9', 0}, one('\xe9')},
    EventCase{"emoji_high_surrogate", {true, 1, 0, 0, u'\xd83d', 0}, none},
    EventCase{"emoji_low_surrogate", {true, 1, 0, 0, u'\xde00', 0}, one('?')}),
    [](const testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

// The pieces as text: "T:..." for text, "P:row,column", "C" for a clear.
std::vector<std::string> pieces_of(std::string_view bytes)
{
    std::vector<std::string> found;
    while (!bytes.empty()) {
        VtPiece piece{};
        const std::size_t taken = next_vt_piece(bytes, piece);
        EXPECT_GT(taken, 0u);
        bytes.remove_prefix(taken);
        switch (piece.kind) {
        case VtPiece::text: found.push_back("T:" + std::string(piece.bytes)); break;
        case VtPiece::position:
            found.push_back("P:" + std::to_string(piece.row) + "," + std::to_string(piece.column));
            break;
        case VtPiece::clear: found.push_back("C"); break;
        }
    }
    return found;
}

TEST(VtPieces, TheScreenWritersSequencesAndTheTextBetweenThem)
{
    EXPECT_EQ(pieces_of("\x1b[H\x1b[2J"), (std::vector<std::string>{"P:1,1", "C"}));
    EXPECT_EQ(pieces_of("\x1b[HIt is now 10:15:41.31 normal time\r\n"),
              (std::vector<std::string>{"P:1,1", "T:It is now 10:15:41.31 normal time\r\n"}));
    EXPECT_EQ(pieces_of("a\x1b[10;40Hb"), (std::vector<std::string>{"T:a", "P:10,40", "T:b"}));
    EXPECT_EQ(pieces_of("^C\r\n"), (std::vector<std::string>{"T:^C\r\n"}));
}

TEST(VtPieces, AnythingElseIsTextAndNeverReadPastTheEnd)
{
    EXPECT_EQ(pieces_of("\x1b[31mred"), (std::vector<std::string>{"T:\x1b[31mred"}));
    EXPECT_EQ(pieces_of("x\x1b["), (std::vector<std::string>{"T:x", "T:\x1b["}));
    EXPECT_EQ(pieces_of("\x1b[5;"), (std::vector<std::string>{"T:\x1b[5;"}));
    EXPECT_EQ(pieces_of("\x1b"), (std::vector<std::string>{"T:\x1b"}));
}

// The system's calls as a script: what was asked for, and what it gives.
struct TimerScript {
    bool high_resolution_there;
    bool period_there;
    std::vector<std::string> asked;
};
TimerScript script;

void* scripted_timer(unsigned long flags)
{
    script.asked.push_back("create " + std::to_string(flags));
    static int timer;
    return (flags & timer_high_resolution) && !script.high_resolution_there ? nullptr : &timer;
}

bool scripted_begin(unsigned milliseconds)
{
    script.asked.push_back("begin " + std::to_string(milliseconds));
    return script.period_there;
}

void scripted_end(unsigned milliseconds)
{
    script.asked.push_back("end " + std::to_string(milliseconds));
}

constexpr TimerCalls scripted{scripted_timer, scripted_begin, scripted_end};

struct TimerCase {
    const char* name;
    bool high_resolution_there;
    bool period_there;
    std::vector<std::string> asked; // from the start to the end of the run
    bool timer;
};

void PrintTo(const TimerCase& c, std::ostream* out)
{
    *out << c.name;
}

class TimerChoiceTable : public testing::TestWithParam<TimerCase> {};

TEST_P(TimerChoiceTable, AsksForTheMillisecond)
{
    const TimerCase& c = GetParam();
    script = {c.high_resolution_there, c.period_there, {}};
    TimerChoice choice = choose_timer(scripted);
    EXPECT_EQ(choice.timer != nullptr, c.timer);
    give_timer_back(scripted, choice);
    give_timer_back(scripted, choice); // every way out gives it back; only once
    EXPECT_EQ(script.asked, c.asked);
}

// 2 is CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, 1 CREATE_WAITABLE_TIMER_MANUAL_RESET.
INSTANTIATE_TEST_SUITE_P(Table, TimerChoiceTable, testing::Values(
    TimerCase{"high_resolution", true, true, {"create 2"}, true},
    TimerCase{"none_raises_the_period", false, true, {"create 2", "begin 1", "create 1", "end 1"}, true},
    TimerCase{"a_period_refused_is_not_lowered", false, false, {"create 2", "begin 1", "create 1"}, true}),
    [](const testing::TestParamInfo<TimerCase>& info) { return std::string(info.param.name); });

struct TimeCase {
    std::uint16_t hour, minute, second, milliseconds;
    ClockTime expected;
};

TEST(TimeFields, HundredthsAreTheMillisecondsCutToTens)
{
    const TimeCase cases[] = {
        {10, 15, 42, 0, {10, 15, 42, 0}},     {10, 15, 42, 9, {10, 15, 42, 0}},
        {10, 15, 42, 10, {10, 15, 42, 1}},    {10, 15, 42, 500, {10, 15, 42, 50}},
        {10, 15, 42, 989, {10, 15, 42, 98}},  {10, 15, 42, 990, {10, 15, 42, 99}},
        {10, 15, 42, 995, {10, 15, 42, 99}},  {23, 59, 59, 999, {23, 59, 59, 99}},
        {0, 0, 0, 0, {0, 0, 0, 0}},           {12, 30, 60, 999, {12, 30, 59, 99}}, // a leap second
    };
    for (const TimeCase& c : cases) {
        const ClockTime got = clock_time_of(c.hour, c.minute, c.second, c.milliseconds);
        SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute) + ":" + std::to_string(c.second) +
                     "." + std::to_string(c.milliseconds));
        EXPECT_EQ(got.hours, c.expected.hours);
        EXPECT_EQ(got.minutes, c.expected.minutes);
        EXPECT_EQ(got.seconds, c.expected.seconds);
        EXPECT_EQ(got.hundredths, c.expected.hundredths);
    }
}

} // namespace

TEST(SizeWatch, EachChangeOfTheWindowsSizeAndNoOtherReading)
{
    struct Reading {
        int columns;
        int rows;
        bool changed;
    };
    // The first reading is no change, whatever it is; the same size read
    // again is none; every other size, back to an earlier one too, is.
    const Reading readings[] = {
        {80, 24, false}, {80, 24, false}, {20, 6, true}, {20, 6, false},
        {80, 24, true},  {80, 25, true},  {81, 25, true}, {81, 25, false},
    };
    SizeWatch watch{};
    int at = 0;
    for (const Reading& reading : readings) {
        EXPECT_EQ(size_changed(watch, reading.columns, reading.rows), reading.changed)
            << "reading " << at << ": " << reading.columns << "x" << reading.rows;
        ++at;
    }
}
