// The console and clock services: every screen write, key read, wait and
// time-of-day reading of the clock display goes through these. What the
// platform notes meanwhile (the break key, signals, a stop, a resize) is
// acted on at the point each of these names, all in act_on_notes
// (console/act.h, which tells what each point acts on).
#pragma once

#include <string_view>

#include "console/time_of_day.h"

// Called once before any output. Acts on the notes at its point.
void console_start();

// Collects text at the cursor; nothing appears until console_end_line.
void console_write(std::string_view text);

// Shows everything written since the last line end, then moves the cursor
// to column 1 of the next row. Acts on the notes at its point.
void console_end_line();

// Blanks the screen; the cursor goes to column 1, row 1. Acts on the notes
// at its point.
void console_clear();

// Columns and rows count from 1; a position off the screen is ignored.
// Acts on the notes at its point.
void console_goto(int column, int row);

// Waits for one key, consumes it and returns it without echo. A two-part
// key gives 0 and leaves its second part waiting. Acts on the notes at its
// point.
char key_read();

// Whether a key, or the pending part of one, is waiting; consumes nothing
// and waits for no key. Acts on the notes at its point.
bool key_waiting();

// Returns after count milliseconds. Acts on the notes at its point, as they
// come, and the rest is waited.
void wait_ms(int count);

// The local time of day.
ClockTime read_time_of_day();

// Gives the console back as it was found and returns the exit status to
// end with, the one given. Acts on the notes at its point: a break still
// noted ends the program there, with 255.
int console_finish(int status);
