// A terminal screen for the tests of the screen writer: it carries out the
// bytes sent as a VT100 would, for the few sequences the writer may send,
// and fails the test at any other.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ScreenModel {
    int columns;
    int rows;
    // Each row's cells, blank where nothing was written.
    std::vector<std::string> cells;
    int column = 1;
    int row = 1;
    int saved_column = 1;
    int saved_row = 1;
    // Where the last character was put, before any scrolling since.
    int put_column = 0;
    int put_row = 0;
    // What the terminal does with a line feed: also a carriage return
    // (ONLCR), or only the move down.
    bool line_feed_returns = false;

    ScreenModel(int columns_, int rows_);

    // Carries out bytes, which may end inside a sequence: the rest follows.
    void take(std::string_view bytes);

    // A row as shown, without the blanks at its end.
    std::string line(int at) const;

private:
    std::string pending;
    void put(char character);
    void line_feed();
    void sequence(std::string_view bytes);
};
