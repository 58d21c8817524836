#include "mainwindow/KXMainTimers.h"

bool FavouriteScanDue(bool doAutoUpdate, int intervalMinutes, double lastScan, double now)
{
    return doAutoUpdate && now - lastScan > intervalMinutes / 1440.0;
}
