// What the files of the Windows console give each other, room by room. Each
// also supplies its part of console/backend.h, named in its own section.
#pragma once

#include <windows.h>

// ---- console.cpp: the console's life ------------------------------------------
// backend_start, backend_take_terminal, backend_give_back, backend_exit, and
// the job control it has none of.

// ---- modes.cpp: the console's handles and modes --------------------------------
// backend_give_back_modes.

void find_handles();
// Takes the display's input mode, and VT output where the console has it.
void take_modes();
HANDLE input_handle();
HANDLE output_handle();
bool input_is_console();
bool output_is_console();
// Whether the console carries out the screen's VT sequences itself.
bool output_does_vt();

// ---- control.cpp: the break key and the window's close -------------------------
// backend_wait_for_note.

void control_start();
void control_stop();
// Signalled when a break is noted, so that a wait for a key ends.
HANDLE break_event();
// Around a read that nothing else can wake: a break cancels it.
void blocking_read(bool begins);

// ---- vt_output.cpp: whether the console carries out the screen's sequences -----

// Asks the console to carry out the screen writer's VT sequences itself;
// false where it cannot, and the console API does them instead. (The tests'
// build of a console without them puts a refusal in its place.)
bool take_vt_output(HANDLE output, DWORD found_mode);

// ---- output.cpp: the screen's bytes --------------------------------------------
// backend_screen_size, backend_send,
// backend_note_may_follow, backend_report.

// Reads the colour a clear fills with. A console without VT processing of
// its own (before Windows 10) is driven through the console API instead.
void output_start();

// ---- input.cpp: the keys ---------------------------------------------------------
// backend_read_key_byte, backend_read_whole_key, backend_key_waiting,
// backend_discard_typed_keys, backend_note_may_follow_end_of_input.

// ---- time.cpp: the waits and the time of day -------------------------------------
// backend_deadline_in, backend_wait_until, backend_time_of_day.

void time_start();
void time_stop();
