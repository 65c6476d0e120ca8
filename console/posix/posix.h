// What the files of the POSIX console give each other, room by room. Each
// also supplies its part of console/backend.h, the part of its concern:
// the linker says what is missing.
#pragma once

#include <csignal>
#include <ctime>
#include <string_view>

#include <sys/stat.h>
#include <termios.h>

#include "console/backend.h"

// ---- signals.cpp: the signals taken, and their notes -------------------------

void take_signals();
void give_back_signals();
// The signals whose notes end the waits.
const sigset_t& noting_signals();
// Whether a hangup would be noted: SIGHUP was not inherited as ignored.
bool hangup_is_taken();
void unblock_signal(int signo);

// ---- modes.cpp: the terminal's modes -----------------------------------------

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

// Reads what ends a row on the output, which it returns, and the screen's
// size.
std::string_view output_start();

// ---- own_terminal.cpp, and own_terminal_linux.cpp or _none.cpp ---------------

// A description of the program's own, write-only and non-blocking, on the
// terminal that fd is on, or -1 where none can be had.
int own_terminal(int fd);
// The ways to it other than its name, where the system has them.
int own_terminal_another_way(int fd, const struct stat& given);
// open(2), but where standard input, output or error was closed the
// descriptor is another: theirs stay closed.
int open_above_standard(const char* path, int flags);

// ---- waits.cpp: waits that end when something is noted -----------------------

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
// The platform's moments as CLOCK_MONOTONIC times: a deadline ms from now,
// one of Deadline's, what is left until one, and which of two is first.
timespec monotonic_in(int ms);
timespec as_timespec(Deadline deadline);
timespec time_left(const timespec& deadline);
bool before(const timespec& one, const timespec& other);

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
