// The screen's bytes: each row sent whole with write(2), however the
// terminal takes it.
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "console/backend.h"
#include "console/notes.h"
#include "console/posix/posix.h"

namespace {

bool output_to_terminal;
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

} // namespace

std::string_view output_start()
{
    output_to_terminal = isatty(STDOUT_FILENO) == 1;
    line_end = "\r\n";
    termios modes{};
    if (output_to_terminal && tcgetattr(STDOUT_FILENO, &modes) == 0 && (modes.c_oflag & OPOST)) {
        // A line feed that the terminal turns into both (ONLCR) goes alone.
        // A carriage return that it turns into a line feed (OCRNL) cannot
        // be sent at all: then the next-line sequence does both.
        if (modes.c_oflag & ONLCR)
            line_end = "\n";
        else if (modes.c_oflag & OCRNL)
            line_end = "\x1b" "E";
    }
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
// connection) must not keep the program from its signals: a write stuck in
// the kernel returns early when one comes, and every turn of the loop looks
// for a note.
Sent backend_send(std::string_view bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (noted_since_acting())
            return {sent, Sent::noted, 0};
        const ssize_t n = write(STDOUT_FILENO, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Someone left the terminal non-blocking: wait until it takes more.
            if (wait_ready_until(STDOUT_FILENO, true, nullptr) == WaitEnd::noted)
                return {sent, Sent::noted, 0};
        } else {
            return {sent, Sent::failed, n < 0 ? errno : EIO};
        }
    }
    return {sent, Sent::all, 0};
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
