// signal_probe NAME: says "ready", and when the signal NAME (SIGABRT,
// SIGRTMIN, ...) comes, says "caught" and dies of it. The end-to-end tests
// ask it which of this machine's signals reaches a program as NAME, and
// what the program is then seen to die of: the C library keeps the lowest
// real-time signals for itself (musl one more than glibc), and qemu-user
// keeps some of the host's and carries SIGABRT on one of them.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
extern "C" void on_signal(int number)
{
    static const char caught[] = "caught\n";
    if (write(STDOUT_FILENO, caught, sizeof caught - 1) != static_cast<ssize_t>(sizeof caught - 1))
        _exit(3);  // untold, it is not a probe's answer
    signal(number, SIG_DFL);
    raise(number);
}

int number_of(const char* name)
{
    static const struct { const char* name; int number; } named[] = {
        {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}, {"SIGQUIT", SIGQUIT}, {"SIGILL", SIGILL},
        {"SIGABRT", SIGABRT}, {"SIGBUS", SIGBUS}, {"SIGFPE", SIGFPE}, {"SIGUSR1", SIGUSR1},
        {"SIGSEGV", SIGSEGV}, {"SIGUSR2", SIGUSR2}, {"SIGALRM", SIGALRM}, {"SIGTERM", SIGTERM},
        {"SIGSTKFLT", SIGSTKFLT}, {"SIGXCPU", SIGXCPU}, {"SIGVTALRM", SIGVTALRM},
        {"SIGPROF", SIGPROF}, {"SIGIO", SIGIO}, {"SIGPWR", SIGPWR},
    };
    if (std::strcmp(name, "SIGRTMIN") == 0)
        return SIGRTMIN;
    if (std::strcmp(name, "SIGRTMAX") == 0)
        return SIGRTMAX;
    for (const auto& signal : named)
        if (std::strcmp(name, signal.name) == 0)
            return signal.number;
    return 0;
}
}  // namespace

int main(int argc, char** argv)
{
    const int number = argc == 2 ? number_of(argv[1]) : 0;
    if (number == 0) {
        std::fprintf(stderr, "usage: signal_probe SIGNAME\n");
        return 2;
    }
    struct sigaction action{};
    action.sa_handler = on_signal;
    sigaction(number, &action, nullptr);
    std::puts("ready");
    std::fflush(stdout);
    for (;;)
        pause();
}
