// Signals: the handlers only note; the console acts on the notes at its own
// points. Every signal whose default would end the program with the
// terminal's modes still taken is taken, so the modes go back first.
#include <csignal>
#include <cstddef>
#include <initializer_list>

#include <unistd.h>

#include "console/posix/posix.h"

namespace {

volatile sig_atomic_t break_is_noted;
volatile sig_atomic_t fatal_noted;
volatile sig_atomic_t stop_noted;
volatile sig_atomic_t continue_noted;
volatile sig_atomic_t resize_noted;

enum class Role { break_key, ending, stop, resume, resize, write_error, fault };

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

extern "C" void note_break(int) { break_is_noted = 1; }
extern "C" void note_fatal(int signo) { fatal_noted = signo; }
extern "C" void note_stop(int signo) { stop_noted = signo; }
extern "C" void note_continue(int) { continue_noted = 1; }
extern "C" void note_resize_signal(int) { resize_noted = 1; }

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
    add_signal(SIGCONT, Role::resume);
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
    switch (entry.role) {
    case Role::break_key: action.sa_handler = note_break; break;
    case Role::ending: action.sa_handler = note_fatal; break;
    case Role::stop: action.sa_handler = note_stop; break;
    case Role::resume: action.sa_handler = note_continue; action.sa_flags = SA_RESTART; break;
    case Role::resize: action.sa_handler = note_resize_signal; action.sa_flags = SA_RESTART; break;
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
    const bool notes = entry.role == Role::break_key || entry.role == Role::ending ||
                       entry.role == Role::stop || entry.role == Role::resume;
    if (entry.taken && notes)
        sigaddset(&noting, entry.signo);
    if (entry.taken && entry.signo == SIGHUP)
        hangup_taken = true;
}

void unblock(int signo)
{
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signo);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

} // namespace

void unblock_signal(int signo)
{
    unblock(signo);
}

[[noreturn]] void die_of(int signo)
{
    give_back();
    signal(signo, SIG_DFL);
    unblock(signo);
    raise(signo);
    _exit(128 + signo);
}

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

bool break_noted()
{
    return break_is_noted != 0;
}

bool take_resize_note()
{
    if (!resize_noted)
        return false;
    resize_noted = 0;
    return true;
}

bool hangup_is_taken()
{
    return hangup_taken;
}

const sigset_t& noting_signals()
{
    return noting;
}

int fatal_signal_noted()
{
    return fatal_noted;
}

int take_stop_note()
{
    const int signo = stop_noted;
    stop_noted = 0;
    return signo;
}

void forget_continue_note()
{
    continue_noted = 0;
}

bool continue_is_noted()
{
    return continue_noted != 0;
}

void note_resize()
{
    resize_noted = 1;
}

bool anything_noted(bool with_break)
{
    return fatal_noted || stop_noted || continue_noted || (with_break && break_is_noted);
}

void act_on_signals()
{
    if (fatal_noted)
        die_of(fatal_noted);
    if (const int signo = take_stop_note())
        suspend(signo);
    // Also after a stop by something other than Ctrl-Z.
    if (continue_noted)
        resume(false);
    else if (back_in_foreground())
        resume(true);
}
