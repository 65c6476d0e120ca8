// Preloaded into the program by end-to-end tests (LD_PRELOAD), to make
// happen inside it what no signal from outside can: a real fault in a call
// it makes, or a pause at a chosen point of a pass. STARSHIP_SHIM says what:
//   segv, bus, fpe, trap, abort  the display's first re-reading of the time
//                                of day faults that way inside localtime_r
//   pause-after-rows             each write that ends a pass is followed by
//                                a pause of 300 ms, before the key test
//   pause-before-key-wait        the first wait without a deadline (ppoll or
//                                pselect), the wait for the start key, is
//                                preceded by a pause of a second, under the
//                                signal mask the program has then; the file
//                                STARSHIP_SHIM_NOTES gets "pausing" as it
//                                begins and "waiting" as it ends
//   pause-after-failed-write     the first write that fails, but for one
//                                to standard error, is followed by a pause
//                                of a second before it returns; the file
//                                STARSHIP_SHIM_NOTES gets "failed" as the
//                                pause begins
//   slow-give-back               the first tcsetattr that gives line mode
//                                back (ICANON), the modes the program
//                                found, is held for a second before it
//                                goes; the file STARSHIP_SHIM_NOTES gets
//                                "holding" as the hold begins and "held" as
//                                it ends
// Unset, the library only passes every call on.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The start makes two readings; the third is the display's first re-reading.
constexpr int faulting_reading = 3;
int readings;

bool shim_is(const char* what)
{
    const char* shim = std::getenv("STARSHIP_SHIM");
    return shim != nullptr && std::strcmp(shim, what) == 0;
}

void fault()
{
    if (shim_is("segv")) {
        volatile int* volatile nowhere = nullptr;
        *nowhere = 1;
    } else if (shim_is("bus")) {
        // A page of a file that has no bytes there.
        const int fd = memfd_create("starship-shim", 0);
        auto* page = static_cast<volatile char*>(mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
        if (page != MAP_FAILED)
            page[0] = 1;
    } else if (shim_is("fpe")) {
        // Both volatile, or the division becomes a comparison.
        volatile int one = 1;
        volatile int zero = 0;
        volatile int quotient = one / zero;
        (void)quotient;
    } else if (shim_is("trap")) {
        __builtin_trap();
    } else if (shim_is("abort")) {
        std::abort();
    }
}

void pause_ms(long ms)
{
    timespec left{ms / 1000, ms % 1000 * 1'000'000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// Whether bytes end with the starship row's label and a line end (a line
// feed alone where the terminal adds the carriage return).
bool ends_a_pass(const char* bytes, size_t count)
{
    static const char label[] = "starship time";
    size_t end = count;
    if (end > 0 && bytes[end - 1] == '\n')
        --end;
    else
        return false;
    if (end > 0 && bytes[end - 1] == '\r')
        --end;
    const size_t length = sizeof label - 1;
    return end >= length && std::memcmp(bytes + end - length, label, length) == 0;
}

void note_to_test(const char* line)
{
    const char* path = std::getenv("STARSHIP_SHIM_NOTES");
    if (path == nullptr)
        return;
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t written = write(fd, line, std::strlen(line));
    close(fd);
}

void pause_before_key_wait(bool without_deadline)
{
    static bool paused;
    if (!without_deadline || paused || !shim_is("pause-before-key-wait"))
        return;
    paused = true;
    const int saved = errno;
    note_to_test("pausing\n");
    pause_ms(1000);
    note_to_test("waiting\n");
    errno = saved;
}

// What comes meanwhile is noted before the failure is acted on.
void pause_after_failed_write(int fd, ssize_t written)
{
    static bool paused;
    if (written >= 0 || fd == STDERR_FILENO || paused || !shim_is("pause-after-failed-write"))
        return;
    paused = true;
    const int saved = errno;
    note_to_test("failed\n");
    pause_ms(1000);
    errno = saved;
}

// A signal that comes meanwhile is noted before the modes go.
void hold_give_back(const termios* modes)
{
    static bool held;
    if (held || modes == nullptr || (modes->c_lflag & ICANON) == 0 || !shim_is("slow-give-back"))
        return;
    held = true;
    const int saved = errno;
    note_to_test("holding\n");
    pause_ms(1000);
    note_to_test("held\n");
    errno = saved;
}

} // namespace

extern "C" int ppoll(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask)
{
    using Real = int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "ppoll"));
    pause_before_key_wait(timeout == nullptr);
    return real(fds, count, timeout, mask);
}

extern "C" int pselect(int count, fd_set* readable, fd_set* writable, fd_set* failed, const timespec* timeout,
                       const sigset_t* mask)
{
    using Real = int (*)(int, fd_set*, fd_set*, fd_set*, const timespec*, const sigset_t*);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "pselect"));
    pause_before_key_wait(timeout == nullptr);
    return real(count, readable, writable, failed, timeout, mask);
}

extern "C" int tcsetattr(int fd, int when, const termios* modes)
{
    using Real = int (*)(int, int, const termios*);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "tcsetattr"));
    hold_give_back(modes);
    return real(fd, when, modes);
}

extern "C" tm* localtime_r(const time_t* seconds, tm* local)
{
    using Real = tm* (*)(const time_t*, tm*);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "localtime_r"));
    if (++readings == faulting_reading)
        fault();
    return real(seconds, local);
}

extern "C" ssize_t write(int fd, const void* bytes, size_t count)
{
    using Real = ssize_t (*)(int, const void*, size_t);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "write"));
    const ssize_t written = real(fd, bytes, count);
    pause_after_failed_write(fd, written);
    // (On a terminal the rows go through a descriptor of their own, not stdout.)
    if (fd != STDERR_FILENO && written == static_cast<ssize_t>(count) &&
        ends_a_pass(static_cast<const char*>(bytes), count) && shim_is("pause-after-rows")) {
        const int saved = errno;
        pause_ms(300);
        errno = saved;
    }
    return written;
}
