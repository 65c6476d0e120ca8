// What the files of the POSIX console share with each other.
#pragma once

#include <csignal>
#include <ctime>

// ---- console.cpp: the console's life ----------------------------------------

// Gives the terminal its modes and the signals their handling back, as found.
void give_back();

// ---- modes.cpp: the terminal's modes ---------------------------------------

// Picks the terminal to take (standard input, or the output's terminal when
// the keys come from a pipe) and takes its modes.
void modes_start();
bool input_is_terminal();
// Whether the keys' bytes are UTF-8: the terminal says so (IUTF8), or the
// keys come from a pipe or a file.
bool keyboard_sends_utf8();
void take_modes();
void give_back_modes();
// After a continue: modes given back for a stop are read again (the shell
// may have changed them meanwhile), then the display's are taken. Where the
// program made no stop of its own (SIGSTOP), true when another program has
// set modes of its own meanwhile, which are then the ones to give back: it
// had the terminal, as a shell at its prompt does.
bool take_modes_after_stop();
// Whether another job has the terminal now: its modes, input and screen
// are that job's. Async-signal-safe.
bool in_background();
// Puts the found modes back from a signal handler. Async-signal-safe.
void restore_modes_in_handler();

// ---- signals.cpp: signals noted and acted on -------------------------------

void take_signals();
void give_back_signals();
bool break_noted();
// Whether a SIGWINCH came since the last call.
bool take_resize_note();
// Whether a hangup would be noted: SIGHUP was not inherited as ignored.
bool hangup_is_taken();
// The signals whose notes the waits act on.
const sigset_t& noting_signals();
bool anything_noted(bool with_break);
// Acts on everything noted but the break key, which is acted on only where
// its own rule says.
void act_on_signals();
// The notes job control takes and leaves.
int fatal_signal_noted();
// The stop signal noted (SIGTSTP, SIGTTIN), or 0.
int take_stop_note();
void forget_continue_note();
bool continue_is_noted();
void note_resize();
void unblock_signal(int signo);
// Gives the console back and dies of signo as its default action would.
[[noreturn]] void die_of(int signo);

// ---- jobs.cpp: job control -------------------------------------------------

// Ctrl-Z, or a SIGTTIN sent: gives the terminal back, stops with signo,
// and is back when continued.
void suspend(int signo);
// After a SIGCONT; stopped: whether the program itself was stopped, so
// that the screen was another job's meanwhile.
void resume(bool stopped);
// Stops as a background job does until this is the terminal's foreground
// job, or returns at once where the stop cannot happen.
void wait_for_foreground();
// Whether a job sent on with bg while SIGTTOU was ignored, so running on
// without its modes, has been given the terminal by fg, which sends a
// running job no SIGCONT.
bool back_in_foreground();

// ---- waits.cpp: waiting while acting on signals ----------------------------

// Waits until fd is ready for input (or output), or timeout_ms has passed
// (negative: no limit; fd < 0: only the time), acting on the signals noted
// meanwhile, the break key too when with_break. Returns whether fd is
// ready; an error there is left for the read or write that follows.
bool wait_ready(int fd, bool for_output, int timeout_ms, bool with_break);
// The same to a CLOCK_MONOTONIC deadline (nullptr: no limit): > 0 ready,
// 0 the deadline has passed, < 0 the wait could not be made.
int wait_ready_until(int fd, bool for_output, const timespec* deadline, bool with_break);
// A CLOCK_MONOTONIC deadline ms from now, and what is left until one.
timespec monotonic_in(int ms);
timespec time_left(const timespec& deadline);

// ---- wait_ppoll.cpp or wait_pselect.cpp ------------------------------------

// One wait for fd with the signal mask set to mask while it lasts: > 0
// ready, 0 timed out, < 0 an error in errno (EINTR for a signal).
int wait_for_fd(int fd, bool for_output, const timespec* timeout, const sigset_t& mask);
// Whether fd has input (or its end, or an error) now, without waiting.
bool input_ready_now(int fd);

// ---- sleep_clock_nanosleep.cpp or sleep_nanosleep.cpp ----------------------

enum class SleepEnd { slept, signal, failed };

// Sleeps until the CLOCK_MONOTONIC deadline, unless a signal cuts it short
// or the sleep cannot be made (a sandbox that forbids it, a preloaded
// library that turns the deadline into nonsense).
SleepEnd sleep_until(const timespec& deadline);

// ---- timer_slack_prctl.cpp or timer_slack_none.cpp -------------------------

void shorten_timer_slack();

// ---- output.cpp: the screen's bytes ----------------------------------------

void output_start();
bool output_is_terminal();
[[noreturn]] void act_on_break();
