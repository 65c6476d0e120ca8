// The screen writer every console shares: each row is collected and sent in
// one piece at its line end, with ANSI/VT sequences for the cursor and the
// clear. Once the display has begun it keeps what it last sent of the rows
// and sends only the cells that changed, with the cursor moves that bring
// them there; the rows go whole where the screen may show something else
// (the first pass after a clear, after a send cut short or stalled, after
// the terminal is taken again) and at least once a second. It only collects
// and sends; the notes are acted on in act.cpp.
#pragma once

#include <string_view>

#include "console/backend.h"

// What ends a row, as the terminal taken says.
void screen_take_facts(const TerminalFacts& facts);

// Collects text at the cursor.
void screen_write(std::string_view text);

// Collects a line end.
void screen_end_line();

// Collects the clear: the screen blanked, the cursor at column 1, row 1.
// The display has begun: from now on a redraw clears before the next rows.
void screen_clear();

// Collects the cursor's move, after a clear where the display is to be
// drawn anew; a position off the screen moves nothing.
void screen_goto(int column, int row);

// Sends what has been collected, as far as it goes: what a note, a failure
// or a send given up leaves unsent stays collected, for the next send. Once
// the display has begun, a key typed while the terminal takes nothing ends
// the send (Sent::gave_up): that key ends the display.
Sent screen_send();

// Sends what has been collected as far as the output takes it by the
// deadline: the break's "^C".
Sent screen_send_until(Deadline deadline);

// At the end of the display: what the terminal still holds and has not
// shown is thrown away where it allows it, and the last pass is drawn whole
// in its place on a cleared screen, so that the screen shows it at once
// however slowly the output is read.
void screen_end();

// Forgets what has been collected and not sent.
void screen_discard();

// Collects text and a line end at the cursor in place of anything
// collected: the break key's "^C", by a move of its own, since the system's
// own break may have thrown away what the terminal held. Where the
// terminal took nothing of the last send (paused, its reader stopped), what
// it holds is thrown away where it allows it, and the display's rows are
// drawn whole on a cleared screen before the text, since they may stand cut
// anywhere: they show so once the terminal takes more.
void screen_break_line(std::string_view text);

// The screen may no longer show the display as drawn: another job had it,
// or its size changed. Marks a clear as due: once the display has begun,
// the next cursor move clears the screen first, so the rows stand alone
// again; before that the banner stays, to be cleared by the start.
void screen_mark_clear_due();

// Takes the screen's size (resize_noted: a change of it was noted); a size
// other than the one before draws the display anew, since a terminal wraps,
// cuts or rejoins what it shows when its size changes. The first size is
// no change.
void screen_take_size(bool resize_noted);

// The writer as at the program's start, for the tests.
void screen_reset();
