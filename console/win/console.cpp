// The console over the Windows console: taken at the start, given back on
// every way out.
#include <cstdlib>

#include "console/backend.h"
#include "console/win/win.h"

void backend_start()
{
    find_handles();
    control_start();
}

// A row ends with CR LF; keys come whole from the console's records, and
// from a pipe or a file as bytes, read as UTF-8.
TerminalFacts backend_take_terminal()
{
    take_modes();
    output_start();
    time_start();
    return {"\r\n", input_is_console(), true};
}

void backend_give_back()
{
    backend_give_back_modes();
    control_stop();
    time_stop();
}

void backend_exit(int status)
{
    std::exit(status);
}

// ---- no job control ------------------------------------------------------------
// The Windows console notes no stop and no signal that ends the program, and
// a program in it is never in the background: the shared console finds it
// in the foreground at the start and never stops it.

bool backend_in_background()
{
    return false;
}

void backend_hold_stop(int) {}

void backend_let_stop_go(bool) {}

bool backend_stop_in_background()
{
    return false;
}

void backend_die_of(int)
{
    std::exit(255);
}
