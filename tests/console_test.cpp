// The shared console over a scripted platform: the screen writer, the key
// splitter, and where each note is acted on.
#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/keys.h"
#include "console/notes.h"
#include "console/screen.h"
#include "fake_backend.h"
#include "screen_model.h"

namespace {

using Texts = std::vector<std::string>;

Texts operator+(Texts one, const Texts& other)
{
    one.insert(one.end(), other.begin(), other.end());
    return one;
}

constexpr const char* clear = "\x1b[H\x1b[2J";

// The platform's numbers for the signals it notes, which the shared console
// only passes back to it: these are Linux's.
constexpr int hangup = 1;
constexpr int terminate = 15;
constexpr int terminal_stop = 20;

class Screen : public testing::Test {
protected:
    void SetUp() override { reset_backend(); }
};

TEST_F(Screen, ARowGoesInOneSendAtItsLineEnd)
{
    console_goto(1, 1);
    console_write("It is now ");
    console_write("10:15:41.31");
    EXPECT_TRUE(sends().empty());
    console_end_line();
    EXPECT_EQ(sends(), (Texts{"\x1b[HIt is now 10:15:41.31\r\n"}));
}

TEST_F(Screen, WhatEndsARowIsReadAgainEachTimeTheTerminalIsTakenAgain)
{
    // Another program changed the output's modes while the display was
    // stopped: after the continue the rows end as the terminal now says.
    // (From a string: g++ 12 warns falsely (-Wrestrict) on a literal here.)
    backend.line_end = std::string("\n");
    console_write("before");
    console_end_line();
    note_continue();
    wait_ms(7);
    console_write("after");
    console_end_line();
    EXPECT_EQ(sends(), (Texts{"before\r\n", "after\n"}));
}

TEST_F(Screen, ClearBlanksAndGoesHomeAtOnce)
{
    console_clear();
    EXPECT_EQ(sends(), (Texts{clear}));
}

// The screen as the terminal shows it, from every byte sent so far.
ScreenModel screen_shown()
{
    ScreenModel model(backend.size.columns, backend.size.rows);
    model.line_feed_returns = backend.line_end == "\n";
    model.take(backend.sent);
    return model;
}

TEST_F(Screen, GotoWithinTheScreenAndOffIt)
{
    console_clear();
    backend.size = {40, 10};
    notes.resized = true;
    // (column, row, whether the text lands there; off the screen it lands
    // where the cursor stood)
    const std::vector<std::tuple<int, int, bool>> cases = {
        {1, 1, true}, {3, 2, true}, {40, 10, true}, {41, 1, false},
        {1, 11, false}, {0, 1, false}, {1, 0, false}, {-5, -5, false},
    };
    bool first = true;
    char mark = 'a';
    for (const auto& [column, row, there] : cases) {
        // (Each a letter of its own: the one the terminal puts last.)
        backend.calls.clear();
        const ScreenModel before = screen_shown();
        console_goto(column, row);
        console_write(std::string(1, mark));
        console_end_line();
        // The first goto after the resize clears before the row.
        EXPECT_EQ(sends().front().rfind(clear, 0) == 0, first) << column << "," << row;
        const ScreenModel after = screen_shown();
        EXPECT_EQ(std::make_pair(after.put_column, after.put_row),
                  there ? std::make_pair(column, row) : std::make_pair(before.column, before.row))
            << column << "," << row;
        first = false;
        ++mark;
    }
}

TEST_F(Screen, TheBreakLineReplacesWhatWasCollected)
{
    console_write("half a row");
    screen_break_line("^C");
    screen_send();
    EXPECT_EQ(sends(), (Texts{"^C\r\n"}));
}

// One pass of the display: home, the two rows, as the clock writes them.
void write_rows(const std::string& first = "row 1", const std::string& second = "row 2")
{
    console_goto(1, 1);
    console_write(first);
    console_end_line();
    console_write(second);
    console_end_line();
}

// A clock's row as the clock writes it, from hundredths of the day.
std::string clock_row(int hundredths, const char* label)
{
    char row[64];
    std::snprintf(row, sizeof row, "It is now %02d:%02d:%02d.%02d%s", hundredths / 360000 % 24,
                  hundredths / 6000 % 60, hundredths / 100 % 60, hundredths % 100, label);
    return row;
}

void write_clock_rows(int normal, int starship)
{
    write_rows(clock_row(normal, " normal time"), clock_row(starship, " starship time"));
}

constexpr int at_10_15_41_31 = ((10 * 60 + 15) * 60 + 41) * 100 + 31;

// Something noted during the next send, which it cuts short: a note that
// asks for nothing, unless another is given.
void note_during_the_next_send(std::function<void()> what = [] { ++notes.count; })
{
    backend.meanwhile = [what, noted = false](const std::string& where) mutable {
        if (where == "send" && !noted) {
            noted = true;
            what();
        }
    };
}

TEST_F(Screen, APassSendsOnlyTheCellsThatChangedAndLeavesTheCursorBelowTheRows)
{
    // (the normal clock and the starship clock, in hundredths after
    // 10:15:41.31, and what the pass sends)
    const std::vector<std::tuple<int, int, Texts>> passes = {
        // The first pass after the clear goes whole.
        {0, 99, {"\x1b[HIt is now 10:15:41.31 normal time\r\n", "It is now 10:15:42.30 starship time\r\n"}},
        // A hundredth, and the place below the rows kept to come back to.
        {1, 99, {"\x1b[1;21H2\x1b[3H\x1b" "7"}},
        {2, 99, {"\x1b[1;21H3\x1b" "8"}},
        // Both digits; then the seconds with them, the cell between sent
        // again where a move would be longer.
        {9, 99, {"\x1b[1;20H40\x1b" "8"}},
        {69, 99, {"\x1b[1;18H2.0\x1b" "8"}},
        // Both rows; then a pass that changes nothing sends nothing.
        {70, 105, {"\x1b[1;21H1\x1b" "8", "\x1b[2;21H6\x1b" "8"}},
        {70, 105, {}},
        // A re-read that goes back across a minute.
        {-4132, 105, {"\x1b[1;15H4:59.99\x1b" "8"}},
    };
    console_clear();
    for (const auto& [normal, starship, expected] : passes) {
        backend.calls.clear();
        write_clock_rows(at_10_15_41_31 + normal, at_10_15_41_31 + starship);
        EXPECT_EQ(sends(), expected) << clock_row(at_10_15_41_31 + normal, "");
        const ScreenModel shown = screen_shown();
        EXPECT_EQ(shown.line(1), clock_row(at_10_15_41_31 + normal, " normal time"));
        EXPECT_EQ(shown.line(2), clock_row(at_10_15_41_31 + starship, " starship time"));
        EXPECT_EQ(shown.line(3), "");
        EXPECT_EQ(std::make_pair(shown.column, shown.row), std::make_pair(1, 3));
    }
}

// Whether a pass's sends hold its rows whole, as the first pass after a
// clear sends them.
bool whole(const Texts& sent, const std::string& first, const std::string& second)
{
    std::string all;
    for (const std::string& bytes : sent)
        all += bytes;
    return all.find("\x1b[H" + first + "\r\n" + second + "\r\n") != std::string::npos;
}

TEST_F(Screen, TheRowsGoWholeWhereTheScreenMayShowSomethingElseAndAtLeastOnceASecond)
{
    // (what happens between two passes, whether the second goes whole)
    const std::vector<std::tuple<const char*, std::function<void()>, bool>> cases = {
        {"nothing", [] {}, false},
        {"a clear", [] { console_clear(); }, true},
        {"a change of the screen's size", [] { backend.size = {100, 30}; notes.resized = true; }, true},
        {"a continue, the terminal taken again", [] { note_continue(); key_waiting(); }, true},
        {"the terminal taken again after a stop that did not happen, no clear",
         [] {
             backend.stop_happens = false;
             note(notes.stop, terminal_stop);
             key_waiting();
         },
         true},
        {"0.8 s", [] { backend.now_ns += 800'000'000; }, false},
        {"0.9 s", [] { backend.now_ns += 900'000'000; }, true},
        {"a send cut short by a note",
         [] {
             note_during_the_next_send();
             console_write("text");
             console_end_line();
         },
         true},
        {"a send to an output that took nothing for a while",
         [] {
             backend.blocked_sends = 1;
             console_write("text");
             console_end_line();
         },
         true},
    };
    for (const auto& [name, between, goes_whole] : cases) {
        SetUp();
        console_clear();
        write_rows("row 1 a", "row 2 a");
        write_rows("row 1 b", "row 2 b");
        between();
        backend.calls.clear();
        write_rows("row 1 c", "row 2 c");
        EXPECT_EQ(whole(sends(), "row 1 c", "row 2 c"), goes_whole) << name;
        // Whole or not, the screen shows the pass.
        const ScreenModel shown = screen_shown();
        EXPECT_EQ(shown.line(1), "row 1 c") << name;
        EXPECT_EQ(shown.line(2), "row 2 c") << name;
        // Once: the pass after it sends only what changed.
        backend.calls.clear();
        write_rows("row 1 d", "row 2 d");
        EXPECT_FALSE(whole(sends(), "row 1 d", "row 2 d")) << name;
    }
}

TEST_F(Screen, OnAScreenTooSmallForTheRowsToStandStillEveryPassGoesWhole)
{
    // Fewer than three rows scroll at each pass's end, and a row that
    // reaches the right edge wraps: there the rows go as they always have.
    // (the screen's size, whether a pass sends only what changed)
    const std::vector<std::tuple<ScreenSize, bool>> cases = {
        {{80, 2}, false}, {{7, 25}, false}, {{8, 25}, true}, {{80, 3}, true},
    };
    for (const auto& [size, changes_only] : cases) {
        SetUp();
        backend.size = size;
        notes.resized = true;
        console_clear();
        write_rows("row 1 a", "row 2 a");
        for (const char* last : {"b", "c"}) {
            backend.calls.clear();
            write_rows(std::string("row 1 ") + last, std::string("row 2 ") + last);
            EXPECT_EQ(whole(sends(), std::string("row 1 ") + last, std::string("row 2 ") + last), !changes_only)
                << size.columns << "x" << size.rows;
        }
    }
}

TEST_F(Screen, EveryPassShowsItsRowsWhateverComesBetween)
{
    // A long run of the clocks' own rows, with now and then a change of
    // size, a continue, a second gone by, a send cut short or blocked, and
    // a line end that the terminal turns into both (ONLCR) or not: after
    // every pass the terminal shows the pass, with the cursor below it.
    console_clear();
    int normal = at_10_15_41_31;
    int starship = at_10_15_41_31;
    ScreenModel shown(backend.size.columns, backend.size.rows);
    for (int pass = 1; pass <= 3000; ++pass) {
        switch (pass % 97) {
        case 11:
            backend.size = {backend.size.columns == 80 ? 60 : 80, 25};
            notes.resized = true;
            break;
        case 23:
            note_continue();
            key_waiting();
            break;
        case 37: backend.now_ns += 950'000'000; break;
        case 41: backend.blocked_sends = 1; break;
        case 53: note_during_the_next_send(); break;
        case 71:
            // Another program's modes, taken with the terminal at a continue.
            backend.line_end = backend.line_end == "\n" ? std::string("\r\n") : std::string("\n");
            note_continue();
            key_waiting();
            break;
        }
        // Paced ahead of the time of day, and pulled back by the re-read.
        normal = pass % 100 == 50 ? normal - 27 : normal + 1;
        if (pass % 100 == 0)
            starship += 6;
        const std::size_t before = backend.sent.size();
        write_clock_rows(normal, starship);
        shown.columns = backend.size.columns;
        shown.line_feed_returns = backend.line_end == "\n";
        shown.take(std::string_view(backend.sent).substr(before));
        ASSERT_EQ(shown.line(1), clock_row(normal, " normal time")) << pass;
        ASSERT_EQ(shown.line(2), clock_row(starship, " starship time")) << pass;
        ASSERT_EQ(std::make_pair(shown.column, shown.row), std::make_pair(1, 3)) << pass;
    }
}

TEST_F(Screen, ARedrawClearsOnceBeforeTheNextRowsAndTheStartsClearTakesItsPlace)
{
    // Noted before the display's clear, it is that clear.
    screen_mark_clear_due();
    console_clear();
    write_rows("row 1 a", "row 2 a");
    screen_mark_clear_due();
    write_rows("row 1 b", "row 2 b");
    write_rows("row 1 c", "row 2 c");
    EXPECT_EQ(sends(), (Texts{clear, "\x1b[Hrow 1 a\r\n", "row 2 a\r\n", std::string(clear) + "\x1b[Hrow 1 b\r\n",
                              "row 2 b\r\n", "\x1b[1;7Hc\x1b[3H\x1b" "7", "\x1b[2;7Hc\x1b" "8"}));
}

TEST_F(Screen, EachChangeOfTheScreensSizeAndNoOtherDrawsTheRowsAnew)
{
    // (the size noted as changed, whether the rows are drawn anew)
    const std::vector<std::tuple<ScreenSize, bool>> cases = {
        {{80, 25}, false}, // the same size again
        {{40, 25}, true},  // the width alone
        {{40, 10}, true},  // the height alone
        {{80, 24}, true},  // both
        {{80, 24}, false},
        {{81, 24}, true},
    };
    backend.size = {80, 25};
    console_clear();
    char last = 'a';
    for (const auto& [size, anew] : cases) {
        backend.calls.clear();
        backend.size = size;
        notes.resized = true;
        write_rows(std::string("row 1 ") + last, std::string("row 2 ") + last);
        EXPECT_EQ(sends().front().rfind(std::string(clear) + "\x1b[Hrow 1 " + last + "\r\n", 0) == 0, anew)
            << size.columns << "x" << size.rows;
        EXPECT_EQ(backend.calls.front(), "size") << "asked again only when noted";
        ++last;
    }
    // Not noted, not asked: no pass pays for it.
    backend.calls.clear();
    write_rows();
    EXPECT_EQ(std::count(backend.calls.begin(), backend.calls.end(), "size"), 0);
}

TEST_F(Screen, AtTheEndWhatTheTerminalStillHoldsIsThrownAwayAndTheLastPassDrawnWhole)
{
    // (whether the terminal can throw it away: no noflsh)
    for (const bool discards : {true, false}) {
        SetUp();
        backend.output_discards = discards;
        console_clear();
        write_rows("row 1 a", "row 2 a");
        write_rows("row 1 b", "row 2 b");
        backend.calls.clear();
        console_finish(0);
        const Texts drawn_anew{"discard output", std::string("send:") + clear + "\x1b[Hrow 1 b\r\nrow 2 b\r\n",
                               "give back"};
        const Texts left{"discard output", "give back"};
        EXPECT_EQ(backend.calls, discards ? drawn_anew : left) << discards;
    }
}

class Keys : public testing::Test {
protected:
    void SetUp() override { reset_backend(); }

    // The keys of the bursts, "0+" for the first part of a two-part key
    // followed by its second part, until the end of input.
    std::vector<std::string> keys()
    {
        std::vector<std::string> found;
        char key = 0;
        while (key_from_bytes(key, backend.utf8) == KeyEnd::key) {
            if (key != 0) {
                found.emplace_back(1, key);
                continue;
            }
            char second = 0;
            EXPECT_TRUE(keys_waiting());
            EXPECT_TRUE(keys_take_second_part(second));
            found.push_back(std::string("0+") + second);
        }
        EXPECT_TRUE(keys_waiting()) << "the end of input stands in for a key";
        return found;
    }
};

TEST_F(Keys, SplitsBurstsIntoKeysAndTwoPartKeys)
{
    // (Alt-Down as rxvt sends it, Esc and the cursor key's sequence, is one
    // key; Alt-Esc at the end of its burst too.)
    backend.bursts = {"ab", "\x1b[A", "\x1b", "\x1bx", "\x1b\x1b[B", "\x1b\x1b", "c"};
    EXPECT_EQ(keys(), (std::vector<std::string>{"a", "b", "0+A", "\x1b", "0+x", "0+B", "0+\x1b", "c"}));
}

TEST_F(Keys, TheStartKeyTakesOnlyItsOwnBytesAndLeavesTheNextKeyUnread)
{
    // (bursts, whether the keyboard sends UTF-8, the bytes the key takes,
    // what stays unread for whatever reads the keys next)
    const std::vector<std::tuple<std::deque<std::string>, bool, std::size_t, std::string>> cases = {
        {{"ab"}, true, 1, "b"},
        {{"hello world"}, true, 1, "ello world"},
        {{"a\x1b[A"}, true, 1, "\x1b[A"},         // a, then the Up key
        {{"\x1b[Aq"}, true, 3, "q"},               // the Up key, then q
        {{"a\xc3\xa9"}, true, 1, "\xc3\xa9"},     // a, then e-acute
        {{"\xc3\xa9" "b"}, true, 2, "b"},          // e-acute in UTF-8
        {{"\xe9x"}, false, 1, "x"},                // e-acute in Latin-1, then x
        {{"\xc3\xa9" "b"}, false, 1, "\xa9" "b"},   // not UTF-8: each byte a key
        // A character of several code points: its first is the key, the
        // rest waits as a key typed ahead.
        {{"e\xcc\x81"}, true, 1, "\xcc\x81"},
        {{"\xe2\x9d\xa4\xef\xb8\x8f"}, true, 3, "\xef\xb8\x8f"},
        {{"\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa"}, true, 4, "\xf0\x9f\x87\xaa"},
        {{"e", "\xcc\x81"}, true, 1, "\xcc\x81"},
        // Alt with a key as rxvt, urxvt and PuTTY send it: Esc and the key's
        // own bytes, one key however long.
        {{"\x1b\x1b"}, true, 2, ""},                   // Alt-Esc
        {{"\x1b\x1b", "x"}, true, 2, "x"},             // Alt-Esc, then x in a burst of its own
        {{"\x1b\x1b[A"}, true, 4, ""},                 // Alt-Up
        {{"\x1b\x1bOA"}, true, 4, ""},                 // Alt-Up, application mode
        {{"\x1b\x1b[1;5A"}, true, 7, ""},              // Alt-Ctrl-Up
        {{"\x1b\x1bOa"}, true, 4, ""},                 // Alt-Ctrl-Up, rxvt
        {{"\x1b\x1b[11~"}, true, 6, ""},               // Alt-F1
        {{"\x1b\x1b[A\x1b[B"}, true, 4, "\x1b[B"},    // Alt-Up, then Down
        {{"\x1b\x1b[Aq"}, true, 4, "q"},               // Alt-Up, then q
        {{"\x1b\x1b", "[A"}, true, 2, "[A"},           // Alt-Esc, then [A a burst later
        // The price: in one burst, the byte after the second Esc is the
        // key's, and Alt is taken once.
        {{"\x1b\x1bx"}, true, 3, ""},
        {{"\x1b\x1b\x1b"}, true, 3, ""},
        {{"\x1b\x1b\x1b[A"}, true, 3, "[A"},
        {{"\x1b\x1b\xc3\xa9" "b"}, true, 4, "b"},
        {{"\x1b\x1b\xc3\xa9" "b"}, false, 3, "\xa9" "b"},
    };
    for (const auto& [bursts, utf8, length, left] : cases) {
        reset_backend();
        backend.bursts = bursts;
        backend.utf8 = utf8;
        std::size_t total = 0;
        for (const std::string& burst : bursts)
            total += burst.size();
        const std::string shown = testing::PrintToString(bursts) + " utf8 " + (utf8 ? "yes" : "no");
        char key = 'x';
        ASSERT_EQ(key_from_bytes(key, utf8), KeyEnd::key) << shown;
        std::string unread;
        for (const std::string& burst : backend.bursts)
            unread += burst;
        EXPECT_EQ(key, bursts.front()[0] == '\x1b' ? 0 : bursts.front()[0]) << shown;
        EXPECT_EQ(total - unread.size(), length) << shown;
        EXPECT_EQ(unread, left) << shown;
        char second = 0;
        EXPECT_EQ(keys_take_second_part(second), key == 0) << shown;
        EXPECT_FALSE(keys_waiting()) << "read ahead: " << shown;
    }
}

TEST_F(Keys, AnEscapeSequenceCutByTheEndOfItsBurstIsOneKeyAndWhatFollowsOthers)
{
    backend.bursts = {"\x1b[", "1~"};
    EXPECT_EQ(keys(), (std::vector<std::string>{"0+[", "1", "~"}));
}

TEST_F(Keys, ABrokenSequenceIsOneKeyWhosePartTheBreakDiscards)
{
    // Broken within its burst by a byte that no sequence has: every byte
    // read is the key's, the last its second part.
    backend.bursts = {"\x1b[1\x01r"};
    char key = 'x';
    ASSERT_EQ(key_from_bytes(key, true), KeyEnd::key);
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(keys_waiting());
    keys_discard();
    EXPECT_FALSE(keys_waiting());
    ASSERT_EQ(key_from_bytes(key, true), KeyEnd::key);
    EXPECT_EQ(key, 'r');
}

// Every burst of up to four bytes of those that matter, each byte read
// through the splitter as from a terminal, from a keyboard that sends UTF-8
// and from one that does not: the start key's read takes from the terminal
// only bytes that the key it returns holds, and leaves the rest unread.
// And a real key, whatever follows it in its burst, is taken whole and
// alone, but where the splitter's rule (console/key_scan.h) says the bytes
// may still grow into a longer key: a lone Esc followed by anything is Alt
// with it, Esc Esc Alt with the key that the second Esc begins, and Esc [
// and Esc O (Alt-[ and Alt-O) followed by anything are read as sequences.
TEST_F(Keys, TheStartKeysReadTakesOnlyTheBytesOfTheKeyItReturnsFromEveryBurst)
{
    const std::string alphabet = "\x1b[O15;~Ax\xc3\xe2\xf0\xa9\x82\xe9";
    // Real keys: (bytes, from a UTF-8 keyboard only, from a Latin-1 one only)
    struct RealKey {
        std::string bytes;
        bool utf8_only;
        bool latin1_only;
    };
    const std::vector<RealKey> real_keys = {
        {"A", false, false},           {"x", false, false},         {"1", false, false},
        {";", false, false},           {"~", false, false},         {"[", false, false},
        {"O", false, false},           {"\x1b" "A", false, false},
        {"\x1bx", false, false},        {"\x1b" "1", false, false},   {"\x1b~", false, false},
        {"\x1b[A", false, false},       {"\x1b[1~", false, false},    {"\x1b[5~", false, false},
        {"\x1b[;A", false, false},      {"\x1bOA", false, false},     {"\x1bOx", false, false},
        {"\x1b[[A", false, false},      {"\xc3\xa9", true, false},    {"\xe2\x82\x82", true, false},
        {"\x1b\xc3\xa9", true, false}, {"\xe9", false, true},       {"\xc3", false, true},
        {"\xa9", false, true},          {"\x1b\xe9", false, true},
        // Alt with a key that begins with Esc, and bursts that look so.
        {"\x1b\x1b[A", false, false},   {"\x1b\x1bOA", false, false},  {"\x1b\x1b[1~", false, false},
        {"\x1b\x1b[;A", false, false},  {"\x1b\x1b[[A", false, false}, {"\x1b\x1b" "A", false, false},
        {"\x1b\x1bx", false, false},    {"\x1b\x1b\x1b", false, false}, {"\x1b\x1b\xc3\xa9", true, false},
        {"\x1b\x1b\xe9", false, true},
    };
    // Reads the start key of burst; how many bytes it took.
    const auto read_start_key = [](const std::string& burst, bool utf8) -> std::size_t {
        reset_backend();
        backend.bursts = {burst};
        char key = 'x';
        EXPECT_EQ(key_from_bytes(key, utf8), KeyEnd::key) << testing::PrintToString(burst);
        char second = 0;
        keys_take_second_part(second);
        const std::string unread = backend.bursts.empty() ? "" : backend.bursts.front();
        // Nothing taken from the terminal stays read and unreturned.
        EXPECT_FALSE(keys_waiting()) << testing::PrintToString(burst) << " utf8 " << utf8;
        EXPECT_EQ(burst.substr(burst.size() - unread.size()), unread) << testing::PrintToString(burst);
        EXPECT_GE(burst.size() - unread.size(), 1u) << testing::PrintToString(burst);
        return burst.size() - unread.size();
    };
    std::vector<std::string> bursts{""};
    std::size_t walked = 0;
    for (std::size_t length = 1; length <= 4; ++length) {
        std::vector<std::string> longer;
        for (const std::string& burst : bursts)
            for (const char byte : alphabet)
                longer.push_back(burst + byte);
        bursts = longer;
        for (const std::string& burst : bursts)
            for (const bool utf8 : {true, false}) {
                read_start_key(burst, utf8);
                ++walked;
                if (HasFailure())
                    return;
            }
    }
    EXPECT_EQ(walked, 2u * (15 + 15 * 15 + 15 * 15 * 15 + 15 * 15 * 15 * 15));
    for (const RealKey& real : real_keys)
        for (const bool utf8 : {true, false}) {
            if ((real.utf8_only && !utf8) || (real.latin1_only && utf8))
                continue;
            std::vector<std::string> rests{""};
            for (std::size_t more = 0; more <= 2 || real.bytes.size() + more < 6; ++more) {
                for (const std::string& rest : rests)
                    EXPECT_EQ(read_start_key(real.bytes + rest, utf8), real.bytes.size())
                        << testing::PrintToString(real.bytes + rest) << " utf8 " << utf8;
                std::vector<std::string> longer;
                for (const std::string& rest : rests)
                    for (const char byte : alphabet)
                        longer.push_back(rest + byte);
                rests = longer;
            }
        }
}

// The keys as the clock reads and tests them, from a platform whose keys
// come as bytes (a terminal's) and from one that reads them whole (the
// Windows console's records): the same keys, the same answers.
class BothKeyModels : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        reset_backend();
        backend.keys_whole = GetParam();
        console_start(); // the terminal taken, as it says keys come
        backend.calls.clear();
    }

    // The keys typed, each as its platform gives it: "a", "\x1b[A" for Up.
    void type(const std::vector<std::string>& keys)
    {
        for (const std::string& key : keys) {
            if (!GetParam())
                backend.bursts.push_back(key);
            else if (key[0] == '\x1b')
                backend.whole_keys.push_back({0, true, key.back()});
            else
                backend.whole_keys.push_back({key[0], false, 0});
        }
    }
};

TEST_P(BothKeyModels, ACharacterStartsTheDisplayAndNothingIsLeftWaiting)
{
    type({"a"});
    EXPECT_EQ(key_read(), 'a');
    EXPECT_FALSE(key_waiting());
}

TEST_P(BothKeyModels, ATwoPartStartKeyLeavesItsSecondPartWaiting)
{
    type({"\x1b[A"});
    EXPECT_EQ(key_read(), 0);
    EXPECT_TRUE(key_waiting()) << "the second part ends the display after the first pass";
    EXPECT_EQ(key_read(), 'A');
    EXPECT_FALSE(key_waiting());
}

TEST_P(BothKeyModels, AKeyTypedAheadOfTheStartKeyIsWaitingAndNotTaken)
{
    type({"a", "b"});
    EXPECT_EQ(key_read(), 'a');
    EXPECT_TRUE(key_waiting());
    EXPECT_TRUE(key_waiting()) << "the test takes nothing";
    EXPECT_EQ(key_read(), 'b');
}

TEST_P(BothKeyModels, TheEndOfInputStandsInForTheStartKeyAndForTheKeyThatEndsTheDisplay)
{
    EXPECT_EQ(key_read(), '\x04');
    EXPECT_TRUE(key_waiting());
}

TEST_P(BothKeyModels, ABreakDuringTheWaitForTheStartKeyEndsWith255)
{
    backend.meanwhile = [](const std::string& where) {
        if (where == "key read" && !notes.break_key)
            note(notes.break_key);
    };
    type({"a"});
    int status = -1;
    try {
        key_read();
    } catch (const BackendExit& exit) {
        status = exit.status;
    }
    EXPECT_EQ(status, 255);
    EXPECT_EQ(sends(), (Texts{"^C\r\n"}));
}

INSTANTIATE_TEST_SUITE_P(Models, BothKeyModels, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "whole" : "bytes"; });

// ---- where the notes are acted on ---------------------------------------------

class Acting : public testing::Test {
protected:
    void SetUp() override
    {
        reset_backend();
        console_clear();
        backend.calls.clear();
    }

    // The status the program ends with while doing what, or -1 where it
    // goes on.
    static int status_of(const std::function<void()>& what)
    {
        try {
            what();
        } catch (const BackendExit& exit) {
            return exit.status;
        }
        return -1;
    }
};

// Each of the console's operations, as the clock display makes them, and
// whether it acts on the break key and on the signals.
struct Operation {
    const char* name;
    std::function<void()> run;
    bool acts_on_break;
    bool acts_on_signals;
};

const std::vector<Operation> operations = {
    {"line end", [] { console_write("row"); console_end_line(); }, true, true},
    {"key read", [] { key_read(); }, true, true},
    {"the end", [] { console_finish(0); }, true, true},
    {"key test", [] { key_waiting(); }, false, true},
    {"wait", [] { wait_ms(7); }, false, true},
    {"goto", [] { console_goto(1, 1); }, false, false},
    // (A clear acts on them as its write does, as a wait.)
    {"clear", [] { console_clear(); }, false, true},
};

TEST_F(Acting, TheBreakKeyAtALineEndAKeyReadAndTheEndAndNowhereElse)
{
    for (const Operation& operation : operations) {
        SetUp();
        backend.bursts = {"k"};
        note(notes.break_key);
        const int status = status_of(operation.run);
        if (!operation.acts_on_break) {
            EXPECT_EQ(status, -1) << operation.name;
            EXPECT_EQ(std::count(backend.calls.begin(), backend.calls.end(), "send:^C\r\n"), 0) << operation.name;
            // Acted on at the next line end all the same.
            EXPECT_EQ(status_of(operations[0].run), 255) << operation.name;
            continue;
        }
        EXPECT_EQ(status, 255) << operation.name;
        // The keys typed are thrown away, "^C" goes, and everything is
        // given back.
        ASSERT_GE(backend.calls.size(), 3u) << operation.name;
        EXPECT_EQ(backend.calls.back(), "give back") << operation.name;
        const std::string& last_send = backend.calls[backend.calls.size() - 2];
        EXPECT_EQ(last_send.rfind("send:", 0), 0u) << operation.name;
        EXPECT_EQ(last_send.substr(last_send.size() - 4), "^C\r\n") << operation.name;
        EXPECT_EQ(std::count(backend.calls.begin(), backend.calls.end(), "discard typed keys"), 1) << operation.name;
    }
}

TEST_F(Acting, TheBreakKeyAfterTheRowIsShownAndWithNothingMoreCollected)
{
    console_write("row 1");
    bool pressed = false;
    backend.meanwhile = [&pressed](const std::string& where) {
        if (where == "send" && !pressed)
            note(notes.break_key);
        pressed = true;
    };
    EXPECT_EQ(status_of([] { console_end_line(); }), 255);
    // What the terminal held is thrown away, and "^C" goes by a move of its
    // own to the cursor, under the row.
    EXPECT_EQ(sends(), (Texts{"row 1\r\n", "\x1b[2H^C\r\n"}));
}

TEST_F(Acting, ABreakKeyPressedDuringAKeyReadEndsItsWait)
{
    bool pressed = false;
    backend.meanwhile = [&pressed](const std::string& where) {
        if (where == "key read" && !pressed)
            note(notes.break_key);
        pressed = true;
    };
    backend.bursts = {"k"};
    EXPECT_EQ(status_of([] { key_read(); }), 255);
}

TEST_F(Acting, ABreakKeyPressedDuringAWaitLetsItFinishAndWaitsForTheLineEnd)
{
    int waits = 0;
    backend.meanwhile = [&waits](const std::string& where) {
        if (where == "wait" && waits++ == 0)
            note(notes.break_key);
    };
    EXPECT_EQ(status_of([] { wait_ms(7); }), -1);
    EXPECT_EQ(std::count(backend.calls.begin(), backend.calls.end(), "wait"), 1) << "waited again for the rest";
    EXPECT_EQ(status_of([] { console_end_line(); }), 255);
}

TEST_F(Acting, InTheBackgroundTheBreakKeyOnlyEnds)
{
    backend.in_background = true;
    note(notes.break_key);
    EXPECT_EQ(status_of([] { console_end_line(); }), 255);
    EXPECT_EQ(backend.calls.back(), "give back");
    EXPECT_EQ(std::count(backend.calls.begin(), backend.calls.end(), "discard typed keys"), 0);
    EXPECT_EQ(std::count(backend.calls.begin(), backend.calls.end(), "send:^C\r\n"), 0);
}

TEST_F(Acting, ASignalThatEndsTheProgramAtEveryPointButAGoto)
{
    for (const Operation& operation : operations) {
        SetUp();
        backend.bursts = {"k"};
        note(notes.ending, terminate);
        EXPECT_EQ(status_of(operation.run), operation.acts_on_signals ? 128 + terminate : -1) << operation.name;
        if (operation.acts_on_signals) {
            EXPECT_EQ(backend.calls.back(), "give back") << operation.name;
        }
    }
}

TEST_F(Acting, AStopGivesTheModesBackAndTheContinueDrawsTheDisplayAnew)
{
    note(notes.stop, terminal_stop);
    EXPECT_EQ(status_of([] { key_waiting(); }), -1);
    EXPECT_EQ(backend.calls, (Texts{"give back modes", "stop " + std::to_string(terminal_stop), "take terminal"}));
    backend.calls.clear();
    write_rows();
    EXPECT_EQ(sends().front(), std::string(clear) + "\x1b[Hrow 1\r\n");
    EXPECT_EQ(backend.calls.front(), "size") << "its size is asked again";
}

TEST_F(Acting, AnyContinueDrawsTheDisplayAnewOnceBeforeTheNextRows)
{
    // Stopped by SIGSTOP, which it cannot see, the program may find the
    // modes as it left them (mksh and fish give a job its own modes back at
    // fg) with the shell's notice on the screen all the same: every continue
    // costs a clear, and a storm of them one before the next rows.
    for (int continues : {1, 3}) {
        SetUp();
        for (int i = 0; i < continues; ++i) {
            note_continue();
            key_waiting();
        }
        write_rows("row 1 a", "row 2 a");
        write_rows("row 1 b", "row 2 b");
        EXPECT_EQ(sends(), (Texts{std::string(clear) + "\x1b[Hrow 1 a\r\n", "row 2 a\r\n", "\x1b[1;7Hb\x1b[3H\x1b" "7",
                                  "\x1b[2;7Hb\x1b" "8"}))
            << continues;
        EXPECT_EQ(std::count(backend.calls.begin(), backend.calls.end(), "take terminal"), continues) << continues;
    }
}

TEST_F(Acting, AStopThatCannotHappenTakesTheModesAgainAndLeavesTheDisplayAsItIs)
{
    backend.stop_happens = false;
    note(notes.stop, terminal_stop);
    key_waiting();
    write_rows();
    EXPECT_EQ(sends().front(), "\x1b[Hrow 1\r\n");
    EXPECT_EQ(std::count(backend.calls.begin(), backend.calls.end(), "take terminal"), 1);
}

TEST_F(Acting, AStopNotedBeforeAContinueIsDroppedWithIt)
{
    // SIGTSTP and SIGCONT in pairs from outside: the kernel drops a stop
    // still pending when SIGCONT comes, and so does the note of it.
    for (int pairs = 0; pairs < 5; ++pairs) {
        note(notes.stop, terminal_stop);
        note_continue();
    }
    key_waiting();
    EXPECT_EQ(std::count(backend.calls.begin(), backend.calls.end(), "stop " + std::to_string(terminal_stop)), 0);
    // A stop noted after the continue is a stop.
    backend.calls.clear();
    note_continue();
    note(notes.stop, terminal_stop);
    key_waiting();
    EXPECT_EQ(backend.calls, (Texts{"give back modes", "stop " + std::to_string(terminal_stop), "take terminal"}));
}

TEST_F(Acting, AContinueThatComesAsTheStopIsMadeDropsIt)
{
    // The stop's note taken, a continue comes while the modes go back and
    // the stop is made: the program is running, and stays so.
    backend.meanwhile = [](const std::string& where) {
        if (where == "stop")
            note_continue();
    };
    note(notes.stop, terminal_stop);
    key_waiting();
    EXPECT_EQ(backend.calls, (Texts{"give back modes", "stop " + std::to_string(terminal_stop), "stop dropped",
                                    "take terminal"}));
}

TEST_F(Acting, StartedInTheBackgroundItStopsUntilFgBeforeTakingTheTerminal)
{
    reset_backend();
    backend.in_background = true;
    console_start();
    EXPECT_EQ(backend.calls, (Texts{"start", "stop in background", "take terminal"}));
    // The continue that fg sent is taken with it: nothing more to act on.
    backend.calls.clear();
    key_waiting();
    EXPECT_TRUE(backend.calls.empty());
}

TEST_F(Acting, InTheBackgroundWithoutItsStopItWaitsUntilFgTouchingNothing)
{
    // SIGTTOU ignored: the stop of a job in the background cannot happen,
    // so it looks again and again, and writes nothing and takes nothing
    // until fg gives it the terminal. At the start, and after a continue.
    for (const bool at_the_start : {true, false}) {
        SetUp();
        backend.in_background = true;
        backend.background_stop_happens = false;
        int looks = 0;
        backend.meanwhile = [&looks](const std::string& where) {
            if (where == "wait for note" && ++looks == 3)
                backend.in_background = false; // fg
        };
        if (at_the_start) {
            console_start();
        } else {
            note_continue();
            console_write("row");
            console_end_line();
        }
        const Texts looking{"stop in background", "wait for note"};
        Texts expected = at_the_start ? Texts{"start"} : Texts{};
        for (int i = 0; i < 3; ++i)
            expected.insert(expected.end(), looking.begin(), looking.end());
        expected.emplace_back("take terminal");
        // The row noted with the continue goes only after fg.
        if (!at_the_start)
            expected.emplace_back("send:row\r\n");
        EXPECT_EQ(backend.calls, expected) << at_the_start;
    }
}

TEST_F(Acting, ABreakNotedWhileStoppedInTheBackgroundEndsItWithoutAWordAtBg)
{
    backend.in_background = true;
    backend.fg_continues = false;
    backend.meanwhile = [](const std::string& where) {
        if (where == "stop in background")
            note(notes.break_key);
    };
    note_continue();
    EXPECT_EQ(status_of([] { wait_ms(7); }), 255);
    EXPECT_EQ(backend.calls, (Texts{"stop in background", "give back"}));
}

TEST_F(Acting, AFailedWriteIsReportedWithStatus1)
{
    backend.send_error = 28;
    console_write("row");
    EXPECT_EQ(status_of([] { console_end_line(); }), 1);
    EXPECT_EQ(backend.calls, (Texts{"give back", "report:starship-clock: cannot write to the terminal: 28"}));
}

TEST_F(Acting, ANoteOfTheSameCauseOutranksAFailedWrite)
{
    // (what the wait for a note of the same cause brings, the status)
    const std::vector<std::tuple<const char*, std::function<void()>, int>> cases = {
        {"the pipeline's break key", [] { note(notes.break_key); }, 255},
        {"the hang-up's SIGHUP", [] { note(notes.ending, hangup); }, 128 + hangup},
        {"nothing", [] {}, 1},
    };
    for (const auto& [name, brings, status] : cases) {
        SetUp();
        backend.send_error = 5;
        backend.write_failure_may_be_noted = true;
        // (A copy: clang 14 captures no structured binding.)
        const std::function<void()> bring = brings;
        backend.meanwhile = [bring](const std::string& where) {
            if (where == "wait for note")
                bring();
        };
        console_write("row");
        EXPECT_EQ(status_of([] { console_end_line(); }), status) << name;
        EXPECT_EQ(std::count(backend.calls.begin(), backend.calls.end(), "wait for note"), 1) << name;
    }
}

TEST_F(Acting, TheBreakThrowsAwayWhatASlowOutputHoldsAndWaitsForItsCaretCOnlyAWhile)
{
    // Pressed while a row waits for an output that takes nothing. (whether
    // what the output holds can be thrown away (no noflsh), what comes of
    // the "^C", which stands at the cursor the row left)
    for (const bool discards : {true, false}) {
        SetUp();
        backend.output_takes_nothing = true;
        backend.output_discards = discards;
        note_during_the_next_send([] { note(notes.break_key); });
        console_write("row");
        EXPECT_EQ(status_of([] { console_end_line(); }), 255) << discards;
        const std::string drawn_again = std::string("send:") + clear + "\x1b[Hrow\r\n^C\r\n";
        EXPECT_EQ(std::vector<std::string>(backend.calls.end() - 3, backend.calls.end()),
                  (Texts{"discard output", discards ? drawn_again : "stalled until the deadline", "give back"}))
            << discards;
    }
}

TEST_F(Acting, TheBreakKeysCaretCGoesByAMoveOrUnderTheRowsDrawnWholeWhereWhatShowsMayBeCut)
{
    // The system's own break may throw away what the terminal holds, cut
    // anywhere: "^C" goes by a move of its own. Where the terminal took
    // nothing of the last send, what it holds is thrown away where it
    // allows it (not under noflsh), and the rows, which may stand cut, go
    // whole again under the "^C". (whether the terminal can throw away what
    // it holds, whether it took nothing of the last send, the "^C"'s send)
    const std::string drawn_again = std::string(clear) + "\x1b[Hrow 1 b\r\nrow 2 b\r\n^C\r\n";
    const std::vector<std::tuple<bool, bool, std::string>> cases = {
        {true, false, "\x1b[3H^C\r\n"},
        {false, false, "\x1b[3H^C\r\n"},
        {false, true, drawn_again},
        {true, true, drawn_again},
    };
    for (const auto& [discards, took_nothing, caret_c] : cases) {
        SetUp();
        backend.output_discards = discards;
        write_rows("row 1 a", "row 2 a");
        if (took_nothing)
            backend.blocked_sends = 2;
        write_rows("row 1 b", "row 2 b");
        note(notes.break_key);
        backend.bursts = {"k"};
        EXPECT_EQ(status_of([] { key_read(); }), 255);
        EXPECT_EQ(sends().back(), caret_c) << discards << took_nothing;
        // Asked to throw it away only where the terminal took nothing.
        EXPECT_EQ(std::count(backend.calls.begin(), backend.calls.end(), "discard output"), took_nothing ? 1 : 0)
            << discards << took_nothing;
    }
}

TEST_F(Acting, TheBreakKeysCaretCBetweenTheRowsStandsWhereTheCursorIs)
{
    // Noted while row 1 goes, acted on after it, with the terminal's cursor
    // already below the rows: the "^C" goes where the clock display's
    // cursor stands, at the start of row 2.
    write_rows("row 1 a", "row 2 a");
    console_goto(1, 1);
    console_write("row 1 b");
    note_during_the_next_send([] { note(notes.break_key); });
    EXPECT_EQ(status_of([] { console_end_line(); }), 255);
    EXPECT_EQ(sends(), (Texts{"\x1b[Hrow 1 a\r\n", "row 2 a\r\n", "\x1b[1;7Hb\x1b[3H\x1b" "7", "\x1b[2H^C\r\n"}));
    const ScreenModel shown = screen_shown();
    EXPECT_EQ(shown.line(1), "row 1 b");
    EXPECT_EQ(shown.line(2), "^Cw 2 a");
    EXPECT_EQ(std::make_pair(shown.column, shown.row), std::make_pair(1, 3));
}

TEST_F(Acting, ASecondBreakWhileTheCaretCWaitsEndsAtOnce)
{
    backend.output_takes_nothing = true;
    backend.output_discards = false;
    int sends = 0;
    backend.meanwhile = [&sends](const std::string& where) {
        if (where == "send" && sends++ == 0)
            note(notes.break_key);
    };
    note(notes.break_key);
    EXPECT_EQ(status_of([] { console_finish(0); }), 255);
    EXPECT_EQ(sends, 1) << "the second break is noted at the first try, and nothing more is sent";
    EXPECT_EQ(backend.calls.back(), "give back");
}

TEST_F(Acting, AKeyTypedWhileTheOutputTakesNothingEndsTheDisplayAndTheLastPassIsDrawnAnew)
{
    // The display has begun; the terminal stops taking rows, and a key is
    // typed: the rows stall, the key test finds the key, and at the end
    // what the terminal holds is thrown away and the last pass drawn whole
    // on a cleared screen, where the terminal allows it; else it stays.
    for (const bool discards : {true, false}) {
        SetUp();
        backend.output_takes_nothing = true;
        backend.output_discards = discards;
        backend.bursts = {"q"};
        write_rows();
        EXPECT_EQ(status_of([] { console_finish(0); }), -1);
        const Texts drawn_anew{"discard output", std::string("send:") + clear + "\x1b[Hrow 1\r\nrow 2\r\n", "give back"};
        const Texts left{"discard output", "give back"};
        // (Each row's send, and the rest's at the end.)
        const Texts stalls(3, "stalled with a key");
        EXPECT_EQ(backend.calls, stalls + (discards ? drawn_anew : left)) << discards;
        EXPECT_EQ(backend.bursts, std::deque<std::string>{"q"}) << "the key stays for the shell";
    }
}

TEST_F(Acting, ABreakKeysCaretCThatCannotBeWrittenEndsWith255AndNoReport)
{
    note(notes.break_key);
    backend.send_error = 32;
    EXPECT_EQ(status_of([] { console_end_line(); }), 255);
    EXPECT_EQ(backend.calls.back(), "give back");
}

} // namespace
