// No timer slack to set on this system.
#include "console/posix/posix.h"

void shorten_timer_slack() {}
