// The signals the console takes, and how. Their handlers only note, in the
// notes of console/notes.h; the shared console acts at its own points.
// Every signal whose default would end the program with the terminal's
// modes still taken is taken, so the modes go back first.
#include <csignal>
#include <cstddef>
#include <initializer_list>

#include <unistd.h>

#include "console/backend.h"
#include "console/notes.h"
#include "console/posix/posix.h"

namespace {

enum class Role { break_key, ending, stop, continued, resize, write_error, fault };

struct TakenSignal {
    int signo;
    Role role;
    struct sigaction previous;
    bool taken;
};

constexpr std::size_t most_signals = 96;
TakenSignal taken_signals[most_signals];
std::size_t taken_count;
sigset_t noting;
bool hangup_taken;

extern "C" void note_break(int) { note(notes.break_key); }
extern "C" void note_ending(int signo) { note(notes.ending, signo); }
extern "C" void note_stop(int signo) { note(notes.stop, signo); }
extern "C" void note_continued(int) { note_continue(); }
// A resize ends no wait: it is taken before the next rows.
extern "C" void note_resize(int) { notes.resized = true; }

// The one handler that acts: the program is dying of a fault, so put the
// modes back with async-signal-safe calls and let the default action run.
extern "C" void restore_and_crash(int signo)
{
    restore_modes_in_handler();
    raise(signo);
}

void add_signal(int signo, Role role)
{
    if (taken_count < most_signals)
        taken_signals[taken_count++] = {signo, role, {}, false};
}

void list_signals()
{
    taken_count = 0;
    add_signal(SIGINT, Role::break_key);
    for (int signo : {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU})
        add_signal(signo, Role::ending);
#ifdef SIGIO
    add_signal(SIGIO, Role::ending);
#endif
#if defined(SIGPOLL) && (!defined(SIGIO) || SIGPOLL != SIGIO)
    add_signal(SIGPOLL, Role::ending);
#endif
#ifdef SIGPWR
    add_signal(SIGPWR, Role::ending);
#endif
#ifdef SIGSTKFLT
    add_signal(SIGSTKFLT, Role::ending);
#endif
#ifdef SIGEMT
    add_signal(SIGEMT, Role::ending);
#endif
#ifdef SIGLOST
    add_signal(SIGLOST, Role::ending);
#endif
#ifdef SIGRTMIN
    for (int signo = SIGRTMIN; signo <= SIGRTMAX; ++signo)
        add_signal(signo, Role::ending);
#endif
    // A SIGTTIN sent with kill stops the program as Ctrl-Z does: the
    // terminal is given back first.
    add_signal(SIGTSTP, Role::stop);
    add_signal(SIGTTIN, Role::stop);
    add_signal(SIGCONT, Role::continued);
    add_signal(SIGWINCH, Role::resize);
    // A closed pipe and a file-size limit show up as EPIPE and EFBIG from
    // write, and are reported there.
    add_signal(SIGPIPE, Role::write_error);
    add_signal(SIGXFSZ, Role::write_error);
    for (int signo : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP})
        add_signal(signo, Role::fault);
}

void take_signal(TakenSignal& entry)
{
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    // A stop and a continue are noted in the order they come: neither's
    // handler runs inside the other's.
    if (entry.role == Role::stop || entry.role == Role::continued)
        for (int signo : {SIGTSTP, SIGTTIN, SIGCONT})
            sigaddset(&action.sa_mask, signo);
    switch (entry.role) {
    case Role::break_key: action.sa_handler = note_break; break;
    case Role::ending: action.sa_handler = note_ending; break;
    case Role::stop: action.sa_handler = note_stop; break;
    case Role::continued: action.sa_handler = note_continued; action.sa_flags = SA_RESTART; break;
    case Role::resize: action.sa_handler = note_resize; action.sa_flags = SA_RESTART; break;
    case Role::write_error: action.sa_handler = SIG_IGN; break;
    case Role::fault: action.sa_handler = restore_and_crash; action.sa_flags = SA_RESETHAND | SA_NODEFER; break;
    }
    if (sigaction(entry.signo, nullptr, &entry.previous) != 0)
        return;
    // Started with these ignored (nohup, a job without job control): keep it so.
    const bool keep_ignored = entry.role == Role::ending || entry.role == Role::stop;
    if (keep_ignored && entry.previous.sa_handler == SIG_IGN)
        return;
    entry.taken = sigaction(entry.signo, &action, nullptr) == 0;
    // The waits end for every signal that notes something to act on.
    const bool acted_on = entry.role == Role::break_key || entry.role == Role::ending ||
                          entry.role == Role::stop || entry.role == Role::continued;
    if (entry.taken && acted_on)
        sigaddset(&noting, entry.signo);
    if (entry.taken && entry.signo == SIGHUP)
        hangup_taken = true;
}

} // namespace

void take_signals()
{
    list_signals();
    sigemptyset(&noting);
    for (std::size_t i = 0; i < taken_count; ++i)
        take_signal(taken_signals[i]);
}

void give_back_signals()
{
    for (std::size_t i = 0; i < taken_count; ++i) {
        TakenSignal& entry = taken_signals[i];
        if (entry.taken)
            sigaction(entry.signo, &entry.previous, nullptr);
        entry.taken = false;
    }
    hangup_taken = false;
}

const sigset_t& noting_signals()
{
    return noting;
}

bool hangup_is_taken()
{
    return hangup_taken;
}

void unblock_signal(int signo)
{
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signo);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

[[noreturn]] void backend_die_of(int signo)
{
    signal(signo, SIG_DFL);
    unblock_signal(signo);
    raise(signo);
    _exit(128 + signo);
}
