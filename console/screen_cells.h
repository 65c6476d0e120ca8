// What the terminal shows of the display's rows, as the screen writer last
// sent them, and the fewest bytes that bring it to show a row as written:
// the row whole, or only its cells that differ, with the cursor moves that
// bring them there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A place on the screen, counted from 1; row 0 where it is not known.
struct Place {
    int column;
    int row;
};

inline bool operator==(Place one, Place other)
{
    return one.column == other.column && one.row == other.row;
}

struct Shown {
    // The display's rows from column 1 (rows[0] is row 1); below them the
    // screen is blank.
    std::vector<std::string> rows;
    // The terminal's cursor, and the place it has saved (ESC 7).
    Place cursor{0, 0};
    Place saved{0, 0};
};

// Where a pass leaves the cursor: column 1 of the row below the rows.
Place below_the_rows(const Shown& shown);

// Appends the fewest bytes that bring the terminal's cursor to a place:
// a move, the saved place restored, the line end, or the cells between
// sent again as they stand (row_cells, the row's from column 1).
void move_cursor(Shown& shown, Place to, std::string_view line_end, std::string& bytes,
                 std::string_view row_cells = {});

// Appends text written at a place and a line end, whole.
void send_row_whole(Shown& shown, Place at, std::string_view text, std::string_view line_end, std::string& bytes);

// Appends the cells of text written at a place that differ from what the
// row shows, then the cursor's way back below the rows, the place saved
// there the first time.
void send_changed_cells(Shown& shown, Place at, std::string_view text, std::string_view line_end,
                        std::string& bytes);
