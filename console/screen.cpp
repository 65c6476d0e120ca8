#include "console/screen.h"

#include <cstdio>
#include <string>

#include "console/backend.h"
#include "console/console.h"

namespace {

std::string line_buffer;
bool display_begun;
bool redraw_due;

constexpr std::string_view clear_sequence = "\x1b[H\x1b[2J";

} // namespace

void screen_send()
{
    if (line_buffer.empty())
        return;
    backend_send(line_buffer);
    line_buffer.clear();
}

void screen_discard()
{
    line_buffer.clear();
}

void screen_redraw_all()
{
    if (display_begun)
        redraw_due = true;
}

void screen_write_line_now(std::string_view text)
{
    line_buffer.assign(text);
    line_buffer += backend_line_end();
    screen_send();
}

void console_write(std::string_view text)
{
    line_buffer.append(text);
}

void console_end_line()
{
    line_buffer += backend_line_end();
    screen_send();
    backend_line_shown();
}

void console_clear()
{
    // What changed before the clear is cleared with it.
    int columns = 0;
    int rows = 0;
    backend_screen_size(columns, rows);
    display_begun = true;
    redraw_due = false;
    line_buffer += clear_sequence;
    screen_send();
}

void console_goto(int column, int row)
{
    int columns = 0;
    int rows = 0;
    backend_screen_size(columns, rows);
    if (redraw_due) {
        redraw_due = false;
        line_buffer += clear_sequence;
    }
    if (column < 1 || row < 1 || column > columns || row > rows)
        return;
    if (column == 1 && row == 1) {
        line_buffer += "\x1b[H";
        return;
    }
    char sequence[32];
    const int length = std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row, column);
    line_buffer.append(sequence, static_cast<std::size_t>(length));
}
