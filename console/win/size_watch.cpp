#include "console/win/size_watch.h"

bool size_changed(SizeWatch& watch, int columns, int rows)
{
    const bool changed = watch.read_once && (columns != watch.columns || rows != watch.rows);
    watch = {true, columns, rows};
    return changed;
}
