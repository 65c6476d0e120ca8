// What the files of the Windows console share with each other.
#pragma once

#include <windows.h>

// ---- console.cpp: the console's life ---------------------------------------

HANDLE input_handle();
HANDLE output_handle();
bool input_is_console();
// Gives both console modes, the break handling and the timer back as found.
void give_back();

// ---- control.cpp: the break key and the window's close ----------------------

void control_start();
void control_stop();
bool break_noted();
// Whether a break is noted, or comes within a short while.
bool break_noted_within_grace();
// Signalled when a break is noted, so that a wait for a key ends.
HANDLE break_event();
// Around a read that nothing else can wake: a break cancels it.
void blocking_read(bool begins);

// ---- vt_output.cpp: how the screen's sequences are carried out -------------

// Asks the console to carry out the screen writer's VT sequences itself;
// false where it cannot, and the console API does them instead.
bool take_vt_output(HANDLE output, DWORD found_mode);

// ---- output.cpp: the screen's bytes -----------------------------------------

// vt: the console does VT processing itself; a console without it (before
// Windows 10) is driven through the console API instead.
void output_start(bool output_is_console, bool vt);
[[noreturn]] void act_on_break();

// ---- time.cpp: the waits -----------------------------------------------------

void time_start();
void time_stop();
