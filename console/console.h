// The console and clock services: every screen write, key read, wait and
// time-of-day reading of the clock display goes through these. What the
// platform notes meanwhile (the break key, signals, a stop, a resize) is
// acted on at the points each of these names, all in act_on_notes
// (console/act.h, which tells how a note becomes an action).
#pragma once

#include <string_view>

#include "console/time_of_day.h"

// Called once before any output.
void console_start();

// Collects text at the cursor; nothing appears until console_end_line.
void console_write(std::string_view text);

// Shows everything written since the last line end, then moves the cursor
// to column 1 of the next row. A noted break key is acted on here.
void console_end_line();

// Blanks the screen; the cursor goes to column 1, row 1.
void console_clear();

// Columns and rows count from 1; a position off the screen is ignored.
void console_goto(int column, int row);

// Waits for one key, consumes it and returns it without echo. A two-part
// key gives 0 and leaves its second part waiting. A noted break key is
// acted on before it returns.
char key_read();

// Whether a key, or the pending part of one, is waiting; consumes nothing
// and waits for no key. The signals noted are acted on first, so a stop
// stops the program here, and in the background it waits here until fg.
bool key_waiting();

// Returns after count milliseconds; the signals noted meanwhile are acted
// on as they come, and the rest is waited.
void wait_ms(int count);

// The local time of day.
ClockTime read_time_of_day();

// Gives the console back as it was found and returns the exit status to
// end with: the one given, or 255 when a break key is still noted.
int console_finish(int status);
