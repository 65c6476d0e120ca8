// Job control: the stops. The terminal is the foreground job's; a job in
// the background that would touch it is stopped, as the terminal stops one
// that writes its modes. When and why the program stops is the shared
// console's (act.cpp); these only stop it.
#include <csignal>

#include <unistd.h>

#include "console/backend.h"
#include "console/posix/posix.h"

namespace {

// The stop held pending, or 0, and what it had before.
int held;
struct sigaction held_before;
sigset_t mask_before;

} // namespace

// Held, the stop is raised blocked, so that it stays pending: a SIGCONT
// from then on drops it in the kernel.
void backend_hold_stop(int signo)
{
    struct sigaction stop_default {};
    stop_default.sa_handler = SIG_DFL;
    sigemptyset(&stop_default.sa_mask);
    if (sigaction(signo, nullptr, &held_before) != 0)
        return;
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signo);
    sigprocmask(SIG_BLOCK, &only, &mask_before);
    sigaction(signo, &stop_default, nullptr);
    raise(signo);
    held = signo;
}

void backend_let_stop_go(bool go)
{
    if (held == 0)
        return;
    // A pending signal whose action becomes to be ignored is dropped.
    if (!go) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(held, &ignore, nullptr);
    }
    // Unblocked, what is still pending stops the program here, until it is
    // continued. An orphaned job the kernel does not stop.
    sigset_t unblocked = mask_before;
    sigdelset(&unblocked, held);
    sigprocmask(SIG_SETMASK, &unblocked, nullptr);
    sigaction(held, &held_before, nullptr);
    held = 0;
}

// A job in the background is stopped whole, as the terminal stops it for a
// write of its modes: a shell marks a job stopped, and continues it at fg,
// only once all of it has stopped.
bool backend_stop_in_background()
{
    struct sigaction stop_default {};
    stop_default.sa_handler = SIG_DFL;
    sigemptyset(&stop_default.sa_mask);
    struct sigaction before {};
    if (sigaction(SIGTTOU, nullptr, &before) != 0 || before.sa_handler == SIG_IGN)
        return false;
    sigaction(SIGTTOU, &stop_default, nullptr);
    unblock_signal(SIGTTOU);
    kill(0, SIGTTOU);
    sigaction(SIGTTOU, &before, nullptr);
    return true;
}
