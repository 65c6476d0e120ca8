#include "console/screen.h"

#include <string>

#include "console/screen_cells.h"

namespace {

constexpr std::string_view clear_sequence = "\x1b[H\x1b[2J";

// The rows go whole at least this often, so that whatever another program
// wrote over them is gone within a second.
constexpr std::int64_t whole_every_ns = 900'000'000;

struct Writer {
    std::string collected;
    std::string_view line_end = "\r\n";
    ScreenSize size{80, 25};
    bool size_known = false;
    // From the display's clear on.
    bool display_begun = false;
    bool redraw_due = false;
    // The display's last pass whole, from the cursor's move home: drawn
    // anew at the end.
    std::string pass;
    // What the terminal shows, once what is collected is sent; not known
    // after a row that scrolled the screen or wrapped at its edge.
    Shown shown;
    bool shown_known = false;
    // Where the display's next text goes, as the clock display sees the
    // cursor (row 0 before the display: wherever the terminal has it), and
    // the text collected there.
    Place cursor{0, 0};
    std::string row_text;
    // Whether the rows go whole: the pass under way, the next rows, and
    // when the next pass goes whole in any case.
    bool pass_whole = false;
    bool whole_due = true;
    std::int64_t next_whole_ns = 0;
    // The terminal took nothing of the last send for a while.
    bool last_send_took_nothing = false;
};

Writer writer;

// Whether the row at the cursor, with its line end, leaves the screen as
// the rows before it: it neither reaches the right edge nor scrolls.
bool row_fits()
{
    return writer.cursor.row < writer.size.rows &&
           static_cast<std::size_t>(writer.cursor.column - 1) + writer.row_text.size() <
               static_cast<std::size_t>(writer.size.columns);
}

// The one place that decides how a row goes: whole, or only its changes.
bool row_goes_whole()
{
    return writer.pass_whole || writer.whole_due || !writer.shown_known || !row_fits();
}

// What a send did to what the terminal shows: cut short, failed, given up
// or gone to an output that took nothing for a while, the next rows go
// whole.
Sent took(const Sent& sent)
{
    writer.collected.erase(0, sent.count);
    writer.last_send_took_nothing = sent.how == Sent::gave_up || sent.took_nothing;
    if (sent.how != Sent::all || sent.took_nothing)
        writer.whole_due = true;
    return sent;
}

// The display's rows whole, as they stand: the last pass, and the row of
// the pass under way that has gone since.
std::string whole_display()
{
    if (!writer.shown_known)
        return writer.pass;
    std::string rows = "\x1b[H";
    for (const std::string& row : writer.shown.rows) {
        rows += row;
        rows += writer.line_end;
    }
    return rows;
}

// What the terminal shows is no longer known: where a send was cut short
// and its rest thrown away.
void forget_shown()
{
    writer.shown.cursor = writer.shown.saved = {0, 0};
    writer.whole_due = true;
}

} // namespace

void screen_take_facts(const TerminalFacts& facts)
{
    writer.line_end = facts.line_end;
    // The output's modes may have changed meanwhile.
    writer.whole_due = true;
}

void screen_write(std::string_view text)
{
    if (writer.cursor.row != 0) {
        writer.row_text.append(text);
        return;
    }
    writer.collected.append(text);
    if (writer.display_begun)
        writer.pass.append(text);
}

void screen_end_line()
{
    if (writer.cursor.row == 0) {
        writer.collected += writer.line_end;
        if (writer.display_begun)
            writer.pass += writer.line_end;
        return;
    }
    writer.pass += writer.row_text;
    writer.pass += writer.line_end;
    if (!row_goes_whole()) {
        send_changed_cells(writer.shown, writer.cursor, writer.row_text, writer.line_end, writer.collected);
    } else if (row_fits()) {
        send_row_whole(writer.shown, writer.cursor, writer.row_text, writer.line_end, writer.collected);
    } else {
        // Wrapped or scrolled: from here on the rows go as written.
        send_row_whole(writer.shown, writer.cursor, writer.row_text, writer.line_end, writer.collected);
        writer.shown_known = false;
        writer.shown.cursor = writer.shown.saved = {0, 0};
    }
    writer.row_text.clear();
    writer.cursor = writer.shown_known ? Place{1, writer.cursor.row + 1} : Place{0, 0};
}

void screen_clear()
{
    writer.display_begun = true;
    writer.redraw_due = false;
    writer.collected += clear_sequence;
    writer.pass.clear();
    writer.shown = Shown{{}, {1, 1}, {0, 0}};
    writer.shown_known = true;
    writer.cursor = {1, 1};
    writer.whole_due = true;
}

void screen_goto(int column, int row)
{
    if (writer.redraw_due)
        screen_clear();
    if (column < 1 || row < 1 || column > writer.size.columns || row > writer.size.rows)
        return;
    if (column == 1 && row == 1)
        writer.pass = "\x1b[H";
    const Place to{column, row};
    if (!writer.display_begun) {
        Shown unknown;
        move_cursor(unknown, to, writer.line_end, writer.collected);
        return;
    }
    const std::int64_t now = backend_deadline_in(0).nanoseconds;
    writer.pass_whole = writer.whole_due || !writer.shown_known || now >= writer.next_whole_ns;
    writer.cursor = to;
    if (writer.pass_whole) {
        writer.whole_due = false;
        writer.next_whole_ns = now + whole_every_ns;
        // A move of its own first, and the cursor's saved place forgotten:
        // another program may have moved it.
        Shown unknown;
        move_cursor(unknown, to, writer.line_end, writer.collected);
        writer.shown.cursor = to;
        writer.shown.saved = {0, 0};
    }
}

Sent screen_send()
{
    if (writer.collected.empty())
        return {0, Sent::all, 0};
    return took(backend_send_row(writer.collected, writer.display_begun));
}

Sent screen_send_until(Deadline deadline)
{
    if (writer.collected.empty())
        return {0, Sent::all, 0};
    return took(backend_send_until(writer.collected, deadline));
}

void screen_end()
{
    if (writer.pass.empty() || !backend_discard_output())
        return;
    // What was thrown away may hold the display's clear: the rows stand
    // alone again.
    writer.collected = clear_sequence;
    writer.collected += whole_display();
    forget_shown();
    screen_send();
}

void screen_discard()
{
    if (!writer.collected.empty())
        forget_shown();
    writer.collected.clear();
    writer.row_text.clear();
}

void screen_break_line(std::string_view text)
{
    const bool drawn = !writer.pass.empty();
    // What a terminal that took nothing of the last send still holds is
    // stale, and thrown away where it allows it; and its rows may stand cut
    // anywhere, so they are drawn whole first. The system's own break may
    // have thrown away what a terminal held, cut anywhere too: the "^C"
    // goes by a move of its own.
    const bool stalled = writer.last_send_took_nothing;
    if (stalled)
        backend_discard_output();
    screen_discard();
    writer.shown.cursor = writer.shown.saved = {0, 0};
    if (drawn && stalled) {
        writer.collected = clear_sequence;
        writer.collected += whole_display();
        writer.shown.cursor = writer.shown_known ? below_the_rows(writer.shown) : Place{0, 0};
        writer.shown.saved = {0, 0};
    }
    if (writer.cursor.row != 0)
        move_cursor(writer.shown, writer.cursor, writer.line_end, writer.collected);
    writer.collected += text;
    writer.collected += writer.line_end;
}

void screen_mark_clear_due()
{
    if (writer.display_begun)
        writer.redraw_due = true;
}

void screen_take_size(bool resize_noted)
{
    const ScreenSize now = backend_screen_size(resize_noted);
    if (writer.size_known && (now.columns != writer.size.columns || now.rows != writer.size.rows))
        screen_mark_clear_due();
    writer.size = now;
    writer.size_known = true;
}

void screen_reset()
{
    writer = Writer{};
}
