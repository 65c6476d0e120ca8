// Ctrl-C and Ctrl-Break come to a handler on a thread of the system's: it
// only notes the press and wakes the main thread's waits. Closing the
// window ends the program at once.
#include <atomic>

#include "console/backend.h"
#include "console/notes.h"
#include "console/win/win.h"

#ifndef STATUS_CONTROL_C_EXIT
#define STATUS_CONTROL_C_EXIT 0xC000013AL
#endif

namespace {

std::atomic<bool> in_blocking_read;
HANDLE wake;
HANDLE main_thread;
bool handler_taken;

BOOL WINAPI on_control(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        note(notes.break_key);
        SetEvent(wake);
        // A read from a pipe that cannot be waited on is woken this way;
        // only such a read, never a write of the screen's.
        if (in_blocking_read && main_thread != nullptr)
            CancelSynchronousIo(main_thread);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The system would end the program soon after this returns: the
        // console is given back and the program ended here, the one thing
        // done on this thread.
        backend_give_back_modes();
        time_stop();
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

HANDLE break_event()
{
    return wake;
}

void break_cancels_read(bool reading)
{
    in_blocking_read = reading;
}

void backend_wait_for_note(int ms)
{
    if (!noted_since_acting())
        WaitForSingleObject(wake, static_cast<DWORD>(ms));
}
