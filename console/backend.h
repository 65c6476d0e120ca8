// What each platform's console supplies to the shared console. The shared
// code calls these and each returns to it: none acts on a note or calls the
// shared code back. The platform records what happens in the notes of
// console/notes.h, and every wait of its own returns as soon as something
// has been noted since the shared console last acted (noted_since_acting),
// but for two of the Windows console's, which a note does not cut short: its
// sleep of the display's waits and its write of the screen (a break noted
// meanwhile is acted on at the next line end, within a pass).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/time_of_day.h"

// ---- the console's life ----------------------------------------------------

// Takes over the break key and the signals, and finds the terminal.
void backend_start();

// What is settled when the terminal is taken, and read again each time it
// is taken again.
struct TerminalFacts {
    std::string_view line_end; // what brings the cursor to column 1 of the next row
    bool keys_whole;           // keys come whole from the platform, not as bytes
    bool keyboard_utf8;        // the keyboard's bytes are UTF-8
};

// Reads the terminal as it is now (its modes, what ends a row on it, its
// keyboard, its size) and takes the display's modes; the modes found are
// kept to give back. Where the display's modes were never given back (the
// program stopped by SIGSTOP, or continued without a stop), modes that
// another program set meanwhile are the ones to give back from then on.
TerminalFacts backend_take_terminal();

// Gives back everything as it was found: the terminal's modes, the break
// key's and the signals' handling, the timer.
void backend_give_back();

// Ends the program with status; everything is given back.
[[noreturn]] void backend_exit(int status);

// Dies of signo as its default action would; everything is given back.
[[noreturn]] void backend_die_of(int signo);

// ---- job control ------------------------------------------------------------
// (The Windows console has none: it notes no stop and is never in the
// background.)

// Whether another job has the terminal now: its modes, input and screen.
bool backend_in_background();

// The terminal's modes as found, for a stop.
void backend_give_back_modes();

// Stops the program with signo's default action, in two steps, so that a
// continue that comes between them drops the stop, as the kernel drops a
// stop signal still pending when SIGCONT comes. First the stop is held
// pending. (A stop signal inherited as ignored is never taken, so never
// noted: every stop noted can be held.)
void backend_hold_stop(int signo);

// Then the held stop goes (go: the program stops, and this returns once it
// is continued, or at once where the system drops the stop: a continue
// that came since it was held, an orphaned job), or is dropped.
void backend_let_stop_go(bool go);

// Stops as a background job does when it would touch the terminal, until
// continued; false where that stop cannot happen (its signal ignored).
bool backend_stop_in_background();

// ---- the screen ----------------------------------------------------------------

struct ScreenSize {
    int columns;
    int rows;
};

// The screen's size. resize_noted: a change of it has been noted since it
// was last asked; a platform that notes none asks as often as it sees fit.
ScreenSize backend_screen_size(bool resize_noted);

// A moment of the platform's monotonic clock.
struct Deadline {
    std::int64_t nanoseconds;
};

struct Sent {
    std::size_t count; // bytes sent
    // gave_up: the send ended with bytes unsent, for a key typed while the
    // output took nothing (a row's send), or at its deadline.
    enum How { all, noted, failed, gave_up } how;
    long error; // the system's code, when failed
    // The output took nothing at all for a while during the send (a full
    // terminal, a pipe no one reads, a line paused), not merely draining.
    bool took_nothing = false;
};

// Sends bytes, as many as it can until something is noted or the output
// fails. Where it can, it keeps little queued on a terminal that is slow to
// take it (about two passes of rows), waiting for the queue to drain, and
// waits for a terminal that takes nothing without being stuck in a write,
// watching the keyboard: key_ends, a key typed then ends the send. (The
// Windows console's write, and a write to a pipe or a file, cannot be
// watched: they take what they take.)
Sent backend_send_row(std::string_view bytes, bool key_ends);

// Sends bytes as a row's send does, but ends at the deadline if the output
// has not taken them all: the break's "^C".
Sent backend_send_until(std::string_view bytes, Deadline deadline);

// Throws away what the terminal holds and has not yet shown (on a
// pseudo-terminal, what its reader has not yet taken), as the system's own
// break does, where the output is a terminal and its modes let a break do
// so (no noflsh); whether it did.
bool backend_discard_output();

// Whether a write that failed with error may be followed by a note of its
// cause: a hang-up's SIGHUP, the Ctrl-C of the pipeline it writes to.
bool backend_write_failure_may_be_noted(long error);

// Writes what, ": " and the system's words for error, as one line on
// standard error.
void backend_report(std::string_view what, long error);

// ---- the keys ----------------------------------------------------------------

enum class KeyByte { read, burst_over, ended, noted };

// One byte of keyboard input. first: waits for it; otherwise takes only
// what follows within the burst of one key.
KeyByte backend_read_key_byte(unsigned char& byte, bool first);

// A key the platform reads whole (the Windows console's key records): a
// character, or 0 and the second part of a two-part key.
struct WholeKey {
    char first;
    bool two_part;
    char second;
};

enum class KeyEnd { key, noted, ended };

// Waits for one whole key and reads it, where keys come whole.
KeyEnd backend_read_whole_key(WholeKey& key);

// Whether the platform holds a key, or the end of input, not read yet.
// Never waits, consumes nothing. Where the last wait or send watched the
// keyboard and saw no key, that is the answer: a key typed since (in the
// moment a pass takes to write its rows) is found by the next wait, and
// ends the display after the next pass.
bool backend_key_waiting();

// Throws away what has been typed and not read: the break key's.
void backend_discard_typed_keys();

// Whether the end of input may be followed by a note of its cause: a
// pipe's writer that died of the break key's Ctrl-C.
bool backend_end_of_input_may_be_noted();

// ---- the waits ----------------------------------------------------------------

Deadline backend_deadline_in(int ms);

// Waits until the deadline; false when a note cut the wait short. Where it
// can, the wait watches the keyboard too, so that the key test after it
// need not look again: a key typed meanwhile ends only the watching, and
// the rest is waited.
bool backend_wait_until(Deadline deadline);

// Waits at most ms for something to be noted.
void backend_wait_for_note(int ms);

// ---- the time of day ---------------------------------------------------------

// The local time of day, as the system's clock has it now.
ClockTime backend_time_of_day();
