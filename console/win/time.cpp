// The waits and the time of day.
#include "console/console.h"
#include "console/win/time_fields.h"
#include "console/win/timer_choice.h"
#include "console/win/win.h"

#include <mmsystem.h>

namespace {

void* create_timer(unsigned long flags)
{
    return CreateWaitableTimerExW(nullptr, nullptr, flags, TIMER_ALL_ACCESS);
}

bool begin_period(unsigned milliseconds)
{
    return timeBeginPeriod(milliseconds) == TIMERR_NOERROR;
}

void end_period(unsigned milliseconds)
{
    timeEndPeriod(milliseconds);
}

constexpr TimerCalls system_calls{create_timer, begin_period, end_period};
TimerChoice chosen{};

} // namespace

void time_start()
{
    chosen = choose_timer(system_calls);
}

void time_stop()
{
    give_timer_back(system_calls, chosen);
}

void wait_ms(int count)
{
    if (count <= 0)
        return;
    LARGE_INTEGER due{};
    due.QuadPart = -static_cast<LONGLONG>(count) * 10'000; // relative, in 100 ns
    if (chosen.timer != nullptr && SetWaitableTimer(chosen.timer, &due, 0, nullptr, nullptr, FALSE))
        WaitForSingleObject(chosen.timer, INFINITE);
    else
        Sleep(static_cast<DWORD>(count));
}

ClockTime read_time_of_day()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return clock_time_of(now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
}
