#include "console/win/timer_choice.h"

namespace {

constexpr unsigned period_ms = 1;

} // namespace

TimerChoice choose_timer(const TimerCalls& calls)
{
    TimerChoice choice{calls.create_timer(timer_high_resolution), false};
    if (choice.timer == nullptr) {
        choice.period_raised = calls.begin_period(period_ms);
        choice.timer = calls.create_timer(timer_manual_reset);
    }
    return choice;
}

void give_timer_back(const TimerCalls& calls, TimerChoice& choice)
{
    if (choice.period_raised)
        calls.end_period(period_ms);
    choice.period_raised = false;
}
