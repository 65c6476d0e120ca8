// What the files of the Windows console give each other, room by room. Each
// also supplies its part of console/backend.h, the part of its concern:
// the linker says what is missing.
#pragma once

#include <windows.h>

// ---- console.cpp: the console's life ------------------------------------------
// the job control it has none of.

// ---- modes.cpp: the console's handles and modes --------------------------------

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

void control_start();
void control_stop();
// Signalled when a break is noted, so that a wait for a key ends.
HANDLE break_event();
// Around a read that nothing else can wake: while it lasts, a break
// cancels it.
void break_cancels_read(bool reading);

// ---- vt_output.cpp: whether the console carries out the screen's sequences -----

// Asks the console to carry out the screen writer's VT sequences itself;
// false where it cannot, and the console API does them instead. (The tests'
// build of a console without them puts a refusal in its place.)
bool take_vt_output(HANDLE output, DWORD found_mode);

// ---- output.cpp: the screen's bytes --------------------------------------------

// Reads the colour a clear fills with. A console without VT processing of
// its own (before Windows 10) is driven through the console API instead.
void output_start();

// ---- input.cpp: the keys ---------------------------------------------------------

// ---- time.cpp: the waits and the time of day -------------------------------------

void time_start();
void time_stop();
