// Ctrl-C and Ctrl-Break come to a handler on a thread of the system's: it
// only notes the press and wakes the main thread, which acts on it at its
// own points. Closing the window ends the program at once.
#include <atomic>

#include "console/win/win.h"

#ifndef STATUS_CONTROL_C_EXIT
#define STATUS_CONTROL_C_EXIT 0xC000013AL
#endif

namespace {

std::atomic<bool> break_is_noted;
std::atomic<bool> in_blocking_read;
HANDLE wake;
HANDLE main_thread;
bool handler_taken;

BOOL WINAPI on_control(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        break_is_noted = true;
        SetEvent(wake);
        // A read from a pipe that cannot be waited on is woken this way;
        // only such a read, never a write of the screen's.
        if (in_blocking_read && main_thread != nullptr)
            CancelSynchronousIo(main_thread);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        give_back();
        ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
    default:
        return FALSE;
    }
}

} // namespace

void control_start()
{
    wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &main_thread, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        main_thread = nullptr;
    handler_taken = SetConsoleCtrlHandler(on_control, TRUE) != 0;
}

void control_stop()
{
    if (handler_taken)
        SetConsoleCtrlHandler(on_control, FALSE);
    handler_taken = false;
}

bool break_noted()
{
    return break_is_noted;
}

bool break_noted_within_grace()
{
    // The rest of a pipeline dies of the same Ctrl-C, and its end (or the
    // failed write to it) may come before the handler's thread has run.
    constexpr DWORD grace_ms = 250;
    if (!break_is_noted)
        WaitForSingleObject(wake, grace_ms);
    return break_is_noted;
}

HANDLE break_event()
{
    return wake;
}

void blocking_read(bool begins)
{
    in_blocking_read = begins;
}
