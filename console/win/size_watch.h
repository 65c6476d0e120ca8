// Whether the console's window has changed size since it was last read, so
// that the display is drawn anew. Free of the console's headers, so that it
// can be tested anywhere.
#pragma once

struct SizeWatch {
    bool read_once;
    int columns;
    int rows;
};

// Takes a new reading of the window's size; true when it differs from the
// one before. The first reading is no change: the start clears anyway.
bool size_changed(SizeWatch& watch, int columns, int rows);
