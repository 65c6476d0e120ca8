// Ctrl-C and Ctrl-Break come to a handler on a thread of the system's: it
// only notes the press and wakes the main thread's waits. Closing the
// window ends the program at once.
#include <algorithm>
#include <atomic>
#include <iterator>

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

// The threads that brought a break, each still running for a moment after
// the handler has returned. The program does not end before they have:
// wine ends a thread that is still there as the program ends, and under
// wine 10 that thread's end takes the whole program with it, with status 0
// instead of the program's own. (More breaks than this are not waited for.)
std::atomic<HANDLE> break_threads[8];
std::atomic<unsigned> break_thread_count;
constexpr DWORD break_thread_end_ms = 1000;

void keep_break_thread()
{
    const unsigned at = break_thread_count.fetch_add(1);
    if (at < std::size(break_threads))
        break_threads[at] = OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId());
}

void wait_for_break_threads()
{
    const unsigned count = std::min<unsigned>(break_thread_count, std::size(break_threads));
    for (unsigned at = 0; at < count; ++at)
        if (const HANDLE thread = break_threads[at].exchange(nullptr)) {
            WaitForSingleObject(thread, break_thread_end_ms);
            CloseHandle(thread);
        }
}

BOOL WINAPI on_control(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        keep_break_thread();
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
    // (Once the handler is given back, no break comes to it any more.)
    if (handler_taken)
        SetConsoleCtrlHandler(on_control, FALSE);
    handler_taken = false;
    wait_for_break_threads();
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
