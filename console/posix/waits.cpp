// Every wait of the console that can last ends when something is noted:
// the notes are looked at with the noting signals blocked, and the wait
// itself unblocks them as it begins, so that none slips in between (but for
// waits of a few milliseconds). The display's waits watch the keyboard too.
#include <csignal>
#include <cerrno>
#include <ctime>

#include <unistd.h>

#include "console/backend.h"
#include "console/notes.h"
#include "console/posix/posix.h"

namespace {

// What the last wait that watched the keyboard saw of it.
enum class Seen { unknown, nothing, key };
Seen seen = Seen::unknown;

constexpr long nanoseconds_per_second = 1'000'000'000L;
constexpr long brief_wait_ns = 10'000'000L;

bool passed(const timespec& deadline)
{
    const timespec left = time_left(deadline);
    return left.tv_sec == 0 && left.tv_nsec == 0;
}

} // namespace

timespec as_timespec(Deadline deadline)
{
    return {static_cast<time_t>(deadline.nanoseconds / nanoseconds_per_second),
            static_cast<long>(deadline.nanoseconds % nanoseconds_per_second)};
}

bool before(const timespec& one, const timespec& other)
{
    return one.tv_sec < other.tv_sec || (one.tv_sec == other.tv_sec && one.tv_nsec < other.tv_nsec);
}

void keyboard_seen(bool key)
{
    seen = key ? Seen::key : Seen::nothing;
}

bool keyboard_seen_empty()
{
    const Seen last = seen;
    seen = Seen::unknown;
    return last == Seen::nothing;
}

void forget_keyboard_seen()
{
    seen = Seen::unknown;
}

timespec time_left(const timespec& deadline)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    timespec left{deadline.tv_sec - now.tv_sec, deadline.tv_nsec - now.tv_nsec};
    if (left.tv_nsec < 0) {
        --left.tv_sec;
        left.tv_nsec += nanoseconds_per_second;
    }
    if (left.tv_sec < 0)
        left = {};
    return left;
}

timespec monotonic_in(int ms)
{
    return as_timespec(backend_deadline_in(ms));
}

WaitEnd wait_ready_until(int in, int out, const timespec* deadline)
{
    for (;;) {
        timespec left{};
        if (deadline != nullptr)
            left = time_left(*deadline);
        // A wait of a few milliseconds at most, as each of the display's,
        // need not block the signals around its look at the notes: one that
        // comes just before it begins is acted on as the wait ends, as
        // soon, and a pass pays no two calls for it.
        const bool brief = deadline != nullptr && left.tv_sec == 0 && left.tv_nsec <= brief_wait_ns;
        sigset_t previous;
        if (!brief)
            sigprocmask(SIG_BLOCK, &noting_signals(), &previous);
        if (noted_since_acting()) {
            if (!brief)
                sigprocmask(SIG_SETMASK, &previous, nullptr);
            return WaitEnd::noted;
        }
        const int ready = wait_for_fds(in, out, deadline != nullptr ? &left : nullptr, brief ? nullptr : &previous);
        const int error = errno;
        if (!brief)
            sigprocmask(SIG_SETMASK, &previous, nullptr);
        if (ready > 0)
            return ready & ready_input ? WaitEnd::input : WaitEnd::output;
        if (ready == 0)
            return WaitEnd::timed_out;
        if (error != EINTR)
            return WaitEnd::failed;
    }
}

Deadline backend_deadline_in(int ms)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return {static_cast<std::int64_t>(now.tv_sec) * nanoseconds_per_second + now.tv_nsec +
            static_cast<std::int64_t>(ms) * 1'000'000};
}

bool backend_wait_until(Deadline deadline)
{
    if (noted_since_acting())
        return false;
    const timespec until = as_timespec(deadline);
    // The keyboard is watched as the wait goes, in the same call: a wait
    // that ends with no key has answered the key test after it. A key ends
    // only the watching, and the rest is slept.
    switch (wait_ready_until(STDIN_FILENO, -1, &until)) {
    case WaitEnd::noted:
        return false;
    case WaitEnd::timed_out:
        keyboard_seen(false);
        return true;
    case WaitEnd::input:
        keyboard_seen(true);
        break;
    case WaitEnd::output:
    case WaitEnd::failed:
        break;
    }
    SleepEnd end;
    while ((end = sleep_until(until)) == SleepEnd::signal)
        if (noted_since_acting())
            return false;
    if (end == SleepEnd::slept)
        return true;
    // A sleep that cannot be made must not stop the display: wait the rest
    // in ppoll or pselect, and where even that fails, look at the clock
    // until the deadline, so that the pace holds either way.
    const WaitEnd waited = wait_ready_until(-1, -1, &until);
    if (waited == WaitEnd::noted)
        return false;
    if (waited != WaitEnd::failed)
        return true;
    while (!passed(until))
        if (noted_since_acting())
            return false;
    return true;
}

void backend_wait_for_note(int ms)
{
    const timespec until = monotonic_in(ms);
    wait_ready_until(-1, -1, &until);
}
