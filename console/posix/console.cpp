// The console over a POSIX terminal: taken at the start, given back on
// every way out.
#include <cstdlib>

#include "console/backend.h"
#include "console/posix/posix.h"

void backend_start()
{
    take_signals();
    find_terminal();
    shorten_timer_slack();
}

TerminalFacts backend_take_terminal()
{
    take_modes();
    const std::string_view line_end = output_start();
    return {line_end, false, keyboard_sends_utf8()};
}

void backend_give_back()
{
    backend_give_back_modes();
    give_back_signals();
}

void backend_exit(int status)
{
    std::exit(status);
}
