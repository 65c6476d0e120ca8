/*
 * Passes clock_main's result on as the process exit status.
 */
#include "clock/run.h"

int main()
{
    return clock_main();
}
