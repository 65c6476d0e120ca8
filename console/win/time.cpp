// The waits and the time of day.
#include "console/win/time.h"

#include "console/backend.h"
#include "console/win/win.h"

#include <mmsystem.h>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

HANDLE timer;
TimerChoice chosen;
LARGE_INTEGER ticks_per_second;

std::int64_t now_nanoseconds()
{
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    const std::int64_t per_second = ticks_per_second.QuadPart;
    return now.QuadPart / per_second * 1'000'000'000 + now.QuadPart % per_second * 1'000'000'000 / per_second;
}

} // namespace

void time_start()
{
    QueryPerformanceFrequency(&ticks_per_second);
    timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    chosen = {timer != nullptr, false};
    if (period_needed(chosen)) {
        chosen.period_raised = timeBeginPeriod(timer_period_ms) == TIMERR_NOERROR;
        timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_MANUAL_RESET, TIMER_ALL_ACCESS);
    }
}

void time_stop()
{
    if (period_to_lower(chosen))
        timeEndPeriod(timer_period_ms);
}

Deadline backend_deadline_in(int ms)
{
    return {now_nanoseconds() + static_cast<std::int64_t>(ms) * 1'000'000};
}

// A break cuts no wait short: it is acted on at the next line end.
bool backend_wait_until(Deadline deadline)
{
    const std::int64_t left = deadline.nanoseconds - now_nanoseconds();
    if (left <= 0)
        return true;
    LARGE_INTEGER due{};
    due.QuadPart = -(left + 99) / 100; // relative, in 100 ns
    if (timer != nullptr && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE))
        WaitForSingleObject(timer, INFINITE);
    else
        Sleep(static_cast<DWORD>((left + 999'999) / 1'000'000));
    return true;
}

ClockTime backend_time_of_day()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return clock_time_of(now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
}
