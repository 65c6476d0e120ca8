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
    // Esc Esc is Alt with the key that the second Esc begins: within its
    // burst it reads on, as rxvt and PuTTY send Alt with a cursor or
    // function key as Esc and the key's sequence.
    ScanCase{"alt_escape_may_go_on", "\x1b\x1b", false, more},
    ScanCase{"alt_cursor_up_rxvt", "\x1b\x1b[A", true, two_part(4)},
    ScanCase{"alt_cursor_up_rxvt_may_go_on", "\x1b\x1b[", false, more},
    ScanCase{"alt_cursor_up_rxvt_application_mode", "\x1b\x1bOA", true, two_part(4)},
    ScanCase{"alt_ctrl_cursor_up_putty", "\x1b\x1b[1;5A", true, two_part(7)},
    ScanCase{"alt_ctrl_cursor_up_rxvt", "\x1b\x1bOa", true, two_part(4)},
    ScanCase{"alt_f1_rxvt", "\x1b\x1b[11~", true, two_part(6)},
    ScanCase{"alt_f1_linux", "\x1b\x1b[[A", true, two_part(5)},
    ScanCase{"alt_cursor_up_rxvt_then_key", "\x1b\x1b[Aq", false, two_part(4)},
    ScanCase{"alt_csi_cut_short", "\x1b\x1b[1;", true, two_part(5)},
    ScanCase{"alt_csi_broken", "\x1b\x1b[1\x01", false, two_part(5)},
    // The price: a byte after Alt-Esc in its burst is taken with it.
    ScanCase{"alt_escape_then_x", "\x1b\x1bx", false, two_part(3)},
    ScanCase{"three_escapes", "\x1b\x1b\x1b", false, two_part(3)},
    ScanCase{"alt_escape_then_e_acute", "\x1b\x1b\xc3\xa9", false, two_part(4)},
    ScanCase{"alt_escape_then_e_acute_may_go_on", "\x1b\x1b\xc3", false, more},
    ScanCase{"alt_escape_then_latin1_e_acute", "\x1b\x1b\xe9", false, two_part(3), false},
    // Alt is taken once: what follows three Escs is the next key.
    ScanCase{"three_escapes_then_cursor_up", "\x1b\x1b\x1b[A", false, two_part(3)},
    ScanCase{"four_escapes", "\x1b\x1b\x1b\x1b", false, two_part(3)},
    ScanCase{"alt_e_acute", "\x1b\xc3\xa9", true, two_part(3)},
    ScanCase{"alt_e_acute_may_go_on", "\x1b\xc3", false, more},
    ScanCase{"alt_e_acute_cut_short", "\x1b\xc3", true, two_part(2)},
    ScanCase{"alt_emoji", "\x1b\xf0\x9f\x98\x80", true, two_part(5)},
    ScanCase{"cursor_up_csi", "\x1b[A", true, two_part(3)},
    ScanCase{"cursor_up_ss3", "\x1bOA", true, two_part(3)},
    // A sequence cut short or broken is one key of every byte read.
    ScanCase{"csi_cut_short", "\x1b[", true, two_part(2)},
    ScanCase{"csi_params_cut_short", "\x1b[1;", true, two_part(4)},
    ScanCase{"ss3_cut_short", "\x1bO5", true, two_part(3)},
    ScanCase{"alt_bracket_then_escape", "\x1b[\x1b", false, two_part(3)},
    ScanCase{"csi_may_go_on", "\x1b[1;5", false, more},
    ScanCase{"ctrl_right", "\x1b[1;5C", true, two_part(6)},
    ScanCase{"f5", "\x1b[15~", true, two_part(5)},
    ScanCase{"f12_shift", "\x1b[24;2~", true, two_part(7)},
    ScanCase{"linux_f1", "\x1b[[A", true, two_part(4)},
    ScanCase{"linux_bad", "\x1b[[Z", true, two_part(4)},
    ScanCase{"linux_cut_short", "\x1b[[", true, two_part(3)},
    ScanCase{"ss3_modified", "\x1bO2P", true, two_part(4)},
    ScanCase{"csi_then_key", "\x1b[Bq", true, two_part(3)},
    ScanCase{"csi_broken", "\x1b[1\x01", true, two_part(4)},
    ScanCase{"ss3_broken", "\x1bO5\x1b", false, two_part(4)},
    ScanCase{"alt_x", "\x1bx", true, two_part(2)},
    ScanCase{"alt_control", "\x1b\x01", true, two_part(2)},
    ScanCase{"alt_backspace", "\x1b\x7f", true, two_part(2)},
    ScanCase{"e_acute", "\xc3\xa9", true, character(2)},
    ScanCase{"e_acute_may_go_on", "\xc3", false, more},
    ScanCase{"e_acute_cut_short", "\xc3", true, one},
    ScanCase{"euro", "\xe2\x82\xac", true, character(3)},
    ScanCase{"emoji", "\xf0\x9f\x98\x80", true, character(4)},
    // A continuation that goes wrong ends the character with it.
    ScanCase{"overlong", "\xe0\x80\x80", true, character(2)},
    ScanCase{"surrogate", "\xed\xa0\x80", true, character(2)},
    ScanCase{"above_unicode", "\xf4\x90\x80\x80", true, character(2)},
    ScanCase{"stray_continuation", "\x80", true, one},
    ScanCase{"lead_then_ascii", "\xc3q", false, character(2)},
    ScanCase{"latin1_e_acute_then_q_on_a_utf8_keyboard", "\xe9q", false, character(2)},
    ScanCase{"alt_lead_then_ascii", "\x1b\xc3q", false, two_part(3)},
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

TEST(KeyScan, AltWithCursorKeysAsRxvtSendsThemAreAKeyEach)
{
    // Alt-Up, Alt-Up in application mode, Alt-Ctrl-Up, Alt-F1, then q.
    const std::string burst = "\x1b\x1b[A\x1b\x1bOA\x1b\x1b[1;5A\x1b\x1b[11~q";
    const auto* bytes = reinterpret_cast<const unsigned char*>(burst.data());
    std::size_t at = 0;
    std::string shape;
    while (at < burst.size()) {
        const KeyScan scan = key_scan(bytes + at, burst.size() - at, true, true);
        ASSERT_FALSE(scan.need_more);
        if (scan.two_part)
            shape += 'S';
        shape += std::to_string(scan.length);
        shape += ' ';
        at += scan.length;
    }
    EXPECT_EQ(shape, "S4 S4 S7 S6 1 ");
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

} // namespace
