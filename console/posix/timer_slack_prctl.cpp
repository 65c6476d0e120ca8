// Linux lets each of a pass's waits end up to 50 us late by default.
#include <sys/prctl.h>

#include "console/posix/posix.h"

void shorten_timer_slack()
{
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}
