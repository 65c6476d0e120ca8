#include "screen_model.h"

#include <gtest/gtest.h>

ScreenModel::ScreenModel(int columns_, int rows_)
    : columns(columns_), rows(rows_), cells(static_cast<std::size_t>(rows_), std::string(static_cast<std::size_t>(columns_), ' '))
{
}

void ScreenModel::line_feed()
{
    if (row < rows) {
        ++row;
        return;
    }
    cells.erase(cells.begin());
    cells.emplace_back(static_cast<std::size_t>(columns), ' ');
}

void ScreenModel::put(char character)
{
    cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] = character;
    put_column = column;
    put_row = row;
    // At the right edge the cursor goes at once to the next row.
    if (++column > columns) {
        column = 1;
        line_feed();
    }
}

void ScreenModel::sequence(std::string_view bytes)
{
    if (bytes == "\x1b" "7") {
        saved_column = column;
        saved_row = row;
    } else if (bytes == "\x1b" "8") {
        column = saved_column;
        row = saved_row;
    } else if (bytes == "\x1b" "E") {
        column = 1;
        line_feed();
    } else if (bytes == "\x1b[2J") {
        for (std::string& line : cells)
            line.assign(static_cast<std::size_t>(columns), ' ');
    } else if (bytes.back() == 'H') {
        int numbers[2] = {0, 0};
        int at = 0;
        for (char character : bytes.substr(2, bytes.size() - 3)) {
            if (character == ';')
                ++at;
            else
                numbers[at] = numbers[at] * 10 + (character - '0');
        }
        row = std::min(std::max(numbers[0], 1), rows);
        column = std::min(std::max(numbers[1], 1), columns);
    } else {
        ADD_FAILURE() << "a sequence the screen writer never sends: " << testing::PrintToString(std::string(bytes));
    }
}

void ScreenModel::take(std::string_view bytes)
{
    for (char character : bytes) {
        if (!pending.empty()) {
            pending += character;
            const bool control_sequence = pending.size() >= 2 && pending[1] == '[';
            const bool ended = control_sequence ? pending.size() > 2 && (character < '0' || character > ';')
                                                : pending.size() == 2;
            if (ended) {
                sequence(pending);
                pending.clear();
            }
            continue;
        }
        if (character == '\x1b')
            pending = character;
        else if (character == '\r')
            column = 1;
        else if (character == '\n') {
            if (line_feed_returns)
                column = 1;
            line_feed();
        } else if (static_cast<unsigned char>(character) >= ' ')
            put(character);
        else
            ADD_FAILURE() << "a control character the screen writer never sends: " << int(character);
    }
}

std::string ScreenModel::line(int at) const
{
    const std::string& line = cells[static_cast<std::size_t>(at - 1)];
    return line.substr(0, line.find_last_not_of(' ') + 1);
}
