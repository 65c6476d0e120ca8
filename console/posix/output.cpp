// The screen's bytes: written with write(2), however the terminal takes it.
//
// On a terminal the rows go through a file description of the program's
// own, opened non-blocking (own_terminal.cpp): one that takes nothing (a
// stalled reader, a frozen connection, a line paused with Ctrl-S) never
// keeps the program in a write, and the wait for room watches the keyboard
// too. Where no description of its own can be had, the one it was given is
// made non-blocking for each write alone. Where the terminal's output queue
// can be asked (a serial line), little is let queue there (queue_rule.h),
// so that what reaches the screen is fresh and a key ends the display at
// once.
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "console/backend.h"
#include "console/notes.h"
#include "console/posix/posix.h"
#include "console/posix/queue_rule.h"

namespace {

struct Output {
    bool is_terminal = false;
    // Where the rows are written, and whether it is the program's own
    // description or the one it was given.
    int fd = STDOUT_FILENO;
    bool own = false;
    termios modes{};
    bool modes_read = false;
    long line_bytes_per_second = 0;
    QueueProbe probe;
    ScreenSize size{80, 25};
};

Output output;

// What ends a send early: a key (the keyboard, or -1), a deadline (or
// nullptr).
struct Watch {
    int keyboard;
    const timespec* until;
};

void ask_screen_size()
{
    winsize size{};
    if ((ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) ||
        (ioctl(STDIN_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0))
        output.size = {size.ws_col, size.ws_row};
    else
        output.size = {80, 25};
}

long queued_bytes()
{
    int queued = 0;
    return ioctl(output.fd, TIOCOUTQ, &queued) == 0 ? queued : 0;
}

// A write that returns at once when the terminal takes nothing: on a
// description the program was given, which the shell and others share,
// non-blocking for this write alone.
ssize_t write_at_once(std::string_view bytes)
{
    if (output.own || !output.is_terminal)
        return write(output.fd, bytes.data(), bytes.size());
    const int flags = fcntl(output.fd, F_GETFL);
    if (flags >= 0 && !(flags & O_NONBLOCK))
        fcntl(output.fd, F_SETFL, flags | O_NONBLOCK);
    const ssize_t written = write(output.fd, bytes.data(), bytes.size());
    const int error = errno;
    if (flags >= 0 && !(flags & O_NONBLOCK))
        fcntl(output.fd, F_SETFL, flags);
    errno = error;
    return written;
}

// Waits watching as the send says; false where the send ends there, with
// how it ended in sent.
bool wait_watching(const Watch& watch, int out, const timespec* until, Sent& sent)
{
    switch (wait_ready_until(watch.keyboard, out, until)) {
    case WaitEnd::noted:
        sent.how = Sent::noted;
        return false;
    case WaitEnd::input:
        keyboard_seen(true);
        sent.how = Sent::gave_up;
        return false;
    case WaitEnd::timed_out:
        if (until != watch.until)
            return true; // a look's end, not the send's
        sent.how = Sent::gave_up;
        return false;
    case WaitEnd::output:
    case WaitEnd::failed: // no way to wait: the write says
        return true;
    }
    return true;
}

// On a line whose queue can be asked: waits until it leaves room for more
// bytes within queue_most. A key typed while it drains lets the row go at
// once, and ends the send only where the line takes nothing.
bool wait_for_queue(std::size_t more, const Watch& watch, Sent& sent)
{
    const long room = queue_most > static_cast<long>(more) ? queue_most - static_cast<long>(more) : 0;
    QueueWatch readings;
    for (;;) {
        const long queued = queued_bytes();
        if (queued <= room)
            return true;
        const std::int64_t now = backend_deadline_in(0).nanoseconds;
        if (queue_stands(readings, queued, now, output.line_bytes_per_second))
            sent.took_nothing = true;
        timespec look = monotonic_in(static_cast<int>(queue_wait_ms(queued, room, output.line_bytes_per_second)));
        const timespec* until = watch.until != nullptr && before(*watch.until, look) ? watch.until : &look;
        if (!wait_watching(watch, -1, until, sent)) {
            if (sent.how == Sent::gave_up && watch.until == nullptr && !sent.took_nothing) {
                sent.how = Sent::all; // a key: the row goes, and the key ends the display
                return true;
            }
            return false;
        }
    }
}

// The one write loop: as many bytes as the output takes, until it has them
// all, something is noted, the watch ends it or a write fails. A write cut
// short by a signal had waited, as one that would wait does.
Sent send_watching(std::string_view bytes, const Watch& watch)
{
    Sent sent{0, Sent::all, 0};
    while (sent.count < bytes.size()) {
        if (noted_since_acting()) {
            sent.how = Sent::noted;
            return sent;
        }
        if (output.probe.seen && !wait_for_queue(bytes.size() - sent.count, watch, sent))
            return sent;
        const ssize_t n = write_at_once(bytes.substr(sent.count));
        if (n > 0) {
            sent.count += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            sent.took_nothing = true;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            sent.took_nothing = true;
            if (!wait_watching(watch, output.fd, watch.until, sent))
                return sent;
        } else {
            sent.how = Sent::failed;
            sent.error = n < 0 ? errno : EIO;
            return sent;
        }
    }
    const std::int64_t now = backend_deadline_in(0).nanoseconds;
    if (output.is_terminal && queue_probe_due(output.probe, now))
        queue_probed(output.probe, queued_bytes(), now);
    return sent;
}

} // namespace

std::string_view output_start()
{
    output.is_terminal = isatty(STDOUT_FILENO) == 1;
    output.modes_read = output.is_terminal && tcgetattr(STDOUT_FILENO, &output.modes) == 0;
    std::string_view line_end = "\r\n";
    if (output.modes_read && (output.modes.c_oflag & OPOST)) {
        // A line feed that the terminal turns into both (ONLCR) goes alone.
        // A carriage return that it turns into a line feed (OCRNL) cannot
        // be sent at all: then the next-line sequence does both.
        if (output.modes.c_oflag & ONLCR)
            line_end = "\n";
        else if (output.modes.c_oflag & OCRNL)
            line_end = "\x1b" "E";
    }
    output.line_bytes_per_second = output.modes_read ? bytes_per_second(cfgetospeed(&output.modes)) : 0;
    if (output.is_terminal && !output.own) {
        const int own = own_terminal(STDOUT_FILENO);
        if (own >= 0) {
            output.fd = own;
            output.own = true;
        }
    }
    ask_screen_size();
    return line_end;
}

ScreenSize backend_screen_size(bool resize_noted)
{
    // Asked only when it may have changed: a pass pays no system call.
    if (resize_noted)
        ask_screen_size();
    return output.size;
}

Sent backend_send_row(std::string_view bytes, bool key_ends)
{
    return send_watching(bytes, {key_ends ? STDIN_FILENO : -1, nullptr});
}

Sent backend_send_until(std::string_view bytes, Deadline deadline)
{
    const timespec until = as_timespec(deadline);
    // First the wait for room: a write to a pipe that has room takes a
    // short line whole.
    Sent sent{0, Sent::all, 0};
    if (!wait_watching({-1, &until}, output.fd, &until, sent))
        return sent;
    return send_watching(bytes, {-1, &until});
}

bool backend_discard_output()
{
    // As the terminal's modes say now: noflsh may have been set since the
    // start, from another terminal.
    termios now{};
    if (!output.is_terminal || tcgetattr(output.fd, &now) != 0 || (now.c_lflag & NOFLSH))
        return false;
    return tcflush(output.fd, TCOFLUSH) == 0;
}

bool backend_write_failure_may_be_noted(long error)
{
    return error == EIO && hangup_is_taken() && (output.is_terminal || input_is_terminal());
}

void backend_report(std::string_view what, long error)
{
    std::string message(what);
    message += ": ";
    message += std::strerror(static_cast<int>(error));
    message += '\n';
    [[maybe_unused]] ssize_t ignored = write(STDERR_FILENO, message.data(), message.size());
}
