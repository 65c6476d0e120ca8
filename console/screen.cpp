#include "console/screen.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::string_view clear_sequence = "\x1b[H\x1b[2J";
constexpr std::string_view save_cursor = "\x1b" "7";
constexpr std::string_view restore_cursor = "\x1b" "8";

// The rows go whole at least this often, so that whatever another program
// wrote over them is gone within a second.
constexpr std::int64_t whole_every_ns = 900'000'000;

// A place on the screen; row 0: not known.
struct Place {
    int column;
    int row;
};

bool operator==(Place one, Place other)
{
    return one.column == other.column && one.row == other.row;
}

std::string collected;
// The display's last pass, from the cursor's move home: drawn anew at the end.
std::string pass;
bool stalled;
std::string_view line_end = "\r\n";
bool display_begun;
bool redraw_due;
bool size_known;
ScreenSize size{80, 25};

// ---- what the terminal shows, as sent ----------------------------------------
// Kept from the display's clear on. The display's rows from column 1, as the
// terminal was last sent them (shown[0] is row 1); rows below them are blank.
std::vector<std::string> shown;
// Whether shown is what the terminal shows: not after a row that scrolled
// the screen or wrapped at its edge.
bool shown_known;
// Where the display's next text goes, as the clock display sees the cursor.
Place cursor;
// Where the terminal's cursor stands, and its saved place, once the bytes
// collected are sent.
Place terminal;
Place saved;
// The text collected for the row that starts at cursor.
std::string row_text;
// Whether the next pass, or the pass under way, goes whole, and when the
// next one goes whole in any case.
bool whole_due = true;
bool pass_whole;
std::int64_t next_whole_ns;

std::string cursor_move(Place to)
{
    char sequence[32];
    int length = 0;
    if (to.column == 1 && to.row == 1)
        length = std::snprintf(sequence, sizeof sequence, "\x1b[H");
    else if (to.column == 1)
        length = std::snprintf(sequence, sizeof sequence, "\x1b[%dH", to.row);
    else
        length = std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", to.row, to.column);
    return {sequence, static_cast<std::size_t>(length)};
}

// The place after the display's rows, where a pass leaves the cursor.
Place rest_place()
{
    return {1, static_cast<int>(shown.size()) + 1};
}

// Collects the fewest bytes that bring the terminal's cursor to a place:
// a move, its saved place restored, the line end, or the cells between
// sent again as they stand (row_cells, from column 1).
void collect_move(Place to, const std::string& row_cells = {})
{
    if (terminal.row != 0 && terminal == to)
        return;
    std::string best = cursor_move(to);
    if (saved.row != 0 && saved == to && restore_cursor.size() < best.size())
        best = restore_cursor;
    if (terminal.row != 0 && to.row == terminal.row + 1 && to.column == 1 && line_end.size() < best.size())
        best = line_end;
    if (terminal.row == to.row && to.column > terminal.column) {
        const auto from = static_cast<std::size_t>(terminal.column - 1);
        const auto count = static_cast<std::size_t>(to.column - terminal.column);
        if (from + count <= row_cells.size() && count < best.size())
            best = row_cells.substr(from, count);
    }
    collected += best;
    terminal = to;
}

std::string& shown_row(int row)
{
    if (shown.size() < static_cast<std::size_t>(row))
        shown.resize(static_cast<std::size_t>(row));
    return shown[static_cast<std::size_t>(row - 1)];
}

// The row as it stands once text is written over it at column.
std::string written_over(std::string row, int column, const std::string& text)
{
    const auto at = static_cast<std::size_t>(column - 1);
    if (row.size() < at)
        row.resize(at, ' ');
    return row.replace(at, std::min(text.size(), row.size() - at), text);
}

// Whether the row at the cursor, with its line end, leaves the screen as
// the rows before it: it neither reaches the right edge nor scrolls.
bool row_fits()
{
    return cursor.row < size.rows &&
           static_cast<std::size_t>(cursor.column - 1) + row_text.size() < static_cast<std::size_t>(size.columns);
}

// The row whole, as written, with its line end.
void collect_whole_row()
{
    const bool fits = row_fits();
    collect_move(cursor);
    collected += row_text;
    collected += line_end;
    if (!fits) {
        // Wrapped or scrolled: what the terminal shows is no longer known.
        shown_known = false;
        terminal = saved = {0, 0};
        return;
    }
    shown_row(cursor.row) = written_over(shown_row(cursor.row), cursor.column, row_text);
    terminal = {1, cursor.row + 1};
}

// Only the cells that differ from what the row shows, then the cursor
// where the pass leaves it.
void collect_changed_cells()
{
    const std::string now = written_over(shown_row(cursor.row), cursor.column, row_text);
    std::string& before = shown_row(cursor.row);
    for (std::size_t at = 0; at < now.size(); ++at) {
        if (at < before.size() && before[at] == now[at])
            continue;
        std::size_t end = at + 1;
        while (end < now.size() && (end >= before.size() || before[end] != now[end]))
            ++end;
        collect_move({static_cast<int>(at) + 1, cursor.row}, now);
        collected.append(now, at, end - at);
        terminal.column = static_cast<int>(end) + 1;
        at = end;
    }
    before = now;
    // Where the pass leaves the cursor, kept there to come back to in one
    // step.
    const Place rest = rest_place();
    if (terminal == rest)
        return;
    const bool saving = !(saved == rest);
    collect_move(rest);
    if (saving) {
        collected += save_cursor;
        saved = rest;
    }
}

void forget_terminal()
{
    terminal = saved = {0, 0};
    whole_due = true;
}

} // namespace

void screen_take_facts(const TerminalFacts& facts)
{
    line_end = facts.line_end;
    // The output's modes may have changed meanwhile.
    whole_due = true;
}

void screen_write(std::string_view text)
{
    if (display_begun)
        pass.append(text);
    if (cursor.row == 0)
        collected.append(text);
    else
        row_text.append(text);
}

void screen_end_line()
{
    if (display_begun)
        pass += line_end;
    if (cursor.row == 0) {
        collected += line_end;
        return;
    }
    if (pass_whole || whole_due || !shown_known || !row_fits())
        collect_whole_row();
    else
        collect_changed_cells();
    row_text.clear();
    cursor = shown_known ? Place{1, cursor.row + 1} : Place{0, 0};
}

void screen_clear()
{
    display_begun = true;
    pass.clear();
    redraw_due = false;
    collected += clear_sequence;
    shown.clear();
    shown_known = true;
    cursor = terminal = {1, 1};
    saved = {0, 0};
    whole_due = true;
}

void screen_goto(int column, int row)
{
    if (redraw_due) {
        redraw_due = false;
        screen_clear();
    }
    if (column < 1 || row < 1 || column > size.columns || row > size.rows)
        return;
    if (column == 1 && row == 1)
        pass = "\x1b[H";
    if (!display_begun) {
        collected += cursor_move({column, row});
        return;
    }
    const std::int64_t now = backend_deadline_in(0).nanoseconds;
    pass_whole = whole_due || !shown_known || now >= next_whole_ns;
    cursor = {column, row};
    if (pass_whole) {
        whole_due = false;
        next_whole_ns = now + whole_every_ns;
        // A move of its own first, and the cursor's saved place forgotten:
        // another program may have moved it.
        collected += cursor_move(cursor);
        terminal = cursor;
        saved = {0, 0};
    }
}

Sent screen_send(const Deadline* deadline)
{
    if (collected.empty())
        return {0, Sent::all, 0};
    const Sent sent = backend_send(collected, display_begun && deadline == nullptr, deadline);
    collected.erase(0, sent.count);
    stalled = sent.how == Sent::stalled || sent.blocked;
    // Cut short, failed, or gone to an output that took nothing for a
    // while: the next rows go whole.
    if (sent.how != Sent::all || sent.blocked)
        whole_due = true;
    return sent;
}

void screen_end()
{
    if (pass.empty() || !backend_discard_output())
        return;
    collected.clear();
    forget_terminal();
    // An output that stalled may show anything: the rows stand alone again.
    if (stalled)
        collected = clear_sequence;
    collected += pass;
    screen_send();
}

void screen_drop_stalled_output()
{
    if (stalled && backend_discard_output())
        stalled = false;
}

void screen_discard()
{
    if (!collected.empty())
        forget_terminal();
    collected.clear();
    row_text.clear();
}

void screen_line_now(std::string_view text)
{
    screen_discard();
    if (cursor.row != 0)
        collect_move(cursor);
    collected += text;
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
    if (size_known && (now.columns != size.columns || now.rows != size.rows))
        screen_mark_clear_due();
    size = now;
    size_known = true;
}
