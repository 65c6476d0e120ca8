// The console's handles and both of its modes: as found, and the display's.
#include "console/backend.h"
#include "console/win/win.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_INPUT
#define ENABLE_VIRTUAL_TERMINAL_INPUT 0x0200
#endif

namespace {

HANDLE input;
HANDLE output;
bool input_console;
bool output_console;
bool output_vt;
DWORD found_input_mode;
DWORD found_output_mode;
bool input_mode_taken;
bool output_mode_taken;

} // namespace

void find_handles()
{
    input = GetStdHandle(STD_INPUT_HANDLE);
    output = GetStdHandle(STD_OUTPUT_HANDLE);
}

void take_modes()
{
    // Keys one at a time without echo, as key events; processed input stays,
    // so that Ctrl-C reaches the break handler.
    input_console = GetConsoleMode(input, &found_input_mode) != 0;
    if (input_console) {
        const DWORD mode = (found_input_mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                                   ENABLE_VIRTUAL_TERMINAL_INPUT)) |
                           ENABLE_PROCESSED_INPUT;
        input_mode_taken = SetConsoleMode(input, mode) != 0;
    }
    output_console = GetConsoleMode(output, &found_output_mode) != 0;
    output_vt = output_console && take_vt_output(output, found_output_mode);
    output_mode_taken = output_vt;
}

HANDLE input_handle()
{
    return input;
}

HANDLE output_handle()
{
    return output;
}

bool input_is_console()
{
    return input_console;
}

bool output_is_console()
{
    return output_console;
}

bool output_does_vt()
{
    return output_vt;
}

void backend_give_back_modes()
{
    if (input_mode_taken)
        SetConsoleMode(input, found_input_mode);
    if (output_mode_taken)
        SetConsoleMode(output, found_output_mode);
    input_mode_taken = output_mode_taken = false;
}
