// Keys from standard input: a terminal without line input or echo, or
// whatever else it is (a pipe, a file), whose end stands in for a key.
#include <cerrno>
#include <ctime>

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "console/backend.h"
#include "console/posix/posix.h"

namespace {

// Bytes of one escape sequence arrive together; a longer gap ends the key.
// On a slow line they come a byte time apart, or a little more: the burst
// is then three byte times long (100 ms at 300 baud, where a byte takes
// 33 ms), each gap measured from the byte before it.
constexpr int burst_ms = 25;
constexpr int burst_bytes = 3;

int burst_length_ms()
{
    const long per_second = keyboard_bytes_per_second();
    const long slow = per_second > 0 ? (burst_bytes * 1000L + per_second - 1) / per_second : 0;
    return slow > burst_ms ? static_cast<int>(slow) : burst_ms;
}

} // namespace

KeyByte backend_read_key_byte(unsigned char& byte, bool first)
{
    forget_keyboard_seen();
    const int burst = first ? 0 : burst_length_ms();
    for (;;) {
        const timespec burst_end = monotonic_in(burst);
        const WaitEnd ready = wait_ready_until(STDIN_FILENO, -1, first ? nullptr : &burst_end);
        if (ready == WaitEnd::noted)
            return KeyByte::noted;
        // A wait that cannot be made leaves the read to wait for a first
        // byte; the rest of a burst is only what is there already.
        if (ready == WaitEnd::timed_out || (ready == WaitEnd::failed && !first && !input_ready_now(STDIN_FILENO)))
            return KeyByte::burst_over;
        const ssize_t n = read(STDIN_FILENO, &byte, 1);
        if (n == 1)
            return KeyByte::read;
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        return KeyByte::ended; // end of file, or the terminal went away
    }
}

// A terminal's keys come as bytes: never asked for whole.
KeyEnd backend_read_whole_key(WholeKey&)
{
    return KeyEnd::ended;
}

bool backend_key_waiting()
{
    // The wait before it watched the keyboard to its end: nothing came.
    if (keyboard_seen_empty() || !input_ready_now(STDIN_FILENO))
        return false;
    // A terminal that went away is no key when the rows go to it: the next
    // row's write finds it gone and says so, or its SIGHUP ends the
    // program. Where they go elsewhere, its end is the end of the keys, as
    // a pipe's is. Asked only when the terminal has something to say, so no
    // pass pays for it.
    int waiting = 0;
    return !keyboard_is_the_screen() || ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0;
}

void backend_discard_typed_keys()
{
    forget_keyboard_seen();
    if (input_is_terminal())
        tcflush(STDIN_FILENO, TCIFLUSH);
}

// A terminal that went away has its SIGHUP noted by now, or soon after the
// next write.
bool backend_end_of_input_may_be_noted()
{
    return false;
}
