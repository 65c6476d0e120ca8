/*
 * Rows, clears and cursor moves gather in one string until screen_send passes it to the backend
 * and drops what went out. A second string keeps the text since the last move home, for
 * screen_end_stalled to draw again. A changed size sets a flag that the next screen_goto turns
 * into a clear.
 */
#include "console/screen.h"

#include <cstdio>
#include <string>

namespace {

std::string collected;
// The display's last pass, from the cursor's move home: drawn anew at an end
// that throws away what the terminal held.
std::string pass;
// A send with nothing collected leaves this as it was.
bool stalled;
std::string_view line_end = "\r\n";
bool display_begun;
bool redraw_due;
bool size_known;
ScreenSize size{80, 25};

constexpr std::string_view clear_sequence = "\x1b[H\x1b[2J";

} // namespace

void screen_take_facts(const TerminalFacts& facts)
{
    line_end = facts.line_end;
}

void screen_write(std::string_view text)
{
    collected.append(text);
    pass.append(text);
}

void screen_end_line()
{
    collected += line_end;
    pass += line_end;
}

void screen_clear()
{
    display_begun = true;
    redraw_due = false;
    collected += clear_sequence;
}

void screen_goto(int column, int row)
{
    if (redraw_due) {
        redraw_due = false;
        collected += clear_sequence;
    }
    // A clear that was due is collected even when the position is off the screen.
    if (column < 1 || row < 1 || column > size.columns || row > size.rows)
        return;
    if (column == 1 && row == 1) {
        collected += "\x1b[H";
        pass = "\x1b[H";
        return;
    }
    char sequence[32];
    const int length = std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row, column);
    collected.append(sequence, static_cast<std::size_t>(length));
}

Sent screen_send(const Deadline* deadline)
{
    if (collected.empty())
        return {0, Sent::all, 0};
    const Sent sent = backend_send(collected, display_begun && deadline == nullptr, deadline);
    // With 30 of 100 bytes taken, the last 70 stay first in line.
    collected.erase(0, sent.count);
    stalled = sent.how == Sent::stalled;
    return sent;
}

void screen_end_stalled()
{
    if (!stalled || !backend_discard_output())
        return;
    // The unsent rest is replaced too, as it may start mid-row.
    collected = clear_sequence;
    collected += pass;
    screen_send();
}

void screen_discard()
{
    collected.clear();
}

void screen_line_now(std::string_view text)
{
    collected.assign(text);
    collected += line_end;
}

void screen_mark_clear_due()
{
    if (display_begun)
        redraw_due = true;
}

void screen_take_size(bool resize_noted)
{
    const ScreenSize now = backend_screen_size(resize_noted);
    // Without size_known, a first size of 120 by 40 would count as a change from the initial 80 by
    // 25.
    if (size_known && (now.columns != size.columns || now.rows != size.rows))
        screen_mark_clear_due();
    size = now;
    size_known = true;
}
