// Which timer the waits use, over the system's calls so that the choice can
// be tested anywhere. Windows' timer ticks every 15.6 ms by default, which
// would stretch every 7 ms wait to 15.6: a high-resolution waitable timer
// keeps them to the millisecond, and where there is none the system's timer
// is asked for 1 ms while the program runs.
#pragma once

// The values of CreateWaitableTimerExW's flags.
constexpr unsigned long timer_manual_reset = 0x00000001;
constexpr unsigned long timer_high_resolution = 0x00000002;

// The system's calls: CreateWaitableTimerExW with the flags given (null
// where it fails), and timeBeginPeriod and timeEndPeriod.
struct TimerCalls {
    void* (*create_timer)(unsigned long flags);
    bool (*begin_period)(unsigned milliseconds);
    void (*end_period)(unsigned milliseconds);
};

struct TimerChoice {
    void* timer; // null: the waits sleep
    bool period_raised;
};

TimerChoice choose_timer(const TimerCalls& calls);

// Lowers the timer period again where choose_timer raised it.
void give_timer_back(const TimerCalls& calls, TimerChoice& choice);
