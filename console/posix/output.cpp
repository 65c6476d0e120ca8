// The screen's bytes: each row sent whole with write(2), however the
// terminal takes it, and the break key's "^C".
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "console/backend.h"
#include "console/keys.h"
#include "console/posix/posix.h"
#include "console/screen.h"

namespace {

bool output_to_terminal;
// What brings the cursor to column 1 of the next row, scrolling at the
// bottom, through the terminal's output modes.
std::string_view line_end = "\r\n";
int screen_columns = 80;
int screen_rows = 25;

// A terminal that went away is followed by its SIGHUP, from the kernel or
// from the shell; this long it may take to come.
constexpr int hangup_grace_ms = 250;

// The break is being acted on: its "^C" is on its way out.
bool breaking;

void ask_screen_size()
{
    winsize size{};
    if ((ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) ||
        (ioctl(STDIN_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0)) {
        screen_columns = size.ws_col;
        screen_rows = size.ws_row;
    } else {
        screen_columns = 80;
        screen_rows = 25;
    }
}

[[noreturn]] void fail_output(int error)
{
    // The break's own "^C" went nowhere: the break ends the program all
    // the same, and says nothing of the write.
    if (breaking) {
        give_back();
        std::exit(255);
    }
    // A noted signal outranks the write error it came with: a terminal
    // that went away fails every write, and its SIGHUP is on its way. So
    // does a break: Ctrl-C with the output in a pipeline ends the reader
    // too, and the write after it fails.
    act_on_signals();
    if (break_noted())
        act_on_break();
    if (error == EIO && hangup_is_taken() && (output_to_terminal || input_is_terminal()))
        wait_ready(-1, false, hangup_grace_ms, true);
    give_back();
    std::string message = "starship-clock: cannot write to the terminal: ";
    message += std::strerror(error);
    message += '\n';
    [[maybe_unused]] ssize_t ignored = write(STDERR_FILENO, message.data(), message.size());
    std::exit(1);
}

} // namespace

void output_start()
{
    output_to_terminal = isatty(STDOUT_FILENO) == 1;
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
}

bool output_is_terminal()
{
    return output_to_terminal;
}

std::string_view backend_line_end()
{
    return line_end;
}

// A terminal that takes nothing for a while (a stalled reader, a frozen
// connection) must not keep the program from its signals: every turn of
// the loop acts on them, and a write stuck in the kernel returns early when
// one comes.
void backend_send(std::string_view bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        act_on_signals();
        const ssize_t n = write(STDOUT_FILENO, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Someone left the terminal non-blocking: wait until it takes more.
            wait_ready(STDOUT_FILENO, true, -1, false);
        } else {
            fail_output(n < 0 ? errno : EIO);
        }
    }
}

void backend_line_shown()
{
    backend_act_on_noted_break();
    act_on_signals();
}

void backend_screen_size(int& columns, int& rows)
{
    if (take_resize_note()) {
        const int columns_before = screen_columns;
        const int rows_before = screen_rows;
        ask_screen_size();
        // A terminal wraps, cuts or rejoins what it shows when its size
        // changes: pieces of the rows would stay beside and below them.
        if (screen_columns != columns_before || screen_rows != rows_before)
            screen_redraw_all();
    }
    columns = screen_columns;
    rows = screen_rows;
}

void act_on_break()
{
    breaking = true;
    keys_discard();
    screen_discard();
    // In the background the terminal, its input and its screen are the
    // shell's: the program only ends.
    if (!in_background()) {
        if (input_is_terminal())
            tcflush(STDIN_FILENO, TCIFLUSH);
        screen_write_line_now("^C");
    }
    give_back();
    std::exit(255);
}
