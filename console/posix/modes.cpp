// The terminal's modes: as found, and the display's own. Entered and left
// with TCSANOW, so that keys typed ahead survive both.
#include <csignal>

#include <termios.h>
#include <unistd.h>

#include "console/posix/posix.h"

namespace {

bool stdin_is_terminal;
int terminal = -1;
termios found_modes;
termios clock_modes;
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

} // namespace

void modes_start()
{
    stdin_is_terminal = isatty(STDIN_FILENO) == 1;
    if (stdin_is_terminal)
        terminal = STDIN_FILENO;
    else if (isatty(STDOUT_FILENO) == 1)
        terminal = STDOUT_FILENO;
    if (terminal < 0)
        return;
    // Read in the background, the modes would be those of the shell's line
    // editor, not the ones to give back.
    wait_for_foreground();
    if (tcgetattr(terminal, &found_modes) != 0) {
        terminal = -1;
        return;
    }
    derive_clock_modes();
    take_modes();
}

bool input_is_terminal()
{
    return stdin_is_terminal;
}

void take_modes()
{
    if (terminal >= 0 && tcsetattr(terminal, TCSANOW, &clock_modes) == 0)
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

void take_modes_after_stop()
{
    if (!modes_are_ours && terminal >= 0 && tcgetattr(terminal, &found_modes) == 0)
        derive_clock_modes();
    take_modes();
}

bool in_background()
{
    if (terminal < 0)
        return false;
    const pid_t foreground = tcgetpgrp(terminal);
    return foreground > 0 && foreground != getpgrp();
}

void restore_modes_in_handler()
{
    if (modes_are_ours && !in_background())
        tcsetattr(terminal, TCSANOW, &found_modes);
}
