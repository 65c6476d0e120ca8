#include <cstdio>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "console/key_scan.h"

namespace {

struct ScanCase {
    const char* name;
    std::string bytes;
    bool at_end;
    KeyScan expected;
    bool utf8 = true; // whether the keyboard sends UTF-8
};

void PrintTo(const ScanCase& c, std::ostream* out)
{
    *out << c.name;
}

class KeyScanTable : public testing::TestWithParam<ScanCase> {};

TEST_P(KeyScanTable, FindsTheFirstKey)
{
    const ScanCase& c = GetParam();
    const KeyScan scan =
        key_scan(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), c.at_end, c.utf8);
    EXPECT_EQ(scan.need_more, c.expected.need_more);
    if (!c.expected.need_more) {
        EXPECT_EQ(scan.length, c.expected.length);
        EXPECT_EQ(scan.two_part, c.expected.two_part);
    }
}

constexpr KeyScan more{true, 0, false};
constexpr KeyScan one{false, 1, false};
KeyScan two_part(std::size_t length) { return {false, length, true}; }
KeyScan character(std::size_t length) { return {false, length, false}; }

INSTANTIATE_TEST_SUITE_P(Table, KeyScanTable, testing::Values(
    ScanCase{"letter", "q", true, one},
    ScanCase{"letter_before_more", "qx", false, one},
    ScanCase{"control", "\x03", true, one},
    ScanCase{"lone_escape", "\x1b", true, one},
    ScanCase{"escape_may_go_on", "\x1b", false, more},
    ScanCase{"alt_escape", "\x1b\x1b", true, two_part(2)},
    ScanCase{"alt_escape_may_go_on", "\x1b\x1b", false, more},
    ScanCase{"alt_cursor_up", "\x1b\x1b[A", true, two_part(4)},
    ScanCase{"alt_cursor_up_may_go_on", "\x1b\x1b[", false, more},
    ScanCase{"alt_ctrl_right", "\x1b\x1b[1;5C", true, two_part(7)},
    ScanCase{"alt_f1_ss3", "\x1b\x1bOP", true, two_part(4)},
    ScanCase{"alt_e_acute", "\x1b\xc3\xa9", true, two_part(3)},
    ScanCase{"alt_e_acute_may_go_on", "\x1b\xc3", false, more},
    ScanCase{"alt_e_acute_cut_short", "\x1b\xc3", true, two_part(2)},
    ScanCase{"alt_emoji", "\x1b\xf0\x9f\x98\x80", true, two_part(5)},
    ScanCase{"alt_once_only", "\x1b\x1bx", true, two_part(2)},
    ScanCase{"three_escapes", "\x1b\x1b\x1b", true, two_part(2)},
    ScanCase{"cursor_up_csi", "\x1b[A", true, two_part(3)},
    ScanCase{"cursor_up_ss3", "\x1bOA", true, two_part(3)},
    ScanCase{"csi_cut_short", "\x1b[", true, one},
    ScanCase{"csi_may_go_on", "\x1b[1;5", false, more},
    ScanCase{"ctrl_right", "\x1b[1;5C", true, two_part(6)},
    ScanCase{"f5", "\x1b[15~", true, two_part(5)},
    ScanCase{"f12_shift", "\x1b[24;2~", true, two_part(7)},
    ScanCase{"linux_f1", "\x1b[[A", true, two_part(4)},
    ScanCase{"linux_bad", "\x1b[[Z", true, one},
    ScanCase{"ss3_modified", "\x1bO2P", true, two_part(4)},
    ScanCase{"csi_then_key", "\x1b[Bq", true, two_part(3)},
    ScanCase{"csi_broken", "\x1b[1\x01", true, one},
    ScanCase{"alt_x", "\x1bx", true, two_part(2)},
    ScanCase{"alt_control", "\x1b\x01", true, two_part(2)},
    ScanCase{"alt_backspace", "\x1b\x7f", true, two_part(2)},
    ScanCase{"e_acute", "\xc3\xa9", true, character(2)},
    ScanCase{"e_acute_may_go_on", "\xc3", false, more},
    ScanCase{"e_acute_cut_short", "\xc3", true, one},
    ScanCase{"euro", "\xe2\x82\xac", true, character(3)},
    ScanCase{"emoji", "\xf0\x9f\x98\x80", true, character(4)},
    ScanCase{"overlong", "\xe0\x80\x80", true, one},
    ScanCase{"surrogate", "\xed\xa0\x80", true, one},
    ScanCase{"above_unicode", "\xf4\x90\x80\x80", true, one},
    ScanCase{"stray_continuation", "\x80", true, one},
    ScanCase{"lead_then_ascii", "\xc3q", false, one},
    ScanCase{"invalid_lead", "\xff", true, one},
    // Not UTF-8 (a Latin-1 terminal): every byte is a key of its own.
    ScanCase{"latin1_e_acute", "\xe9", false, one, false},
    ScanCase{"latin1_e_acute_then_x", "\xe9x", false, one, false},
    ScanCase{"utf8_bytes_on_latin1", "\xc3\xa9", true, one, false},
    ScanCase{"alt_latin1_e_acute", "\x1b\xe9", false, two_part(2), false},
    ScanCase{"alt_utf8_bytes_on_latin1", "\x1b\xc3\xa9", true, two_part(2), false},
    ScanCase{"latin1_escape_still_waits", "\x1b", false, more, false},
    ScanCase{"latin1_cursor_up", "\x1b[A", true, two_part(3), false},
    // A character of several code points is read a code point at a time:
    // what follows the first waits as the next key.
    ScanCase{"letter_then_combining_acute", "e\xcc\x81", false, one},
    ScanCase{"e_acute_then_combining_mark", "\xc3\xa9\xcc\x81", false, character(2)},
    ScanCase{"heart_then_emoji_selector", "\xe2\x9d\xa4\xef\xb8\x8f", false, character(3)},
    ScanCase{"flag_indicator_then_its_pair", "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa", false, character(4)},
    ScanCase{"letter_then_control", "q\r", false, one},
    ScanCase{"letter_then_escape", "q\x1b[A", false, one},
    ScanCase{"letter_then_broken_byte", "q\xff", false, one},
    ScanCase{"alt_e_then_combining_acute", "\x1b" "e\xcc\x81", true, two_part(2)}),
    [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

TEST(KeyScan, SplitsABurstIntoKeysWithoutReadingPastIt)
{
    const std::string burst = "\x1b[A\xc3\xa9q\x1b";
    const auto* bytes = reinterpret_cast<const unsigned char*>(burst.data());
    std::size_t at = 0;
    std::string shape;
    while (at < burst.size()) {
        const KeyScan scan = key_scan(bytes + at, burst.size() - at, true, true);
        ASSERT_FALSE(scan.need_more);
        shape += scan.two_part ? "S" : std::to_string(scan.length);
        at += scan.length;
    }
    EXPECT_EQ(shape, "S211");
}

TEST(KeyScan, APastedLineOfJoinedCharactersSplitsAtEachCodePoint)
{
    // e-acute as two code points, a flag, a thumbs-up with its skin tone,
    // then a plain letter.
    const std::string burst = "e\xcc\x81\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbdz";
    const auto* bytes = reinterpret_cast<const unsigned char*>(burst.data());
    std::size_t at = 0;
    std::string shape;
    while (at < burst.size()) {
        const KeyScan scan = key_scan(bytes + at, burst.size() - at, true, true);
        ASSERT_FALSE(scan.need_more);
        shape += std::to_string(scan.length) + " ";
        at += scan.length;
    }
    EXPECT_EQ(shape, "1 2 4 4 4 4 1 ");
}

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
