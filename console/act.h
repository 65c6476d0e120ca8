// How a note becomes an action.
//
// The platform only notes what happens, in the one record of notes.h: the
// break key, a signal that ends the program (a hang-up among them), a stop,
// a continue, a change of the screen's size. It acts on none of them. The
// shared console acts on the notes at a few points of its own, each a case
// of act_on_notes, and nowhere else:
//
//   line end     after a row is shown: the break key, then the signals
//   key read     before key_read returns, and whenever its wait for a key
//                (or for the rest of one) is cut short: the break key,
//                then the signals
//   key test     the signals; never the break key
//   wait         a pause of the display, a write the terminal is slow to
//                take: the signals; never the break key
//   rows         before the cursor moves or the screen is cleared: the size
//   end          when the program ends: the break key, then the signals
//   failed write the signals, then the break key, which outrank the error
//
// "The signals" are, in this order: one that ends the program (everything
// is given back, then it dies of it), a stop (the terminal's modes given
// back, stopped, resumed), a continue (the modes taken again, the display
// drawn anew where the screen was another's). A job continued in the
// background stops again as a background job until fg; a break noted then
// ends it at once, without a word. The break key discards what was typed,
// writes "^C" and a line end, and ends the program with 255.
//
// Every wait of the platform's returns as soon as something has been noted
// since act_on_notes last ran; the shared console acts on it at the wait's
// point and waits again for the rest.
#pragma once

enum class Point { line_end, key_read, key_test, wait, rows, end, failed_write };

void act_on_notes(Point point);

// Sends what the screen writer has collected: a note that cuts it short is
// acted on as in a wait and the rest follows; a failure is acted on.
void send_collected();

// The end of input stands in for a key: a note of the same cause that may
// still come is waited for a short while, then the notes are acted on as
// at a key read.
void act_on_end_of_input();

// Started in the background: stopped, as a background job is, until this
// is the terminal's foreground job.
void wait_for_foreground();
