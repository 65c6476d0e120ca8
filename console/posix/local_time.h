// The local time of day of a CLOCK_REALTIME reading.
#pragma once

#include <ctime>

#include "console/time_of_day.h"

// Looks at the system's time zone again first (tzset), so a change of zone
// shows at the next reading.
ClockTime local_time_of_day(const timespec& now);
