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
bool output_is_terminal;
// The terminal whose modes the program takes: standard input, or, when the
// keys come from a pipe, the terminal the screen goes to.
int terminal = -1;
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
// A terminal that went away is followed by its SIGHUP, from the kernel or
// from the shell; this long it may take to come.
constexpr int hangup_grace_ms = 250;

volatile sig_atomic_t break_noted;
volatile sig_atomic_t fatal_noted;
volatile sig_atomic_t stop_noted;
volatile sig_atomic_t continue_noted;
volatile sig_atomic_t resize_noted;

enum class Role { break_key, ending, stop, resume, resize, write_error, fault };

struct TakenSignal {
    int signo;
    Role role;
    struct sigaction previous;
    bool taken;
};

// Every signal the program takes, with what it does with it; the ending
// ones are all those whose default would end the program with the modes
// still taken.
constexpr std::size_t most_signals = 96;
TakenSignal taken_signals[most_signals];
std::size_t taken_count;
// The signals whose notes the waits act on, blocked while the notes are
// tested so that none slips in before the wait begins.
sigset_t noting_signals;
bool hangup_taken;

// ---- signal handlers: they only note -------------------------------------

extern "C" void note_break(int) { break_noted = 1; }
extern "C" void note_fatal(int signo) { fatal_noted = signo; }
extern "C" void note_stop(int) { stop_noted = 1; }
extern "C" void note_continue(int) { continue_noted = 1; }
extern "C" void note_resize(int) { resize_noted = 1; }

// Whether another job has the terminal now: its modes and its input are
// that job's, and a change to them would stop this one (SIGTTOU).
// Async-signal-safe.
bool in_background()
{
    if (terminal < 0)
        return false;
    const pid_t foreground = tcgetpgrp(terminal);
    return foreground > 0 && foreground != getpgrp();
}

// The one handler that acts: the program is dying of a fault, so put the
// modes back with async-signal-safe calls and let the default action run.
extern "C" void restore_and_crash(int signo)
{
    if (modes_are_ours && !in_background())
        tcsetattr(terminal, TCSANOW, &found_modes);
    raise(signo);
}

// ---- terminal modes and signals ------------------------------------------

// Keys come one at a time without echo; ISIG stays, so Ctrl-C is SIGINT.
// Without IXON, Ctrl-S and Ctrl-Q are keys and never freeze the display.
void derive_clock_modes()
{
    clock_modes = found_modes;
    clock_modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    clock_modes.c_iflag &= static_cast<tcflag_t>(~IXON);
    clock_modes.c_cc[VMIN] = 1;
    clock_modes.c_cc[VTIME] = 0;
}

void take_modes()
{
    if (terminal < 0)
        return;
    if (tcsetattr(terminal, TCSANOW, &clock_modes) == 0)
        modes_are_ours = 1;
}

void give_back_modes()
{
    if (modes_are_ours) {
        modes_are_ours = 0;
        // In the background the shell has put back modes of its own.
        if (!in_background())
            tcsetattr(terminal, TCSANOW, &found_modes);
    }
}

void add_signal(int signo, Role role)
{
    if (taken_count < most_signals)
        taken_signals[taken_count++] = {signo, role, {}, false};
}

void list_signals()
{
    taken_count = 0;
    add_signal(SIGINT, Role::break_key);
    for (int signo : {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU})
        add_signal(signo, Role::ending);
#ifdef SIGIO
    add_signal(SIGIO, Role::ending);
#endif
#if defined(SIGPOLL) && (!defined(SIGIO) || SIGPOLL != SIGIO)
    add_signal(SIGPOLL, Role::ending);
#endif
#ifdef SIGPWR
    add_signal(SIGPWR, Role::ending);
#endif
#ifdef SIGSTKFLT
    add_signal(SIGSTKFLT, Role::ending);
#endif
#ifdef SIGEMT
    add_signal(SIGEMT, Role::ending);
#endif
#ifdef SIGLOST
    add_signal(SIGLOST, Role::ending);
#endif
#ifdef SIGRTMIN
    for (int signo = SIGRTMIN; signo <= SIGRTMAX; ++signo)
        add_signal(signo, Role::ending);
#endif
    add_signal(SIGTSTP, Role::stop);
    add_signal(SIGCONT, Role::resume);
    add_signal(SIGWINCH, Role::resize);
    // A closed pipe and a file-size limit show up as EPIPE and EFBIG from
    // write, and are reported there.
    add_signal(SIGPIPE, Role::write_error);
    add_signal(SIGXFSZ, Role::write_error);
    for (int signo : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP})
        add_signal(signo, Role::fault);
}

void take_signal(TakenSignal& entry)
{
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    switch (entry.role) {
    case Role::break_key: action.sa_handler = note_break; break;
    case Role::ending: action.sa_handler = note_fatal; break;
    case Role::stop: action.sa_handler = note_stop; break;
    case Role::resume: action.sa_handler = note_continue; action.sa_flags = SA_RESTART; break;
    case Role::resize: action.sa_handler = note_resize; action.sa_flags = SA_RESTART; break;
    case Role::write_error: action.sa_handler = SIG_IGN; break;
    case Role::fault: action.sa_handler = restore_and_crash; action.sa_flags = SA_RESETHAND | SA_NODEFER; break;
    }
    if (sigaction(entry.signo, nullptr, &entry.previous) != 0)
        return;
    // Started with these ignored (nohup, a job without job control): keep it so.
    const bool keep_ignored = entry.role == Role::ending || entry.role == Role::stop;
    if (keep_ignored && entry.previous.sa_handler == SIG_IGN)
        return;
    entry.taken = sigaction(entry.signo, &action, nullptr) == 0;
    const bool notes = entry.role == Role::break_key || entry.role == Role::ending ||
                       entry.role == Role::stop || entry.role == Role::resume;
    if (entry.taken && notes)
        sigaddset(&noting_signals, entry.signo);
    if (entry.taken && entry.signo == SIGHUP)
        hangup_taken = true;
}

void take_signals()
{
    list_signals();
    sigemptyset(&noting_signals);
    for (std::size_t i = 0; i < taken_count; ++i)
        take_signal(taken_signals[i]);
}

void give_back_signals()
{
    for (std::size_t i = 0; i < taken_count; ++i) {
        TakenSignal& entry = taken_signals[i];
        if (entry.taken)
            sigaction(entry.signo, &entry.previous, nullptr);
        entry.taken = false;
    }
    hangup_taken = false;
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

void unblock(int signo)
{
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signo);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

[[noreturn]] void die_of(int signo)
{
    give_back();
    signal(signo, SIG_DFL);
    unblock(signo);
    raise(signo);
    _exit(128 + signo);
}

// Stops the program with signo's default action; false when the stop did
// not happen (an orphaned job, or a stop signal inherited as ignored).
bool stop_until_continued(int signo)
{
    struct sigaction stop_default {};
    stop_default.sa_handler = SIG_DFL;
    sigemptyset(&stop_default.sa_mask);
    struct sigaction before {};
    if (sigaction(signo, nullptr, &before) != 0 || before.sa_handler == SIG_IGN)
        return false;
    continue_noted = 0;
    sigaction(signo, &stop_default, nullptr);
    unblock(signo);
    raise(signo);
    sigaction(signo, &before, nullptr);
    return continue_noted != 0;
}

[[noreturn]] void act_on_break();

// Back from a stop. What was noted meanwhile comes first: the shell's kill
// of a stopped job is a signal and a SIGCONT. Then the modes are taken
// again, but only once this is the terminal's foreground job; a job sent on
// in the background stops until fg.
void resume()
{
    continue_noted = 0;
    for (;;) {
        if (fatal_noted)
            die_of(fatal_noted);
        if (!in_background())
            break;
        if (break_noted)
            act_on_break();
        stop_noted = 0;
        if (!stop_until_continued(SIGTTOU))
            return;
    }
    // Given back for a Ctrl-Z: the shell may have changed the modes meanwhile.
    if (!modes_are_ours && terminal >= 0 && tcgetattr(terminal, &found_modes) == 0)
        derive_clock_modes();
    take_modes();
    resize_noted = 1;
}

void suspend()
{
    stop_noted = 0;
    give_back_modes();
    stop_until_continued(SIGTSTP);
    resume();
}

// Everything noted but the break key, which is acted on only where the
// break key's own rule says.
void act_on_signals()
{
    if (fatal_noted)
        die_of(fatal_noted);
    if (stop_noted)
        suspend();
    // Also after a stop by something other than Ctrl-Z.
    if (continue_noted)
        resume();
}

bool anything_noted(bool with_break)
{
    return fatal_noted || stop_noted || continue_noted || (with_break && break_noted);
}

// Waits until fd is ready for events, or timeout_ms has passed (negative:
// no limit; fd < 0: only the time), acting on the signals noted meanwhile,
// the break key too when with_break says so. The notes are tested with the
// noting signals blocked, and ppoll unblocks them as the wait begins.
// Returns whether fd is ready; an error there is left for the read or
// write that follows.
bool wait_ready(int fd, short events, int timeout_ms, bool with_break)
{
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += timeout_ms / 1000;
    deadline.tv_nsec += static_cast<long>(timeout_ms % 1000) * 1'000'000L;
    if (deadline.tv_nsec >= 1'000'000'000L) {
        ++deadline.tv_sec;
        deadline.tv_nsec -= 1'000'000'000L;
    }
    for (;;) {
        sigset_t previous;
        sigprocmask(SIG_BLOCK, &noting_signals, &previous);
        if (anything_noted(with_break)) {
            sigprocmask(SIG_SETMASK, &previous, nullptr);
            if (with_break && break_noted)
                act_on_break();
            act_on_signals();
            continue;
        }
        timespec left{};
        if (timeout_ms >= 0) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            left.tv_sec = deadline.tv_sec - now.tv_sec;
            left.tv_nsec = deadline.tv_nsec - now.tv_nsec;
            if (left.tv_nsec < 0) {
                --left.tv_sec;
                left.tv_nsec += 1'000'000'000L;
            }
            if (left.tv_sec < 0)
                left = {};
        }
        pollfd watched{fd, events, 0};
        const int ready = ppoll(&watched, fd >= 0 ? 1 : 0, timeout_ms >= 0 ? &left : nullptr, &previous);
        const int error = errno;
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        if (ready > 0)
            return true;
        if (ready == 0)
            return false;
        if (error != EINTR)
            return true;
    }
}

// ---- output --------------------------------------------------------------

[[noreturn]] void fail_output(int error)
{
    // A noted signal outranks the write error it came with: a terminal
    // that went away fails every write, and its SIGHUP is on its way.
    act_on_signals();
    if (error == EIO && hangup_taken && (output_is_terminal || terminal >= 0))
        wait_ready(-1, 0, hangup_grace_ms, false);
    give_back();
    std::string message = "starship-clock: cannot write to the terminal: ";
    message += std::strerror(error);
    message += '\n';
    [[maybe_unused]] ssize_t ignored = write(STDERR_FILENO, message.data(), message.size());
    std::exit(1);
}

// Sends the whole buffer, however the terminal takes it. A terminal that
// takes nothing for a while (a stalled reader, a frozen connection) must
// not keep the program from its signals: every turn of the loop acts on
// them, and a write stuck in the kernel returns early when one comes.
void send_line_buffer()
{
    std::size_t sent = 0;
    while (sent < line_buffer.size()) {
        act_on_signals();
        const ssize_t n = write(STDOUT_FILENO, line_buffer.data() + sent, line_buffer.size() - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Someone left the terminal non-blocking: wait until it takes more.
            wait_ready(STDOUT_FILENO, POLLOUT, -1, false);
        } else {
            fail_output(n < 0 ? errno : EIO);
        }
    }
    line_buffer.clear();
}

[[noreturn]] void act_on_break()
{
    key_count = 0;
    second_part_waiting = false;
    line_buffer.clear();
    // In the background the terminal, its input and its screen are the
    // shell's: the program only ends.
    if (!in_background()) {
        if (input_is_terminal)
            tcflush(STDIN_FILENO, TCIFLUSH);
        line_buffer += "^C";
        line_buffer += line_end;
        send_line_buffer();
    }
    give_back();
    std::exit(255);
}

// ---- input ---------------------------------------------------------------

// Reads one more byte of the current key. Blocking for its first byte;
// after that only what follows within the burst.
bool read_key_byte(bool first)
{
    if (key_count == key_buffer_size || input_ended)
        return false;
    for (;;) {
        if (!wait_ready(STDIN_FILENO, POLLIN, first ? -1 : burst_ms, first))
            return false;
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
    output_is_terminal = isatty(STDOUT_FILENO) == 1;
    if (input_is_terminal && tcgetattr(STDIN_FILENO, &found_modes) == 0)
        terminal = STDIN_FILENO;
    else if (output_is_terminal && tcgetattr(STDOUT_FILENO, &found_modes) == 0)
        terminal = STDOUT_FILENO;
    take_signals();
    if (terminal >= 0) {
        derive_clock_modes();
        take_modes();
    }
    termios output_modes{};
    if (output_is_terminal && tcgetattr(STDOUT_FILENO, &output_modes) == 0 &&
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
        // The end of input stands in for a key; a terminal that went away
        // has its SIGHUP noted by now, or soon.
        if (break_noted)
            act_on_break();
        act_on_signals();
        return '\x04';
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
    // localtime_r loads the zone once; tzset looks again, so a change of the
    // system's zone shows at the next reading (one stat when nothing changed).
    tzset();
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
