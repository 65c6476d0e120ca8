// Every wait of the console that can last ends when something is noted:
// the notes are looked at with the noting signals blocked, and the wait
// itself unblocks them as it begins, so that none slips in between.
#include <csignal>
#include <cerrno>
#include <ctime>

#include "console/backend.h"
#include "console/notes.h"
#include "console/posix/posix.h"

namespace {

constexpr long nanoseconds_per_second = 1'000'000'000L;

timespec as_timespec(Deadline deadline)
{
    return {static_cast<time_t>(deadline.nanoseconds / nanoseconds_per_second),
            static_cast<long>(deadline.nanoseconds % nanoseconds_per_second)};
}

bool passed(const timespec& deadline)
{
    const timespec left = time_left(deadline);
    return left.tv_sec == 0 && left.tv_nsec == 0;
}

} // namespace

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

WaitEnd wait_ready_until(int fd, bool for_output, const timespec* deadline)
{
    for (;;) {
        sigset_t previous;
        sigprocmask(SIG_BLOCK, &noting_signals(), &previous);
        if (noted_since_acting()) {
            sigprocmask(SIG_SETMASK, &previous, nullptr);
            return WaitEnd::noted;
        }
        timespec left{};
        if (deadline != nullptr)
            left = time_left(*deadline);
        const int ready = wait_for_fd(fd, for_output, deadline != nullptr ? &left : nullptr, previous);
        const int error = errno;
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        if (ready > 0)
            return WaitEnd::ready;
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
    SleepEnd end;
    while ((end = sleep_until(until)) == SleepEnd::signal)
        if (noted_since_acting())
            return false;
    if (end == SleepEnd::slept)
        return true;
    // A sleep that cannot be made must not stop the display: wait the rest
    // in ppoll or pselect, and where even that fails, look at the clock
    // until the deadline, so that the pace holds either way.
    const WaitEnd waited = wait_ready_until(-1, false, &until);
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
    wait_ready_until(-1, false, &until);
}
