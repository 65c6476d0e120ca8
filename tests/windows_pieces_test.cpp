// The Windows console's pure parts: what an input record means as keys,
// and the screen writer's bytes taken apart for the console API.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/win/key_event.h"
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

} // namespace
