#include <deque>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/keys.h"
#include "console/screen.h"
#include "fake_backend.h"

namespace {

using Sent = std::vector<std::string>;

class Screen : public testing::Test {
protected:
    void SetUp() override { reset_backend(); }
};

TEST_F(Screen, ARowGoesInOneSendAtItsLineEndAndTheLineIsShownAfterIt)
{
    console_goto(1, 1);
    console_write("It is now ");
    console_write("10:15:41.31");
    EXPECT_TRUE(backend.sent.empty());
    console_end_line();
    // From a string: g++ 12 warns falsely (-Wrestrict) on a literal here.
    backend.line_end = std::string("\n");
    console_write("next");
    console_end_line();
    EXPECT_EQ(backend.sent, (Sent{"\x1b[HIt is now 10:15:41.31\r\n", "shown", "next\n", "shown"}));
}

TEST_F(Screen, ClearBlanksAndGoesHomeAtOnce)
{
    console_clear();
    EXPECT_EQ(backend.sent, (Sent{"\x1b[H\x1b[2J"}));
}

TEST_F(Screen, GotoWithinTheScreenAndOffIt)
{
    backend.columns = 40;
    backend.rows = 10;
    // (column, row, what lands in the row)
    const std::vector<std::tuple<int, int, std::string>> cases = {
        {1, 1, "\x1b[H"}, {3, 2, "\x1b[2;3H"}, {40, 10, "\x1b[10;40H"}, {41, 1, ""},
        {1, 11, ""},      {0, 1, ""},          {1, 0, ""},              {-5, -5, ""},
    };
    for (const auto& [column, row, sequence] : cases) {
        backend.sent.clear();
        console_goto(column, row);
        console_write("x");
        console_end_line();
        EXPECT_EQ(backend.sent[0], sequence + "x\r\n") << column << "," << row;
    }
}

TEST_F(Screen, TheBreakLineReplacesWhatWasCollected)
{
    console_write("half a row");
    screen_write_line_now("^C");
    screen_send();
    EXPECT_EQ(backend.sent, (Sent{"^C\r\n"}));
}

TEST_F(Screen, ARedrawClearsOnceBeforeTheNextRowsAndTheStartsClearTakesItsPlace)
{
    // Noted before the display's clear, it is that clear.
    screen_redraw_all();
    console_clear();
    console_goto(1, 1);
    console_write("row");
    console_end_line();
    screen_redraw_all();
    console_goto(1, 1);
    console_write("row");
    console_end_line();
    console_goto(1, 1);
    console_write("row");
    console_end_line();
    EXPECT_EQ(backend.sent, (Sent{"\x1b[H\x1b[2J", "\x1b[Hrow\r\n", "shown", "\x1b[H\x1b[2J\x1b[Hrow\r\n",
                                  "shown", "\x1b[Hrow\r\n", "shown"}));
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
        while (key_from_bytes(key, backend.utf8)) {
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
    backend.bursts = {"ab", "\x1b[A", "\x1b", "\x1bx", "\x1b\x1b[B"};
    EXPECT_EQ(keys(), (std::vector<std::string>{"a", "b", "0+A", "\x1b", "0+x", "0+B"}));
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
    };
    for (const auto& [bursts, utf8, length, left] : cases) {
        reset_backend();
        backend.bursts = bursts;
        backend.utf8 = utf8;
        std::size_t total = 0;
        for (const std::string& burst : bursts)
            total += burst.size();
        char key = 'x';
        ASSERT_TRUE(key_from_bytes(key, utf8));
        std::string unread;
        for (const std::string& burst : backend.bursts)
            unread += burst;
        EXPECT_EQ(key, bursts.front()[0] == '\x1b' ? 0 : bursts.front()[0]) << bursts.front();
        EXPECT_EQ(total - unread.size(), length) << bursts.front();
        EXPECT_EQ(unread, left) << bursts.front();
        char second = 0;
        EXPECT_EQ(keys_take_second_part(second), key == 0) << bursts.front();
        EXPECT_FALSE(keys_waiting()) << "read ahead: " << bursts.front();
    }
}

TEST_F(Keys, AnEscapeSequenceCutByTheEndOfItsBurstIsSeveralKeys)
{
    backend.bursts = {"\x1b[", "1~"};
    EXPECT_EQ(keys(), (std::vector<std::string>{"\x1b", "[", "1", "~"}));
}

TEST_F(Keys, BytesReadAheadWaitUntilTakenAndTheBreakDiscardsThem)
{
    // A sequence broken within its burst: Esc is the key, and the bytes
    // read after it wait.
    backend.bursts = {"\x1b[1\x01"};
    char key = 'x';
    ASSERT_TRUE(key_from_bytes(key, true));
    EXPECT_EQ(key, '\x1b');
    EXPECT_TRUE(keys_waiting());
    keys_discard();
    EXPECT_FALSE(keys_waiting());
    EXPECT_FALSE(keys_take_second_part(key));
    backend.bursts = {"r"};
    ASSERT_TRUE(key_from_bytes(key, true));
    EXPECT_EQ(key, 'r');
}

} // namespace
