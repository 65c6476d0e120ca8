// Exits with status 42 when its SIGRTMIN comes: the end-to-end tests ask it
// which of this machine's signals reaches a program as its SIGRTMIN (the C
// library, and qemu-user, keep the lowest real-time signals for themselves).
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
extern "C" void on_sigrtmin(int)
{
    _exit(42);
}
}  // namespace

int main()
{
    struct sigaction action{};
    action.sa_handler = on_sigrtmin;
    sigaction(SIGRTMIN, &action, nullptr);
    std::puts("ready");
    std::fflush(stdout);
    for (;;)
        pause();
}
