// The Windows console's parts that need no Windows: what its key records
// mean as keys and which join into one, the screen writer's bytes taken
// apart for the console API, the waits' timer and the time of day from the
// system's time record, and which failed writes give the break its grace.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "console/win/key_event.h"
#include "console/win/pipe_reader.h"
#include "console/win/time.h"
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

// The pieces as text: "T:..." for text, "P:row,column", "C" for a clear,
// "S" and "R" for the cursor's save and restore.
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
        case VtPiece::save: found.push_back("S"); break;
        case VtPiece::restore: found.push_back("R"); break;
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
    // Only the cells that changed, and back below the rows.
    EXPECT_EQ(pieces_of("\x1b[1;21H2\x1b[3H\x1b" "7"), (std::vector<std::string>{"P:1,21", "T:2", "P:3,1", "S"}));
    EXPECT_EQ(pieces_of("\x1b[1;18H2.0\x1b" "8"), (std::vector<std::string>{"P:1,18", "T:2.0", "R"}));
}

TEST(VtPieces, AnythingElseIsTextAndNeverReadPastTheEnd)
{
    EXPECT_EQ(pieces_of("\x1b[31mred"), (std::vector<std::string>{"T:\x1b[31mred"}));
    EXPECT_EQ(pieces_of("x\x1b["), (std::vector<std::string>{"T:x", "T:\x1b["}));
    EXPECT_EQ(pieces_of("\x1b[5;"), (std::vector<std::string>{"T:\x1b[5;"}));
    EXPECT_EQ(pieces_of("\x1b"), (std::vector<std::string>{"T:\x1b"}));
    EXPECT_EQ(pieces_of("\x1b" "9"), (std::vector<std::string>{"T:\x1b" "9"}));
}

TEST(TimerChoice, ThePeriodIsRaisedOnlyWithoutAHighResolutionTimerAndLoweredOnceWhereRaised)
{
    // (a high-resolution timer made, whether raising the period worked;
    // whether it is asked for, whether lowered at the end)
    const std::vector<std::tuple<bool, bool, bool, bool>> cases = {
        {true, false, false, false},
        {false, true, true, true},
        {false, false, true, false}, // a period refused is not lowered
    };
    for (const auto& [high_resolution, granted, asked, lowered] : cases) {
        TimerChoice choice{high_resolution, false};
        EXPECT_EQ(period_needed(choice), asked) << high_resolution << granted;
        if (period_needed(choice))
            choice.period_raised = granted;
        EXPECT_EQ(period_to_lower(choice), lowered) << high_resolution << granted;
        // Every way out gives it back; only once.
        EXPECT_FALSE(period_to_lower(choice)) << high_resolution << granted;
    }
}

TEST(ReaderGone, EveryWayAPipesReaderIsSeenGoneAndNothingElse)
{
    // The codes as the system gives them (winerror.h), with what each is.
    const std::vector<std::tuple<long, const char*, bool>> cases = {
        {233, "ERROR_PIPE_NOT_CONNECTED, what wine gives for a reader that died", true},
        {109, "ERROR_BROKEN_PIPE", true},
        {232, "ERROR_NO_DATA, the pipe being closed", true},
        {0, "no error", false},
        {5, "ERROR_ACCESS_DENIED", false},
        {6, "ERROR_INVALID_HANDLE", false},
        {29, "ERROR_WRITE_FAULT, a write that took nothing", false},
        {112, "ERROR_DISK_FULL", false},
        {231, "ERROR_PIPE_BUSY", false},
    };
    for (const auto& [error, what, gone] : cases)
        EXPECT_EQ(reader_gone(error), gone) << error << " " << what;
}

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

// ---- which records join a character -----------------------------------------

// How many code points of points make its first character, by the rule
// that joins them one at a time.
std::size_t joined(const std::u32string& points)
{
    JoinState state{};
    if (!join_begin(state, points[0]))
        return 1;
    std::size_t length = 1;
    while (length < points.size() && join_next(state, points[length]))
        ++length;
    return length;
}

TEST(JoinRule, OneCharacterAsAPersonTypesOrPastesIt)
{
    // (what it is, its code points and what follows them, how many make it)
    const std::vector<std::tuple<const char*, std::u32string, std::size_t>> cases = {
        {"letter then letter", U"ab", 1},
        {"e and a combining acute", U"e\u0301", 2},
        {"two marks, then a letter", U"a\u0301\u0323x", 3},
        {"heart and the emoji selector", U"\u2764\ufe0f", 2},
        {"heart and the text selector, then q", U"\u2764\ufe0eq", 2},
        {"keycap one", U"1\ufe0f\u20e3", 3},
        {"flag", U"\U0001f1e9\U0001f1ea", 2},
        {"flag, then half a flag", U"\U0001f1e9\U0001f1ea\U0001f1eb", 2},
        {"lone regional indicator", U"\U0001f1e9", 1},
        {"thumbs up and a skin tone", U"\U0001f44d\U0001f3fd", 2},
        {"family joined by zero width joiners", U"\U0001f468\u200d\U0001f469\u200d\U0001f467", 5},
        {"zero width joiner at the end", U"\U0001f468\u200d", 2},
        {"zero width joiner takes a letter", U"a\u200d" U"bc", 3},
        {"black flag and its tags", U"\U0001f3f4\U000e0067\U000e0062\U000e007f", 4},
        {"a mark after a control character", U"\r\u0301", 1},
        {"letter then a control character", U"q\r", 1},
        {"letter then escape", U"q\x1b", 1},
        {"joiner then a control character", U"a\u200d\x03", 2},
    };
    for (const auto& [name, points, length] : cases)
        EXPECT_EQ(joined(points), length) << name;
}

// ---- the ends of every range of what joins a character ----

// Where a range's points are tried: as what follows a letter, after a
// zero width joiner, as a flag's second indicator or its first, or as a
// character's first code point.
enum class Place { after_a_letter, after_a_joiner, second_indicator, first_indicator, first_point };

struct JoinRange {
    const char* name;
    char32_t first;
    char32_t last;
    Place place;
    bool inside; // what each point of the range gives; those just outside give the other
};

void PrintTo(const JoinRange& range, std::ostream* out)
{
    *out << range.name;
}

constexpr char32_t regional_indicator_a = 0x1f1e6;

bool point_joins(Place place, char32_t point)
{
    JoinState state{};
    switch (place) {
    case Place::after_a_letter:
        join_begin(state, U'e');
        return join_next(state, point);
    case Place::after_a_joiner:
        join_begin(state, U'e');
        join_next(state, 0x200d);
        return join_next(state, point);
    case Place::second_indicator:
        join_begin(state, regional_indicator_a);
        return join_next(state, point);
    case Place::first_indicator:
        join_begin(state, point);
        return join_next(state, regional_indicator_a);
    case Place::first_point:
        return join_begin(state, point);
    }
    return false;
}

class JoinRangeEnds : public testing::TestWithParam<JoinRange> {};

std::string u_plus(char32_t point)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04lX", static_cast<unsigned long>(point));
    return text;
}

TEST_P(JoinRangeEnds, BothEndsAreInAndTheirNeighboursOut)
{
    const JoinRange& range = GetParam();
    if (range.first > 0) {
        EXPECT_EQ(point_joins(range.place, range.first - 1), !range.inside) << u_plus(range.first - 1);
    }
    EXPECT_EQ(point_joins(range.place, range.first), range.inside) << u_plus(range.first);
    EXPECT_EQ(point_joins(range.place, range.last), range.inside) << u_plus(range.last);
    EXPECT_EQ(point_joins(range.place, range.last + 1), !range.inside) << u_plus(range.last + 1);
}

INSTANTIATE_TEST_SUITE_P(Table, JoinRangeEnds, testing::Values(
    JoinRange{"combining_marks", 0x0300, 0x036f, Place::after_a_letter, true},
    JoinRange{"combining_marks_extended", 0x1ab0, 0x1aff, Place::after_a_letter, true},
    JoinRange{"mongolian_selectors", 0x180b, 0x180d, Place::after_a_letter, true},
    JoinRange{"mongolian_fourth_selector", 0x180f, 0x180f, Place::after_a_letter, true},
    JoinRange{"combining_marks_supplement", 0x1dc0, 0x1dff, Place::after_a_letter, true},
    JoinRange{"marks_for_symbols", 0x20d0, 0x20ff, Place::after_a_letter, true},
    JoinRange{"variation_selectors", 0xfe00, 0xfe0f, Place::after_a_letter, true},
    JoinRange{"half_marks", 0xfe20, 0xfe2f, Place::after_a_letter, true},
    JoinRange{"skin_tones", 0x1f3fb, 0x1f3ff, Place::after_a_letter, true},
    JoinRange{"tags", 0xe0020, 0xe007f, Place::after_a_letter, true},
    JoinRange{"variation_selectors_supplement", 0xe0100, 0xe01ef, Place::after_a_letter, true},
    JoinRange{"zero_width_joiner", 0x200d, 0x200d, Place::after_a_letter, true},
    JoinRange{"second_regional_indicator", 0x1f1e6, 0x1f1ff, Place::second_indicator, true},
    JoinRange{"first_regional_indicator", 0x1f1e6, 0x1f1ff, Place::first_indicator, true},
    JoinRange{"controls_after_a_joiner", 0x0000, 0x001f, Place::after_a_joiner, false},
    JoinRange{"delete_and_c1_controls_after_a_joiner", 0x007f, 0x009f, Place::after_a_joiner, false},
    JoinRange{"controls_begin_nothing", 0x0000, 0x001f, Place::first_point, false},
    JoinRange{"delete_and_c1_controls_begin_nothing", 0x007f, 0x009f, Place::first_point, false}),
    [](const testing::TestParamInfo<JoinRange>& info) { return std::string(info.param.name); });

} // namespace
