// The screen's bytes: each row sent whole with write(2), however the
// terminal takes it.
//
// On a terminal the rows go through a file description of the program's
// own, opened non-blocking: one that takes nothing (a stalled reader, a
// frozen connection, a line paused with Ctrl-S) never keeps the program in
// a write, and the wait for room watches the keyboard too. Where the
// terminal's output queue can be asked (a serial line), little is let
// queue there: a row is sent once what the line still has to send leaves
// room for it within about two passes, so that what reaches the screen is
// fresh and a key ends the display at once.
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "console/backend.h"
#include "console/notes.h"
#include "console/posix/posix.h"

namespace {

// About two passes of rows (75 bytes each).
constexpr long queue_most = 150;
// The longest one look at the queue waits before it asks again.
constexpr long queue_look_ms = 100;
// Until its queue has been seen to hold something, a terminal's is asked
// after each of its first sends (the banner, the first passes: a slow
// line's fills up there), then at most this often: a line may slow down.
constexpr int queue_probes_at_first = 16;
constexpr long queue_probe_ms = 1000;

bool output_to_terminal;
// Where the rows are written: the terminal's own description, or stdout.
int rows = STDOUT_FILENO;
termios output_modes;
bool output_modes_read;
long line_bytes_per_second;
// Whether the output queue has been seen to hold something: then it is
// asked before every send. Until then it is asked after a send at most once
// in a while: a pseudo-terminal's and the kernel's console's read empty.
bool queue_seen;
// The terminal took nothing of the last send's bytes, which waits for it:
// what it holds is stale.
bool stalled;
int probes;
timespec next_probe;
// What brings the cursor to column 1 of the next row, scrolling at the
// bottom, through the terminal's output modes.
std::string_view line_end = "\r\n";
ScreenSize screen_size{80, 25};

void ask_screen_size()
{
    winsize size{};
    if ((ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) ||
        (ioctl(STDIN_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0))
        screen_size = {size.ws_col, size.ws_row};
    else
        screen_size = {80, 25};
}

// The output's terminal, opened again: non-blocking, without touching the
// flags of the description the program was given, which the shell and
// others share. Where it cannot be opened as the same terminal, stdout.
void open_rows()
{
    if (rows != STDOUT_FILENO)
        return;
    const char* name = ttyname(STDOUT_FILENO);
    if (name == nullptr)
        return;
    const int own = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (own < 0)
        return;
    struct stat opened {};
    struct stat given {};
    if (fstat(own, &opened) == 0 && fstat(STDOUT_FILENO, &given) == 0 && opened.st_rdev == given.st_rdev &&
        S_ISCHR(opened.st_mode))
        rows = own;
    else
        close(own);
}

bool before(const timespec& one, const timespec& other)
{
    return one.tv_sec < other.tv_sec || (one.tv_sec == other.tv_sec && one.tv_nsec < other.tv_nsec);
}

timespec now()
{
    timespec moment{};
    clock_gettime(CLOCK_MONOTONIC, &moment);
    return moment;
}

long queued_bytes()
{
    int queued = 0;
    return ioctl(STDOUT_FILENO, TIOCOUTQ, &queued) == 0 ? queued : 0;
}

// After a send, until the queue has been seen to hold something: whether it
// does.
void probe_queue()
{
    if (queue_seen || !output_to_terminal || (probes >= queue_probes_at_first && before(now(), next_probe)))
        return;
    ++probes;
    queue_seen = queued_bytes() > 0;
    next_probe = monotonic_in(static_cast<int>(queue_probe_ms));
}

long milliseconds_between(const timespec& from, const timespec& to)
{
    return (to.tv_sec - from.tv_sec) * 1000L + (to.tv_nsec - from.tv_nsec) / 1'000'000L;
}

// Waits until the line's queue leaves room for more bytes within
// queue_most, watching the keyboard where a key ends the wait. A queue
// that has not gone down for a while is a line that takes nothing (flow
// control, a reader that stopped): stalled. (The driver moves a UART's
// FIFO-full of bytes at a time: a while is at least 32 byte times.)
WaitEnd wait_for_queue(std::size_t more, int keyboard, const timespec* deadline)
{
    const long room = queue_most > static_cast<long>(more) ? queue_most - static_cast<long>(more) : 0;
    const long per_second = line_bytes_per_second > 0 ? line_bytes_per_second : 960;
    const long standing_ms = 32 * 1000L / per_second > queue_look_ms ? 32 * 1000L / per_second : queue_look_ms;
    long least = -1;
    timespec went_down = now();
    for (;;) {
        const long queued = queued_bytes();
        if (queued <= room)
            return WaitEnd::output;
        if (least < 0 || queued < least) {
            least = queued;
            went_down = now();
        }
        stalled = milliseconds_between(went_down, now()) >= standing_ms;
        // As long as the excess takes to drain at the line's speed.
        long ms = (queued - room) * 1000 / per_second;
        ms = ms < 1 ? 1 : ms > queue_look_ms ? queue_look_ms : ms;
        timespec until = monotonic_in(static_cast<int>(ms));
        if (deadline != nullptr && before(*deadline, until))
            until = *deadline;
        const WaitEnd end = wait_ready_until(keyboard, -1, &until);
        if (end == WaitEnd::input || end == WaitEnd::noted)
            return end;
        if (deadline != nullptr && !before(now(), *deadline))
            return WaitEnd::timed_out;
        if (end == WaitEnd::failed)
            return WaitEnd::output; // no way to wait: it goes
    }
}

} // namespace

std::string_view output_start()
{
    output_to_terminal = isatty(STDOUT_FILENO) == 1;
    line_end = "\r\n";
    output_modes_read = output_to_terminal && tcgetattr(STDOUT_FILENO, &output_modes) == 0;
    if (output_modes_read && (output_modes.c_oflag & OPOST)) {
        // A line feed that the terminal turns into both (ONLCR) goes alone.
        // A carriage return that it turns into a line feed (OCRNL) cannot
        // be sent at all: then the next-line sequence does both.
        if (output_modes.c_oflag & ONLCR)
            line_end = "\n";
        else if (output_modes.c_oflag & OCRNL)
            line_end = "\x1b" "E";
    }
    line_bytes_per_second = output_modes_read ? bytes_per_second(cfgetospeed(&output_modes)) : 0;
    if (output_to_terminal)
        open_rows();
    ask_screen_size();
    return line_end;
}

bool output_is_terminal()
{
    return output_to_terminal;
}

ScreenSize backend_screen_size(bool resize_noted)
{
    // Asked only when it may have changed: a pass pays no system call.
    if (resize_noted)
        ask_screen_size();
    return screen_size;
}

// A terminal that takes nothing for a while (a stalled reader, a frozen
// connection) must not keep the program from its signals: a write that
// would wait returns at once, or one stuck in the kernel early when a
// signal comes, and every turn of the loop looks for a note.
Sent backend_send(std::string_view bytes, bool key_ends, const Deadline* deadline)
{
    timespec until{};
    const timespec* limit = nullptr;
    if (deadline != nullptr) {
        until = {static_cast<time_t>(deadline->nanoseconds / 1'000'000'000),
                 static_cast<long>(deadline->nanoseconds % 1'000'000'000)};
        limit = &until;
    }
    const int keyboard = key_ends ? STDIN_FILENO : -1;
    std::size_t sent = 0;
    // Whether the terminal took nothing for a while during this send.
    bool blocked = false;
    // Bounded, a send first waits for room: a write to a pipe that has room
    // takes a short line whole.
    if (limit != nullptr) {
        const WaitEnd room = wait_ready_until(-1, rows, limit);
        if (room == WaitEnd::noted)
            return {0, Sent::noted, 0};
        if (room == WaitEnd::timed_out)
            return {0, Sent::stalled, 0};
    }
    while (sent < bytes.size()) {
        if (noted_since_acting())
            return {sent, Sent::noted, 0, stalled};
        if (queue_seen) {
            const WaitEnd drained = wait_for_queue(bytes.size() - sent, keyboard, limit);
            blocked = blocked || stalled;
            if (drained == WaitEnd::noted)
                return {sent, Sent::noted, 0, stalled};
            if (drained == WaitEnd::timed_out)
                return {sent, Sent::stalled, 0, stalled};
            if (drained == WaitEnd::input) {
                keyboard_seen(true);
                // The row goes at once, and the key ends the display; a
                // line that takes nothing has no room for it either.
                if (stalled)
                    return {sent, Sent::stalled, 0, true};
            }
        }
        const ssize_t n = write(rows, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            stalled = false;
        } else if (n < 0 && errno == EINTR) {
            // A blocking write cut short before it wrote a byte had waited.
            stalled = blocked = true;
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The terminal takes nothing now: wait until it takes more.
            stalled = blocked = true;
            switch (wait_ready_until(keyboard, rows, limit)) {
            case WaitEnd::noted:
                return {sent, Sent::noted, 0, true};
            case WaitEnd::input:
                keyboard_seen(true);
                return {sent, Sent::stalled, 0, true};
            case WaitEnd::timed_out:
                return {sent, Sent::stalled, 0, true};
            case WaitEnd::output:
            case WaitEnd::failed:
                break;
            }
        } else {
            return {sent, Sent::failed, n < 0 ? errno : EIO};
        }
    }
    probe_queue();
    return {sent, Sent::all, 0, blocked};
}

bool backend_discard_output()
{
    if (!output_modes_read || (output_modes.c_lflag & NOFLSH))
        return false;
    stalled = false;
    return tcflush(STDOUT_FILENO, TCOFLUSH) == 0;
}

bool backend_note_may_follow(long error)
{
    return error == EIO && hangup_is_taken() && (output_to_terminal || input_is_terminal());
}

void backend_report(std::string_view what, long error)
{
    std::string message = "starship-clock: ";
    message += what;
    message += ": ";
    message += std::strerror(static_cast<int>(error));
    message += '\n';
    [[maybe_unused]] ssize_t ignored = write(STDERR_FILENO, message.data(), message.size());
}
