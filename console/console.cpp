// The console over a POSIX terminal: ANSI escape sequences for the screen,
// termios for the keyboard, monotonic sleeps for the waits.
#include "console/console.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include "console/key_scan.h"

namespace {

// ---- state ---------------------------------------------------------------

bool input_is_terminal;
termios found_modes;
termios clock_modes;
volatile sig_atomic_t modes_are_ours;

int screen_columns = 80;
int screen_rows = 25;

std::string line_buffer;
// What ends a line on the screen: carriage return and line feed. A terminal
// that turns a line feed into both already (ONLCR) is sent the line feed alone.
std::string_view line_end = "\r\n";

constexpr std::size_t key_buffer_size = 64;
unsigned char key_bytes[key_buffer_size];
std::size_t key_count;
bool second_part_waiting;
char second_part;
bool input_ended;

// Bytes of one escape sequence arrive together; a longer gap ends the key.
constexpr int burst_ms = 25;

volatile sig_atomic_t break_noted;
volatile sig_atomic_t fatal_noted;
volatile sig_atomic_t stop_noted;
volatile sig_atomic_t continue_noted;
volatile sig_atomic_t resize_noted;

struct TakenSignal {
    int signo;
    struct sigaction previous;
    bool taken;
};

TakenSignal taken_signals[] = {
    {SIGINT, {}, false},  {SIGTERM, {}, false}, {SIGHUP, {}, false},  {SIGQUIT, {}, false},
    {SIGTSTP, {}, false}, {SIGCONT, {}, false}, {SIGWINCH, {}, false}, {SIGPIPE, {}, false},
    {SIGSEGV, {}, false}, {SIGBUS, {}, false},  {SIGFPE, {}, false},  {SIGILL, {}, false},
    {SIGABRT, {}, false},
};

// ---- signal handlers: they only note -------------------------------------

extern "C" void note_break(int) { break_noted = 1; }
extern "C" void note_fatal(int signo) { fatal_noted = signo; }
extern "C" void note_stop(int) { stop_noted = 1; }
extern "C" void note_continue(int) { continue_noted = 1; }
extern "C" void note_resize(int) { resize_noted = 1; }

// The one handler that acts: the program is dying of a fault, so put the
// modes back with async-signal-safe calls and let the default action run.
extern "C" void restore_and_crash(int signo)
{
    if (modes_are_ours)
        tcsetattr(STDIN_FILENO, TCSANOW, &found_modes);
    raise(signo);
}

// ---- terminal modes and signals ------------------------------------------

// Keys come one at a time without echo; ISIG stays, so Ctrl-C is SIGINT.
void derive_clock_modes()
{
    clock_modes = found_modes;
    clock_modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    clock_modes.c_cc[VMIN] = 1;
    clock_modes.c_cc[VTIME] = 0;
}

void take_modes()
{
    if (!input_is_terminal)
        return;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &clock_modes) == 0)
        modes_are_ours = 1;
}

void give_back_modes()
{
    if (modes_are_ours) {
        modes_are_ours = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &found_modes);
    }
}

void take_signal(TakenSignal& entry)
{
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    switch (entry.signo) {
    case SIGINT: action.sa_handler = note_break; break;
    case SIGTERM:
    case SIGHUP:
    case SIGQUIT: action.sa_handler = note_fatal; break;
    case SIGTSTP: action.sa_handler = note_stop; break;
    case SIGCONT: action.sa_handler = note_continue; action.sa_flags = SA_RESTART; break;
    case SIGWINCH: action.sa_handler = note_resize; action.sa_flags = SA_RESTART; break;
    // A closed pipe shows up as EPIPE from write, and is reported there.
    case SIGPIPE: action.sa_handler = SIG_IGN; break;
    default: action.sa_handler = restore_and_crash; action.sa_flags = SA_RESETHAND | SA_NODEFER; break;
    }
    if (sigaction(entry.signo, nullptr, &entry.previous) != 0)
        return;
    // Started with these ignored (nohup, a job without job control): keep it so.
    const bool keep_ignored = entry.signo == SIGTERM || entry.signo == SIGHUP ||
                              entry.signo == SIGQUIT || entry.signo == SIGTSTP;
    if (keep_ignored && entry.previous.sa_handler == SIG_IGN)
        return;
    entry.taken = sigaction(entry.signo, &action, nullptr) == 0;
}

void give_back_signals()
{
    for (TakenSignal& entry : taken_signals) {
        if (entry.taken)
            sigaction(entry.signo, &entry.previous, nullptr);
        entry.taken = false;
    }
}

void give_back()
{
    give_back_modes();
    give_back_signals();
}

void ask_screen_size()
{
    resize_noted = 0;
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

[[noreturn]] void die_of(int signo)
{
    give_back();
    signal(signo, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signo);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signo);
    _exit(128 + signo);
}

void suspend()
{
    stop_noted = 0;
    give_back_modes();
    struct sigaction stop_default {};
    stop_default.sa_handler = SIG_DFL;
    sigemptyset(&stop_default.sa_mask);
    struct sigaction ours {};
    sigaction(SIGTSTP, &stop_default, &ours);
    raise(SIGTSTP);
    // Here again after fg: the shell may have changed the modes meanwhile.
    sigaction(SIGTSTP, &ours, nullptr);
    continue_noted = 0;
    if (input_is_terminal && tcgetattr(STDIN_FILENO, &found_modes) == 0)
        derive_clock_modes();
    take_modes();
    resize_noted = 1;
}

// Everything noted but the break key, which is acted on only where the
// break key's own rule says.
void act_on_signals()
{
    if (fatal_noted)
        die_of(fatal_noted);
    if (stop_noted)
        suspend();
    if (continue_noted) {
        // Stopped by something other than Ctrl-Z: the modes may be gone.
        continue_noted = 0;
        take_modes();
        resize_noted = 1;
    }
}

// ---- output --------------------------------------------------------------

[[noreturn]] void fail_output(int error)
{
    give_back();
    std::string message = "starship-clock: cannot write to the terminal: ";
    message += std::strerror(error);
    message += '\n';
    [[maybe_unused]] ssize_t ignored = write(STDERR_FILENO, message.data(), message.size());
    std::exit(1);
}

void send_line_buffer()
{
    std::size_t sent = 0;
    while (sent < line_buffer.size()) {
        const ssize_t n = write(STDOUT_FILENO, line_buffer.data() + sent, line_buffer.size() - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            act_on_signals();
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Someone left the terminal non-blocking: wait until it takes more.
            pollfd out{STDOUT_FILENO, POLLOUT, 0};
            poll(&out, 1, -1);
        } else {
            fail_output(n < 0 ? errno : EIO);
        }
    }
    line_buffer.clear();
}

[[noreturn]] void act_on_break()
{
    if (input_is_terminal)
        tcflush(STDIN_FILENO, TCIFLUSH);
    key_count = 0;
    second_part_waiting = false;
    line_buffer += "^C";
    line_buffer += line_end;
    send_line_buffer();
    give_back();
    std::exit(255);
}

// ---- input ---------------------------------------------------------------

bool anything_noted()
{
    return break_noted || fatal_noted || stop_noted || continue_noted;
}

// Blocks until standard input has a byte, acting on the break key and the
// other signals while it waits; ppoll closes the gap between the check of
// the flags and the wait.
void wait_for_input()
{
    sigset_t noted;
    sigemptyset(&noted);
    for (int signo : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT})
        sigaddset(&noted, signo);
    for (;;) {
        sigset_t previous;
        sigprocmask(SIG_BLOCK, &noted, &previous);
        if (anything_noted()) {
            sigprocmask(SIG_SETMASK, &previous, nullptr);
            if (break_noted)
                act_on_break();
            act_on_signals();
            continue;
        }
        pollfd in{STDIN_FILENO, POLLIN, 0};
        const int ready = ppoll(&in, 1, nullptr, &previous);
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        if (ready < 0 && errno == EINTR)
            continue;
        return;
    }
}

// Reads one more byte of the current key. Blocking for its first byte;
// after that only what follows within the burst.
bool read_key_byte(bool first)
{
    if (key_count == key_buffer_size || input_ended)
        return false;
    for (;;) {
        if (first) {
            wait_for_input();
        } else {
            pollfd in{STDIN_FILENO, POLLIN, 0};
            if (poll(&in, 1, burst_ms) <= 0)
                return false;
        }
        const ssize_t n = read(STDIN_FILENO, key_bytes + key_count, 1);
        if (n == 1) {
            ++key_count;
            return true;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        input_ended = true; // end of file, or the terminal went away
        return false;
    }
}

} // namespace

// ---- the console operations ----------------------------------------------

void console_start()
{
    input_is_terminal = isatty(STDIN_FILENO) == 1;
    if (input_is_terminal && tcgetattr(STDIN_FILENO, &found_modes) != 0)
        input_is_terminal = false;
    for (TakenSignal& entry : taken_signals)
        take_signal(entry);
    if (input_is_terminal) {
        derive_clock_modes();
        take_modes();
    }
    termios output_modes{};
    if (isatty(STDOUT_FILENO) == 1 && tcgetattr(STDOUT_FILENO, &output_modes) == 0 &&
        (output_modes.c_oflag & OPOST) && (output_modes.c_oflag & ONLCR) &&
        !(output_modes.c_oflag & (OCRNL | ONLRET)))
        line_end = "\n";
    ask_screen_size();
    // The default 50 us of timer slack lands on every wait of every pass.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    line_buffer.reserve(128);
}

void console_write(std::string_view text)
{
    line_buffer.append(text);
}

void console_end_line()
{
    line_buffer += line_end;
    send_line_buffer();
    if (break_noted)
        act_on_break();
    act_on_signals();
}

void console_clear()
{
    line_buffer += "\x1b[H\x1b[2J";
    send_line_buffer();
}

void console_goto(int column, int row)
{
    if (resize_noted)
        ask_screen_size();
    if (column < 1 || row < 1 || column > screen_columns || row > screen_rows)
        return;
    if (column == 1 && row == 1) {
        line_buffer += "\x1b[H";
        return;
    }
    char sequence[32];
    const int length = std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row, column);
    line_buffer.append(sequence, static_cast<std::size_t>(length));
}

char key_read()
{
    if (break_noted)
        act_on_break();
    if (second_part_waiting) {
        second_part_waiting = false;
        return second_part;
    }
    if (!line_buffer.empty())
        send_line_buffer();
    if (key_count == 0 && !read_key_byte(true)) {
        if (break_noted)
            act_on_break();
        return '\x04'; // end of input stands in for a key
    }
    KeyScan scan = key_scan(key_bytes, key_count, false);
    while (scan.need_more)
        scan = key_scan(key_bytes, key_count, !read_key_byte(false));
    char key = static_cast<char>(key_bytes[0]);
    if (scan.two_part) {
        second_part = static_cast<char>(key_bytes[scan.length - 1]);
        second_part_waiting = true;
        key = 0;
    }
    key_count -= scan.length;
    std::memmove(key_bytes, key_bytes + scan.length, key_count);
    if (break_noted)
        act_on_break();
    return key;
}

bool key_waiting()
{
    act_on_signals();
    if (second_part_waiting || key_count > 0 || input_ended)
        return true;
    pollfd in{STDIN_FILENO, POLLIN, 0};
    int ready;
    do
        ready = poll(&in, 1, 0);
    while (ready < 0 && errno == EINTR);
    // End of input, a closed descriptor or a hung-up terminal count as a key.
    return ready != 0;
}

void wait_ms(int count)
{
    if (count <= 0)
        return;
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += count / 1000;
    deadline.tv_nsec += static_cast<long>(count % 1000) * 1'000'000L;
    if (deadline.tv_nsec >= 1'000'000'000L) {
        ++deadline.tv_sec;
        deadline.tv_nsec -= 1'000'000'000L;
    }
    // An absolute deadline makes an interrupted sleep sleep only the rest.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR)
        act_on_signals();
}

ClockTime read_time_of_day()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const time_t seconds = now.tv_sec;
    tm local{};
    ClockTime time{};
    if (localtime_r(&seconds, &local) != nullptr) {
        time.hours = static_cast<std::uint16_t>(std::clamp(local.tm_hour, 0, 23));
        time.minutes = static_cast<std::uint16_t>(std::clamp(local.tm_min, 0, 59));
        // A leap second shows as :59 twice rather than :60.
        time.seconds = static_cast<std::uint16_t>(std::clamp(local.tm_sec, 0, 59));
    } else {
        const long of_day = static_cast<long>(((seconds % 86400) + 86400) % 86400);
        time.hours = static_cast<std::uint16_t>(of_day / 3600);
        time.minutes = static_cast<std::uint16_t>(of_day / 60 % 60);
        time.seconds = static_cast<std::uint16_t>(of_day % 60);
    }
    time.hundredths = static_cast<std::uint16_t>(std::clamp(now.tv_nsec / 10'000'000L, 0L, 99L));
    return time;
}

int console_finish(int status)
{
    if (!line_buffer.empty())
        send_line_buffer();
    if (break_noted)
        act_on_break();
    act_on_signals();
    give_back();
    return status;
}
