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

void backend_take_terminal()
{
    take_modes();
    output_start();
    time_start();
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
// a program in it is never in the background: the shared console never
// asks for these.

bool backend_in_background()
{
    return false;
}

bool backend_stop(int)
{
    return false;
}

bool backend_stop_in_background()
{
    return false;
}

bool backend_take_modes_after_stop()
{
    return false;
}

void backend_die_of(int)
{
    std::exit(255);
}
