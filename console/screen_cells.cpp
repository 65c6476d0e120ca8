#include "console/screen_cells.h"

#include <algorithm>

namespace {

constexpr std::string_view save_cursor = "\x1b" "7";
constexpr std::string_view restore_cursor = "\x1b" "8";

// A number's digits, without a library's formatting: a pass makes a few.
void append_number(std::string& bytes, int number)
{
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0 && count < 12);
    while (count > 0)
        bytes += digits[--count];
}

// ESC [ row ; column H, the defaults left out.
void append_position(std::string& bytes, Place to)
{
    bytes += "\x1b[";
    if (to.column != 1 || to.row != 1)
        append_number(bytes, to.row);
    if (to.column != 1) {
        bytes += ';';
        append_number(bytes, to.column);
    }
    bytes += 'H';
}

std::string& row_of(Shown& shown, int row)
{
    if (shown.rows.size() < static_cast<std::size_t>(row))
        shown.rows.resize(static_cast<std::size_t>(row));
    return shown.rows[static_cast<std::size_t>(row - 1)];
}

// Text written over a row at column, as it then stands.
void write_over(std::string& row, int column, std::string_view text)
{
    const auto at = static_cast<std::size_t>(column - 1);
    if (row.size() < at + text.size())
        row.resize(at + text.size(), ' ');
    row.replace(at, text.size(), text);
}

} // namespace

Place below_the_rows(const Shown& shown)
{
    return {1, static_cast<int>(shown.rows.size()) + 1};
}

void move_cursor(Shown& shown, Place to, std::string_view line_end, std::string& bytes, std::string_view row_cells)
{
    const Place from = shown.cursor;
    shown.cursor = to;
    if (from.row != 0 && from == to)
        return;
    // The shortest of the ways there: the position as written, unless
    // another is shorter.
    const std::size_t mark = bytes.size();
    append_position(bytes, to);
    std::string_view shorter;
    std::size_t best = bytes.size() - mark;
    if (shown.saved.row != 0 && shown.saved == to && restore_cursor.size() < best) {
        shorter = restore_cursor;
        best = shorter.size();
    }
    if (from.row != 0 && to.row == from.row + 1 && to.column == 1 && line_end.size() < best) {
        shorter = line_end;
        best = shorter.size();
    }
    if (from.row != 0 && to.row == from.row && to.column > from.column) {
        const auto first = static_cast<std::size_t>(from.column - 1);
        const auto count = static_cast<std::size_t>(to.column - from.column);
        if (first + count <= row_cells.size() && count < best)
            shorter = row_cells.substr(first, count);
    }
    if (!shorter.empty()) {
        bytes.resize(mark);
        bytes += shorter;
    }
}

void send_row_whole(Shown& shown, Place at, std::string_view text, std::string_view line_end, std::string& bytes)
{
    move_cursor(shown, at, line_end, bytes);
    bytes += text;
    bytes += line_end;
    write_over(row_of(shown, at.row), at.column, text);
    shown.cursor = {1, at.row + 1};
}

void send_changed_cells(Shown& shown, Place at, std::string_view text, std::string_view line_end,
                        std::string& bytes)
{
    std::string& row = row_of(shown, at.row);
    const auto start = static_cast<std::size_t>(at.column - 1);
    if (row.size() < start)
        row.resize(start, ' ');
    // Most rows are as they were (row 2 but once in a hundred passes).
    const bool unchanged = row.compare(start, text.size(), text) == 0;
    // Each run of cells that differ, with what stands between runs sent
    // again where that is shorter than a move: cells that stay as they are.
    for (std::size_t first = 0; !unchanged && first < text.size(); ++first) {
        const std::size_t cell = start + first;
        if (cell < row.size() && row[cell] == text[first])
            continue;
        std::size_t end = first + 1;
        while (end < text.size() && (start + end >= row.size() || row[start + end] != text[end]))
            ++end;
        move_cursor(shown, {static_cast<int>(cell) + 1, at.row}, line_end, bytes, row);
        bytes.append(text, first, end - first);
        shown.cursor.column = static_cast<int>(start + end) + 1;
        first = end;
    }
    if (!unchanged)
        write_over(row, at.column, text);
    const Place rest = below_the_rows(shown);
    if (shown.cursor == rest)
        return;
    const bool saving = !(shown.saved == rest);
    move_cursor(shown, rest, line_end, bytes);
    if (saving) {
        bytes += save_cursor;
        shown.saved = rest;
    }
}
