// The screen writer every console shares: each row is collected and sent
// in one piece at its line end, with ANSI/VT sequences for the cursor.
#pragma once

#include <string_view>

// Sends what has been collected, if anything.
void screen_send();

// Forgets what has been collected and not sent.
void screen_discard();

// Writes text and a line end at once, in place of anything collected: the
// break key's "^C".
void screen_write_line_now(std::string_view text);

// The screen no longer shows the display as drawn: another job had it, or
// its size changed. Once the display has begun, the next console_goto
// clears the screen first, so the rows stand alone again; before that the
// banner stays, to be cleared by the start.
void screen_redraw_all();
