// For the tests' build of the program: a console that cannot carry out VT
// sequences, as before Windows 10, so that the screen goes through the
// console API even under wine.
#include "console/win/win.h"

bool take_vt_output(HANDLE, DWORD)
{
    return false;
}
