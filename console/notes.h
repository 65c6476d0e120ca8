// What has happened to the console and is still to be acted on: one record,
// written by the platform where it learns of it (a signal handler, the
// Windows console's control handler on a thread of its own) and read and
// cleared by the shared console, which alone acts on it (console/act.h).
#pragma once

#include <atomic>

struct Notes {
    std::atomic<bool> break_key; // Ctrl-C, Ctrl-Break
    std::atomic<int> ending;     // a signal that ends the program (a hang-up among them), or 0
    std::atomic<int> stop;       // a stop signal (SIGTSTP, SIGTTIN), or 0
    // SIGCONTs so far: one since a stop's note drops that stop, and one
    // since the shared console last took one is a continue to act on.
    std::atomic<unsigned> continues;
    std::atomic<bool> resized;   // the screen's size may have changed (taken before the next rows)
    // Moves on with every note but a resize; the platform's waits end when
    // it has moved since the shared console last acted.
    std::atomic<unsigned> count;
    unsigned count_acted_on; // the count when the shared console last acted
};

// Every note may be set from a signal handler.
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
              std::atomic<unsigned>::is_always_lock_free);

extern Notes notes;

// A note, from wherever the platform learns of it.
inline void note(std::atomic<bool>& what)
{
    what = true;
    ++notes.count;
}

inline void note(std::atomic<int>& what, int signo)
{
    what = signo;
    ++notes.count;
}

// A continue drops a stop noted before it, as the kernel drops a stop
// signal still pending when SIGCONT comes: the program is running, and a
// stop acted on after the continue would stop it again with nothing to
// continue it.
inline void note_continue()
{
    notes.stop = 0;
    ++notes.continues;
    ++notes.count;
}

// Takes a note: its value, and the note cleared.
inline bool take(std::atomic<bool>& what)
{
    return what && what.exchange(false);
}

inline int take(std::atomic<int>& what)
{
    return what ? what.exchange(0) : 0;
}

// Whether something has been noted since the shared console last acted:
// a wait of the platform's returns at once when it has.
inline bool noted_since_acting()
{
    return notes.count.load() != notes.count_acted_on;
}

// Nothing noted, and nothing left to act on: as at the program's start,
// for the tests.
inline void reset_notes()
{
    notes.break_key = false;
    notes.ending = 0;
    notes.stop = 0;
    notes.resized = false;
    notes.count_acted_on = notes.count;
}
