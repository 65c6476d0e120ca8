// The waits and the time of day. Windows' timer ticks every 15.6 ms by
// default, which would stretch every 7 ms wait to 15.6: a high-resolution
// waitable timer keeps them to the millisecond, and where there is none
// the system's timer is asked for 1 ms while the program runs.
#include "console/console.h"
#include "console/win/win.h"

#include <algorithm>

#include <mmsystem.h>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

HANDLE timer;
bool period_raised;

} // namespace

void time_start()
{
    timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (timer == nullptr) {
        period_raised = timeBeginPeriod(1) == TIMERR_NOERROR;
        timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
    }
}

void time_stop()
{
    if (period_raised)
        timeEndPeriod(1);
    period_raised = false;
}

void wait_ms(int count)
{
    if (count <= 0)
        return;
    LARGE_INTEGER due{};
    due.QuadPart = -static_cast<LONGLONG>(count) * 10'000; // relative, in 100 ns
    if (timer != nullptr && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE))
        WaitForSingleObject(timer, INFINITE);
    else
        Sleep(static_cast<DWORD>(count));
}

ClockTime read_time_of_day()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return {now.wHour, now.wMinute, std::min<WORD>(now.wSecond, 59), static_cast<std::uint16_t>(now.wMilliseconds / 10)};
}
