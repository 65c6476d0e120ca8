// Every wait of the console that can last acts on the signals noted while
// it waits: the notes are tested with the noting signals blocked, and the
// wait itself unblocks them as it begins, so none slips in between.
#include <csignal>
#include <cerrno>
#include <ctime>

#include "console/posix/posix.h"

timespec time_left(const timespec& deadline)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    timespec left{deadline.tv_sec - now.tv_sec, deadline.tv_nsec - now.tv_nsec};
    if (left.tv_nsec < 0) {
        --left.tv_sec;
        left.tv_nsec += 1'000'000'000L;
    }
    if (left.tv_sec < 0)
        left = {};
    return left;
}

timespec monotonic_in(int ms)
{
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += static_cast<long>(ms % 1000) * 1'000'000L;
    if (deadline.tv_nsec >= 1'000'000'000L) {
        ++deadline.tv_sec;
        deadline.tv_nsec -= 1'000'000'000L;
    }
    return deadline;
}

int wait_ready_until(int fd, bool for_output, const timespec* deadline, bool with_break)
{
    for (;;) {
        sigset_t previous;
        sigprocmask(SIG_BLOCK, &noting_signals(), &previous);
        if (anything_noted(with_break)) {
            sigprocmask(SIG_SETMASK, &previous, nullptr);
            if (with_break && break_noted())
                act_on_break();
            act_on_signals();
            continue;
        }
        timespec left{};
        if (deadline != nullptr)
            left = time_left(*deadline);
        const int ready = wait_for_fd(fd, for_output, deadline != nullptr ? &left : nullptr, previous);
        const int error = errno;
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        if (ready >= 0)
            return ready > 0 ? 1 : 0;
        if (error != EINTR)
            return -1;
    }
}

bool wait_ready(int fd, bool for_output, int timeout_ms, bool with_break)
{
    const timespec deadline = monotonic_in(timeout_ms < 0 ? 0 : timeout_ms);
    return wait_ready_until(fd, for_output, timeout_ms < 0 ? nullptr : &deadline, with_break) != 0;
}
