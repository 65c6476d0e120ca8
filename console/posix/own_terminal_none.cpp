// Where the system offers no other way to a terminal than its name.
#include <sys/stat.h>

#include "console/posix/posix.h"

int own_terminal_another_way(int, const struct stat&)
{
    return -1;
}
