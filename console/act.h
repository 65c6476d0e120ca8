// How a note becomes an action.
//
// The platform only notes what happens, in the one record of notes.h: the
// break key, a signal that ends the program (a hang-up among them), a stop,
// a continue, a change of the screen's size. It acts on none of them. The
// shared console acts on the notes at a few points of its own, each a case
// of act_on_notes, and nowhere else:
//
//   start        before anything is written: the signals, and the terminal
//                taken once this is its foreground job
//   line end     after a row is shown: the break key, then the signals
//   key read     before key_read returns, and whenever its wait for a key
//                (or for the rest of one) is cut short: the break key,
//                then the signals
//   key test     the signals; never the break key
//   wait         a pause of the display, a write the terminal is slow to
//                take: the signals; never the break key
//   blocked      a write the output takes nothing of (a full terminal, a
//   write        pipe no one reads): the break key, then the signals, since
//                the row may never be shown
//   cursor move  before the cursor moves or the screen is cleared: the size
//   end          when the program ends: the break key, then the signals
//   failed write the signals, then the break key, which outrank the error
//
// "The signals" are, in this order: one that ends the program (everything
// is given back, then it dies of it), then what happens to the job, which
// has one state (act.cpp's Job) changed by one function, a case an event:
//
//   event               what it does                          the job then
//   a stop noted        the modes given back wherever they    stopped
//                       are still the display's; stopped,
//                       unless a continue came meanwhile
//   a continue noted    -                                     continued
//   the terminal looked the job's: taken again, the display   in the
//   at, where not in    drawn anew after a continue or from   foreground
//   the foreground      the background
//                       another job's: stopped as a           in the
//                       background job is, or, where that     background
//                       stop cannot happen, a while waited
//                       before looking again
//
// A continue drops a stop noted before it, as the kernel drops a pending
// stop signal. In the background nothing is written and the terminal's
// modes are left alone; a break noted there ends the program at once,
// without a word. The break key discards what was typed and what a
// stalled terminal still holds, writes "^C" and a line end if the output
// takes them within half a second (a second break meanwhile ends it at
// once), and ends the program with 255.
//
// Every wait of the platform's returns as soon as something has been noted
// since act_on_notes last ran (backend.h names the two that do not); the
// shared console acts on it at the wait's point and waits again for the
// rest.
//
// A note reaches the clock display only as an answer to a question the
// clock asks (is a key waiting?) or as the end of the program: the clock
// itself knows nothing of signals.
//
// To add a note: its field in notes.h (set with note(), taken with take(),
// cleared in reset_notes()); on POSIX, the signal's role and handler in
// posix/signals.cpp, and the noting mask there if it is to end the waits;
// on Windows, where its control handler notes it (win/control.cpp); its
// case here, at each point that acts on it and in its order among the
// signals; its row in the README's table of keys and signals and in the
// manual page; its test, in console_test.cpp for where it is acted on and
// end to end for what a user sees.
//
// Two places end the program from a handler, outside these points: the
// POSIX console's handler of a fault signal (SIGSEGV and the like), which
// puts the terminal's modes back and lets the signal's default action run,
// since the program cannot go on to a point of its own; and the Windows
// console's handler of the window's close, a logoff or a shutdown, after
// which the system ends the program within moments, whatever it does.
#pragma once

enum class Point { start, line_end, key_read, key_test, wait, blocked_write, cursor_move, end, failed_write };

void act_on_notes(Point point);

// Sends what the screen writer has collected: a note that cuts it short is
// acted on as in a wait and the rest follows; a failure is acted on.
void send_collected();

// The end of input stands in for a key: a note of the same cause that may
// still come is waited for a short while, then the notes are acted on as
// at a key read.
void act_on_end_of_input();
