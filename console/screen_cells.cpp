#include "console/screen_cells.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::string_view save_cursor = "\x1b" "7";
constexpr std::string_view restore_cursor = "\x1b" "8";

std::string cursor_position(Place to)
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

std::string& row_of(Shown& shown, int row)
{
    if (shown.rows.size() < static_cast<std::size_t>(row))
        shown.rows.resize(static_cast<std::size_t>(row));
    return shown.rows[static_cast<std::size_t>(row - 1)];
}

// The row as it stands once text is written over it at column.
std::string written_over(std::string row, int column, std::string_view text)
{
    const auto at = static_cast<std::size_t>(column - 1);
    if (row.size() < at)
        row.resize(at, ' ');
    return row.replace(at, std::min(text.size(), row.size() - at), text);
}

} // namespace

Place below_the_rows(const Shown& shown)
{
    return {1, static_cast<int>(shown.rows.size()) + 1};
}

void move_cursor(Shown& shown, Place to, std::string_view line_end, std::string& bytes, std::string_view row_cells)
{
    const Place from = shown.cursor;
    if (from.row != 0 && from == to)
        return;
    std::string best = cursor_position(to);
    if (shown.saved.row != 0 && shown.saved == to && restore_cursor.size() < best.size())
        best = restore_cursor;
    if (from.row != 0 && to.row == from.row + 1 && to.column == 1 && line_end.size() < best.size())
        best = line_end;
    if (from.row != 0 && to.row == from.row && to.column > from.column) {
        const auto first = static_cast<std::size_t>(from.column - 1);
        const auto count = static_cast<std::size_t>(to.column - from.column);
        if (first + count <= row_cells.size() && count < best.size())
            best = row_cells.substr(first, count);
    }
    bytes += best;
    shown.cursor = to;
}

void send_row_whole(Shown& shown, Place at, std::string_view text, std::string_view line_end, std::string& bytes)
{
    move_cursor(shown, at, line_end, bytes);
    bytes += text;
    bytes += line_end;
    std::string& row = row_of(shown, at.row);
    row = written_over(row, at.column, text);
    shown.cursor = {1, at.row + 1};
}

void send_changed_cells(Shown& shown, Place at, std::string_view text, std::string_view line_end,
                        std::string& bytes)
{
    std::string& before = row_of(shown, at.row);
    const std::string now = written_over(before, at.column, text);
    for (std::size_t first = 0; first < now.size(); ++first) {
        if (first < before.size() && before[first] == now[first])
            continue;
        std::size_t end = first + 1;
        while (end < now.size() && (end >= before.size() || before[end] != now[end]))
            ++end;
        move_cursor(shown, {static_cast<int>(first) + 1, at.row}, line_end, bytes, now);
        bytes.append(now, first, end - first);
        shown.cursor.column = static_cast<int>(end) + 1;
        first = end;
    }
    before = now;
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
