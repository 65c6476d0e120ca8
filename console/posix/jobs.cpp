// Job control: stopped by Ctrl-Z, continued by fg or bg, started in the
// background. The terminal is the foreground job's; a job in the
// background waits, stopped, until it is its own again.
#include <csignal>

#include <unistd.h>

#include "console/posix/posix.h"
#include "console/screen.h"

namespace {

// Sent on with bg while SIGTTOU is ignored: running on without the
// terminal's modes until fg.
bool running_in_background;

// Stops the program with signo's default action; false when the stop did
// not happen (an orphaned job, or a stop signal inherited as ignored).
bool stop_until_continued(int signo)
{
    struct sigaction stop_default {};
    stop_default.sa_handler = SIG_DFL;
    sigemptyset(&stop_default.sa_mask);
    struct sigaction before {};
    if (sigaction(signo, nullptr, &before) != 0 || before.sa_handler == SIG_IGN)
        return false;
    forget_continue_note();
    sigaction(signo, &stop_default, nullptr);
    unblock_signal(signo);
    // A job in the background is stopped whole, as the terminal stops it
    // for a write of its modes: a shell marks a job stopped, and continues
    // it at fg, only once all of it has stopped.
    if (signo == SIGTTOU)
        kill(0, signo);
    else
        raise(signo);
    sigaction(signo, &before, nullptr);
    return continue_is_noted();
}

// Stops with SIGTTOU, as a background job does, until this is the
// terminal's foreground job; what is noted meanwhile comes first: the
// shell's kill of a stopped job is a signal and a SIGCONT. False when left
// in the background because the stop did not happen.
bool stop_while_in_background(bool& stopped)
{
    for (;;) {
        if (fatal_signal_noted())
            die_of(fatal_signal_noted());
        if (!in_background())
            return true;
        if (break_noted())
            act_on_break();
        take_stop_note();
        if (!stop_until_continued(SIGTTOU))
            return false;
        stopped = true;
    }
}

} // namespace

// Back from a stop. The modes are taken again, but only once this is the
// terminal's foreground job; a job sent on in the background stops until
// fg. The screen is the display's again only if something else had it.
void resume(bool stopped)
{
    forget_continue_note();
    running_in_background = !stop_while_in_background(stopped);
    if (running_in_background)
        return;
    // Stopped by something else than Ctrl-Z (SIGSTOP): another program's
    // modes on the terminal show that it had the screen meanwhile.
    if (take_modes_after_stop())
        stopped = true;
    note_resize();
    if (stopped)
        screen_redraw_all();
}

void suspend(int signo)
{
    give_back_modes();
    resume(stop_until_continued(signo));
}

bool back_in_foreground()
{
    return running_in_background && !in_background();
}

void wait_for_foreground()
{
    bool stopped = false;
    stop_while_in_background(stopped);
    forget_continue_note();
}
