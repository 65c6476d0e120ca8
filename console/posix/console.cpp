// The console over a POSIX terminal: taken at the start, given back on
// every way out.
#include "console/console.h"

#include "console/posix/posix.h"
#include "console/screen.h"

void give_back()
{
    give_back_modes();
    give_back_signals();
}

void console_start()
{
    take_signals();
    modes_start();
    output_start();
    shorten_timer_slack();
}

int console_finish(int status)
{
    screen_send();
    if (break_noted())
        act_on_break();
    act_on_signals();
    give_back();
    return status;
}
