// The terminal's modes: as found, and the display's own. Entered and left
// with TCSANOW, so that keys typed ahead survive both.
#include <csignal>
#include <cstring>

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "console/backend.h"
#include "console/posix/posix.h"

namespace {

bool stdin_is_terminal;
bool keys_from_the_screen;
int terminal = -1;
bool modes_found;
termios found_modes;
termios clock_modes;
// The display's modes as the terminal took them, read back.
termios modes_as_taken;
volatile sig_atomic_t modes_are_ours;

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

bool same_modes(const termios& one, const termios& other)
{
    return one.c_iflag == other.c_iflag && one.c_oflag == other.c_oflag && one.c_cflag == other.c_cflag &&
           one.c_lflag == other.c_lflag && std::memcmp(one.c_cc, other.c_cc, sizeof one.c_cc) == 0;
}

void take_clock_modes()
{
    if (terminal >= 0 && tcsetattr(terminal, TCSANOW, &clock_modes) == 0) {
        modes_are_ours = 1;
        if (tcgetattr(terminal, &modes_as_taken) != 0)
            modes_as_taken = clock_modes;
    }
}

} // namespace

void find_terminal()
{
    stdin_is_terminal = isatty(STDIN_FILENO) == 1;
    if (stdin_is_terminal)
        terminal = STDIN_FILENO;
    else if (isatty(STDOUT_FILENO) == 1)
        terminal = STDOUT_FILENO;
    struct stat in {};
    struct stat out {};
    keys_from_the_screen = stdin_is_terminal && isatty(STDOUT_FILENO) == 1 && fstat(STDIN_FILENO, &in) == 0 &&
                           fstat(STDOUT_FILENO, &out) == 0 && in.st_rdev == out.st_rdev;
}

void take_modes()
{
    if (terminal < 0)
        return;
    termios now{};
    if (tcgetattr(terminal, &now) != 0) {
        if (!modes_found)
            terminal = -1;
        return;
    }
    // Still the display's modes (stopped without giving them back, or
    // continued without a stop): only modes unlike them, another program's,
    // are the ones to give back from now on.
    if (modes_are_ours && same_modes(now, modes_as_taken))
        return;
    found_modes = now;
    modes_found = true;
    derive_clock_modes();
    take_clock_modes();
}

bool input_is_terminal()
{
    return stdin_is_terminal;
}

bool keyboard_is_the_screen()
{
    return keys_from_the_screen;
}

long bytes_per_second(speed_t speed)
{
    // Where speed_t holds the speed itself (macOS, the BSDs) the B
    // constants are those numbers; elsewhere they are codes.
    struct Speed {
        speed_t code;
        long baud;
    };
    static const Speed speeds[] = {
        {B50, 50},         {B75, 75},         {B110, 110},       {B134, 134},       {B150, 150},
        {B200, 200},       {B300, 300},       {B600, 600},       {B1200, 1200},     {B1800, 1800},
        {B2400, 2400},     {B4800, 4800},     {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
#ifdef B57600
        {B57600, 57600},
#endif
#ifdef B115200
        {B115200, 115200},
#endif
#ifdef B230400
        {B230400, 230400},
#endif
#ifdef B460800
        {B460800, 460800},
#endif
#ifdef B921600
        {B921600, 921600},
#endif
    };
    for (const Speed& entry : speeds)
        if (entry.code == speed)
            return entry.baud / 10; // a start bit, eight bits, a stop bit
    return 0;
}

long keyboard_bytes_per_second()
{
    if (!stdin_is_terminal || !modes_found)
        return 0;
    // An input speed of 0 is the output's.
    const speed_t in = cfgetispeed(&found_modes);
    return bytes_per_second(in != B0 ? in : cfgetospeed(&found_modes));
}

bool keyboard_sends_utf8()
{
    // Keys from a pipe or a file are not typed here: nothing of them is
    // left for the shell, and they are read as UTF-8.
    if (!stdin_is_terminal)
        return true;
#ifdef IUTF8
    return terminal >= 0 && (found_modes.c_iflag & IUTF8) != 0;
#else
    // Nothing says the keyboard sends UTF-8: a byte that may be the next
    // key's is never taken for part of this one.
    return false;
#endif
}

void backend_give_back_modes()
{
    if (modes_are_ours) {
        modes_are_ours = 0;
        // In the background the shell has put back modes of its own.
        if (!backend_in_background())
            tcsetattr(terminal, TCSANOW, &found_modes);
    }
}

bool backend_in_background()
{
    if (terminal < 0)
        return false;
    const pid_t foreground = tcgetpgrp(terminal);
    return foreground > 0 && foreground != getpgrp();
}

void restore_modes_in_handler()
{
    if (modes_are_ours && !backend_in_background())
        tcsetattr(terminal, TCSANOW, &found_modes);
}
