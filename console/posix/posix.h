// What the files of the POSIX console give each other, room by room. Each
// also supplies its part of console/backend.h, named in its own section.
#pragma once

#include <csignal>
#include <ctime>
#include <string_view>

#include <termios.h>

// ---- console.cpp: the console's life ----------------------------------------
// backend_start, backend_take_terminal, backend_give_back, backend_exit.

// ---- signals.cpp: the signals taken, and their notes -------------------------
// backend_die_of.

void take_signals();
void give_back_signals();
// The signals whose notes end the waits.
const sigset_t& noting_signals();
// Whether a hangup would be noted: SIGHUP was not inherited as ignored.
bool hangup_is_taken();
void unblock_signal(int signo);

// ---- jobs.cpp: job control ---------------------------------------------------
// backend_hold_stop, backend_let_stop_go, backend_stop_in_background.

// ---- modes.cpp: the terminal's modes -----------------------------------------
// backend_give_back_modes, backend_in_background.

// Picks the terminal whose modes to take: standard input, or the output's
// terminal when the keys come from a pipe.
void find_terminal();
// Reads the modes to give back, and takes the display's; where the
// display's were never given back, only another program's modes, unlike
// them, take the place of those found before.
void take_modes();
bool input_is_terminal();
// Whether the keys and the rows are the same terminal.
bool keyboard_is_the_screen();
// Whether the keyboard's bytes are UTF-8, as the modes found say.
bool keyboard_sends_utf8();
// A line's speed in bytes a second, 0 where it says none.
long bytes_per_second(speed_t speed);
// The keyboard's line speed, as the modes found say; 0 where it is no
// terminal or says none.
long keyboard_bytes_per_second();
// Puts the found modes back from a signal handler. Async-signal-safe.
void restore_modes_in_handler();

// ---- output.cpp: the screen's bytes ------------------------------------------
// backend_line_end, backend_screen_size, backend_send,
// backend_note_may_follow, backend_report.

// Reads what ends a row on the output, which it returns, and the screen's
// size.
std::string_view output_start();
bool output_is_terminal();

// ---- input.cpp: the keys' bytes ----------------------------------------------
// backend_read_key_byte, backend_key_waiting, backend_discard_typed_keys,
// backend_note_may_follow_end_of_input (and backend_read_whole_key, which
// is never asked for: a terminal's keys come as bytes).


// ---- waits.cpp: waits that end when something is noted -----------------------
// backend_deadline_in, backend_wait_until, backend_wait_for_note.

enum class WaitEnd { input, output, timed_out, noted, failed };

// What a wait that watched the keyboard saw: a key, or none until its end,
// which answers the key test after it, once (keyboard_seen_empty); a read
// of the keys forgets it.
void keyboard_seen(bool key);
bool keyboard_seen_empty();
void forget_keyboard_seen();

// Waits until in has input (or its end), or out takes more (each < 0 for
// none), or the CLOCK_MONOTONIC deadline has passed (nullptr: no limit), or
// something is noted. An error of a descriptor's is left for the read or
// write that follows.
WaitEnd wait_ready_until(int in, int out, const timespec* deadline);
// A CLOCK_MONOTONIC deadline ms from now, and what is left until one.
timespec monotonic_in(int ms);
timespec time_left(const timespec& deadline);

// ---- time.cpp, local_time.cpp: the time of day -------------------------------
// backend_time_of_day.

// ---- wait_ppoll.cpp or wait_pselect.cpp --------------------------------------

constexpr int ready_input = 1;
constexpr int ready_output = 2;

// One wait for in's input and out's room (each < 0 for none) with the
// signal mask set to mask while it lasts (nullptr: as it is):
// ready_input, ready_output or both, 0 timed out, < 0 an error in errno
// (EINTR for a signal).
int wait_for_fds(int in, int out, const timespec* timeout, const sigset_t* mask);
// Whether fd has input (or its end, or an error) now, without waiting.
bool input_ready_now(int fd);

// ---- sleep_clock_nanosleep.cpp or sleep_nanosleep.cpp ------------------------

enum class SleepEnd { slept, signal, failed };

// Sleeps until the CLOCK_MONOTONIC deadline, unless a signal cuts it short
// or the sleep cannot be made (a sandbox that forbids it, a preloaded
// library that turns the deadline into nonsense).
SleepEnd sleep_until(const timespec& deadline);

// ---- timer_slack_prctl.cpp or timer_slack_none.cpp ---------------------------

void shorten_timer_slack();
