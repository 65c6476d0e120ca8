// Job control: the stops. The terminal is the foreground job's; a job in
// the background that would touch it is stopped, as the terminal stops one
// that writes its modes. When and why the program stops is the shared
// console's (act.cpp); these only stop it.
#include <csignal>

#include <unistd.h>

#include "console/backend.h"
#include "console/posix/posix.h"

// A stop signal inherited as ignored cannot stop the program. An orphaned
// job is not stopped by the kernel, and returns at once.
bool backend_stop(int signo)
{
    struct sigaction stop_default {};
    stop_default.sa_handler = SIG_DFL;
    sigemptyset(&stop_default.sa_mask);
    struct sigaction before {};
    if (sigaction(signo, nullptr, &before) != 0 || before.sa_handler == SIG_IGN)
        return false;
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
    return true;
}

bool backend_stop_in_background()
{
    return backend_stop(SIGTTOU);
}
